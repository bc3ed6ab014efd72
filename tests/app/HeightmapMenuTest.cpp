/*
 * Runs the heightmap import and export commands and the map picture export from the menu, and
 * checks the files, heights, status texts and messages they produce. The fixture replaces the
 * host's file and number dialogs with functions that log each question in m_asked and answer from
 * m_file and m_number. A test therefore sets these two members before it triggers an action, and
 * can compare the whole log afterwards to see which dialogs came up and in what order.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "EditorFixture.h"
#include "TestPng.h"
#include "mapview/MapRenderer.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

using tervale::test::MakePng;
using tervale::test::PngKind;

// The editor on levl2001, its file and number dialogs answered from the test.
class HeightmapMenuTest : public EditorFixture {
protected:
    void SetUp() override
    {
        StartInstalled();
        // The log gains " elsewhere" if the dialog opens outside the levels folder, so an exact
        // match on m_asked also checks the starting folder.
        Editor().Host().SetFileChooser([this](const std::string& folder, const QString& filter) {
            m_asked.push_back("open " + filter.toStdString() +
                              (folder == Editor().State().LevelsFolder ? "" : " elsewhere"));
            return m_file;
        });
        Editor().Host().SetSaveFileChooser([this](const std::string&, const QString& filter) {
            m_asked.push_back("save " + filter.toStdString());
            return m_file;
        });
        Editor().Host().SetNumberAsker(
            [this](const std::string&, const std::string& title, int preset, int minimum, int maximum) {
                m_asked.push_back(title + " " + std::to_string(preset) + " in " + std::to_string(minimum) + ".." +
                                  std::to_string(maximum));
                return m_number;
            });
    }
    void Trigger(const char* name)
    {
        QAction* item = Main().findChild<QAction*>(name);
        // Stops this helper before a null action is used, and names the menu item that was not
        // found.
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    level::HeightMap& Heights() { return Editor().State().Level.Map; }

    // An empty value in this or the next member stands for a dialog the user cancelled.
    std::optional<std::string> m_file;
    std::optional<int> m_number = 1024;
    std::vector<std::string> m_asked;
};

TEST_F(HeightmapMenuTest, ImportAsksForTheFileAndTheMaximumThenRedraws)
{
    // A 256 × 256 ramp: white at the right, so with 512 as the maximum the right edge is 512.
    tervale::test::WriteBytes(m_temp / "ramp.png",
                              MakePng(256, 256, PngKind::Grey, 8, [](int x, int, int) { return unsigned(x); }));
    m_file = (m_temp / "ramp.png").string();
    m_number = 512;
    Trigger("mnuImportHeightmap");
    EXPECT_EQ(m_asked,
              (std::vector<std::string>{"open Heightmaps (*.png *.r16 *.raw)", "Import heightmap 1024 in 1..1024"}));
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
    EXPECT_EQ(Editor().Host().StatusText(), "Imported heights from ramp.png (256 × 256, 8-bit, resampled)");
    // Two picture columns fall on each map cell. Cell 1 averages samples 0 and 1 to 0.5, which
    // scales to 1; cell 128 averages 254 and 255 to 254.5, which scales to 511.
    EXPECT_EQ(Heights().Heights(1, 60), std::lround(0.5 * 512 / 255));
    EXPECT_EQ(Heights().Heights(128, 60), std::lround(254.5 * 512 / 255));
    // The map shows the new land: cell (128, 60) is painted in its height's colour.
    EXPECT_EQ(Editor().Image().Pixel(127 * 4 + 1, 59 * 4 + 1), mapview::LandColour(Heights().Heights(128, 60)));

    // Cancelling either dialog, or a file that is no heightmap, changes nothing.
    const level::HeightMap before = Heights();
    // The file is still set here, so only the number dialog is cancelled. The next attempt
    // restores the number and cancels the file dialog instead.
    m_number.reset();
    Trigger("mnuImportHeightmap");
    m_number = 1024;
    m_file.reset();
    Trigger("mnuImportHeightmap");
    tervale::test::WriteBytes(m_temp / "notes.png", {'n', 'o'});
    m_file = (m_temp / "notes.png").string();
    Trigger("mnuImportHeightmap");
    // One message after three attempts: both cancellations stay silent and only the bad file is
    // reported.
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text, "Cannot import heights from " + *m_file + ": it is not a PNG file.");
    EXPECT_TRUE(std::equal(before.Cells().begin(), before.Cells().end(), Heights().Cells().begin()));
}

TEST_F(HeightmapMenuTest, ExportsWriteTheHeightsAndTheMapPicture)
{
    Heights().Heights(2, 1) = 1024;
    m_file = (m_temp / "terrain.r16").string();
    Trigger("mnuExportHeightmap");
    const auto raw = tervale::test::ReadBytes(m_temp / "terrain.r16");
    ASSERT_EQ(raw.size(), 2U * 128U * 128U);
    // Cell (2, 1) is the second sample of the first row, so it takes bytes 2 and 3, low byte
    // first. A height of 1024 is written as the full 16-bit value 65535.
    EXPECT_EQ(raw[2] | raw[3] << 8, 65535);
    EXPECT_EQ(Editor().Host().StatusText(), "Exported heights to terrain.r16 (128 × 128, 16-bit raw)");

    m_file = (m_temp / "terrain.png").string();
    Trigger("mnuExportHeightmap");
    int width = 0;
    int height = 0;
    int bits = 0;
    const auto samples =
        tervale::test::ReadGreyPng(tervale::test::ReadBytes(m_temp / "terrain.png"), width, height, bits);
    EXPECT_EQ(bits, 16);
    ASSERT_EQ(samples.size(), 128U * 128U);
    EXPECT_EQ(samples[1], 65535);

    m_file = (m_temp / "map.png").string();
    const std::uint64_t draws = Editor().State().Random.DrawCount();
    Trigger("mnuExportMapPicture");
    const auto picture = tervale::test::ReadBytes(m_temp / "map.png");
    // A PNG's signature, first chunk header, width and height take 8 + 8 + 8 = 24 bytes, so the
    // reads below stay in range.
    ASSERT_GT(picture.size(), 24U);
    EXPECT_EQ(picture[1], 'P');
    // The width is stored high byte first in bytes 16 to 19, and its low half is enough here: 128
    // cells × 4 pixels = 512.
    EXPECT_EQ(picture[18] << 8 | picture[19], 512); // width
    EXPECT_EQ(Editor().Host().StatusText(), "Wrote the map picture to map.png");
    EXPECT_EQ(Editor().State().Random.DrawCount(), draws) << "the export drew from the editor's random source";
    EXPECT_EQ(m_asked, (std::vector<std::string>{"save Heightmaps (*.png *.r16 *.raw)",
                                                 "save Heightmaps (*.png *.r16 *.raw)", "save PNG pictures (*.png)"}));

    // A file that cannot be written is reported, not lost silently.
    m_file = (m_temp / "no" / "map.png").string();
    Trigger("mnuExportMapPicture");
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_NE(m_messages[0].text.find("Cannot write " + *m_file), std::string::npos) << m_messages[0].text;
}

} // namespace
} // namespace tervale::app::test
