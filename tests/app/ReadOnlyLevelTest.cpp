/*
 * Checks how the editor treats a level whose files may not be written: it can be viewed and
 * changed, the title says so, Save refuses with a message, and Save As turns the changes into an
 * ordinary level. The files lose their write permission before the editor starts, so the start
 * itself already meets them in that state. The tests change one height with Sculpt, call the menu
 * handlers directly, and compare the title, the messages shown, the level held in memory and the
 * files on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "EditorFixture.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

using tervale::test::ReadBytes;

// The editor started on the game's levl2001 after its files were made
// read-only, with a writable level "other" beside it.
class ReadOnlyLevelTest : public EditorFixture {
protected:
    void SetUp() override
    {
        // The copy has to come before the permissions change, because a copy made afterwards could
        // take over the read-only mode and "other" would no longer be the writable level.
        for (const char* extension : {".DAT", ".HDR"}) {
            fs::copy_file(LevelsFolder() / ("levl2001" + std::string(extension)),
                          LevelsFolder() / ("other" + std::string(extension)));
            fs::permissions(LevelsFolder() / ("levl2001" + std::string(extension)), ReadOnly);
        }
        StartInstalled();
    }
    std::string Level(const std::string& name = "levl2001") const { return LevelsFolder().string() + "/" + name; }
    level::Level& Held() { return Editor().State().Level; }
    // The whole path is put in upper case, folder included. The [*] is Qt's placeholder for the
    // modified mark and windowTitle() returns it unreplaced, so one expected string fits changed
    // and unchanged levels alike.
    QString Title(const std::string& path, const char* end) const
    {
        std::string upper = path;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        return QString::fromStdString(upper + "[*] - Tervale" + end);
    }
    void Sculpt(std::int16_t height)
    {
        Held().Map.Heights(5, 6) = height;
        Editor().Host().RedrawMap();
    }
    // Reads the files into a session of its own, so the result is what is on disk and not what the
    // editor holds. A failed load is recorded as a test failure, but a height is still returned.
    std::int16_t SavedHeight(const std::string& name)
    {
        tervale::test::LevelSession saved;
        EXPECT_TRUE(saved.Load(Level(name), level::LoadMode::ReadOnly).ok);
        return saved.state.Level.Map.Heights(5, 6);
    }
    void ChooseSaveFile(const std::string& name)
    {
        // The name is captured by value because the chooser runs later, when this function has
        // returned.
        Editor().Host().SetSaveFileChooser([this, name](const std::string&, const QString&) {
            return std::optional<std::string>(LevelsFolder().string() + "/" + name);
        });
    }

    static constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
};

TEST_F(ReadOnlyLevelTest, AReadOnlyLevelOpensForViewingAndSaveAsKeepsTheChanges)
{
    ASSERT_EQ(Held().CurrentLevelPath, Level());
    EXPECT_TRUE(Held().ReadOnly);
    EXPECT_EQ(Main().windowTitle(), Title(Level(), " (read-only)"));
    const std::int16_t before = SavedHeight("levl2001");
    const std::vector<std::uint8_t> dat = ReadBytes(LevelsFolder() / "levl2001.DAT");
    const std::vector<std::uint8_t> hdr = ReadBytes(LevelsFolder() / "levl2001.HDR");

    // Changes are marked as usual; Save explains and writes nothing, not even a backup.
    Sculpt(777);
    EXPECT_TRUE(Main().isWindowModified());
    Main().mnuSave_Click();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{Level() + " is read-only: use Save As"});
    EXPECT_EQ(ReadBytes(LevelsFolder() / "levl2001.DAT"), dat);
    EXPECT_EQ(ReadBytes(LevelsFolder() / "levl2001.HDR"), hdr);
    EXPECT_FALSE(fs::exists(ProgramFolder() / "backups"));
    EXPECT_TRUE(Main().isWindowModified()) << "the changes are still there to save elsewhere";

    // Save As to a writable place makes an ordinary level of the changes.
    m_messages.clear();
    ChooseSaveFile("copy.DAT");
    Main().mnuSaveAs_Click();
    EXPECT_TRUE(m_messages.empty()) << m_messages.at(0).text;
    EXPECT_EQ(Held().CurrentLevelPath, Level("copy"));
    EXPECT_FALSE(Held().ReadOnly);
    EXPECT_EQ(Main().windowTitle(), Title(Level("copy"), ""));
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_EQ(SavedHeight("copy"), 777);
    EXPECT_EQ(SavedHeight("levl2001"), before);
    // The mask leaves only the permission bits, so this shows that Save As did not make the
    // original writable on its way to the copy.
    EXPECT_EQ(fs::status(LevelsFolder() / "levl2001.DAT").permissions() & fs::perms::all, ReadOnly);
    Sculpt(778);
    Main().mnuSave_Click();
    EXPECT_TRUE(m_messages.empty()) << m_messages.at(0).text;
    EXPECT_EQ(SavedHeight("copy"), 778);
}

TEST_F(ReadOnlyLevelTest, TheMarkComesAndGoesWithTheLevelOpened)
{
    // Moves on with each file dialog, so the chooser and the loop below walk the array in step as
    // long as each Open shows exactly one dialog.
    int chosen = 0;
    const std::string levels[] = {"other", "levl2001", "other"};
    Editor().Host().SetFileChooser([&](const std::string&, const QString&) {
        return std::optional<std::string>(LevelsFolder().string() + "/" + levels[chosen++] + ".DAT");
    });
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        Main().mnuOpen_Click();
        const bool readOnly = name == "levl2001";
        EXPECT_EQ(Held().ReadOnly, readOnly);
        EXPECT_EQ(Main().windowTitle(), Title(Level(name), readOnly ? " (read-only)" : ""));
        // The modified mark stands after the path, before the program's name, either way.
        Sculpt(static_cast<std::int16_t>(Held().Map.Heights(5, 6) + 1));
        EXPECT_TRUE(Main().isWindowModified());
        m_answers = {shell::MessageAnswer::No}; // the next Open drops the change
    }
    // The first Open finds no change, and the later ones ask about the height just altered. Any
    // other text here, such as a complaint about the read-only files, fails the test.
    EXPECT_TRUE(std::all_of(m_messages.begin(), m_messages.end(), [](const ShownMessage& message) {
        return message.text.rfind("Save changes to ", 0) == 0;
    }));
}

} // namespace
} // namespace tervale::app::test
