/*
 * Drives the window that edits the level header's script and alliance bytes through its own boxes,
 * found by object name, and reads the outcome back from the boxes, the header or a saved file. The
 * window and the level session share one header object, so a load into the session reaches the
 * boxes without the loader calling the window. The tests follow that data both ways: from bytes on
 * disk to the boxes, and from clicks and typing to the masks and the next save.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <array>
#include <memory>
#include <string>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "editors/MdiAllies.h"

namespace tervale::app {
namespace {

// Row letter first, column letter second. The four equal pairs are left out because their boxes
// are checked and disabled from the start.
const std::array<QString, 12> NonDiagonal{"BR", "BY", "BG", "RB", "RY", "RG", "YB", "YR", "YG", "GB", "GR", "GY"};

class MdiAlliesTest : public ::testing::Test {
protected:
    MdiAlliesTest() { window->show(); }

    QCheckBox& Box(const QString& name)
    {
        auto* box = window->findChild<QCheckBox*>(name);
        EXPECT_NE(box, nullptr) << name.toStdString();
        return *box;
    }
    QLineEdit& Text(const QString& name)
    {
        auto* box = window->findChild<QLineEdit*>(name);
        EXPECT_NE(box, nullptr) << name.toStdString();
        return *box;
    }
    void Click(const QString& name) { QTest::mouseClick(&Box(name), Qt::LeftButton); }
    // Blue, Red, Yellow, Green, the order of the mask bits 1, 2, 4 and 8.
    std::array<QString, 4> Masks()
    {
        return {Text("txtB").text(), Text("txtR").text(), Text("txtY").text(), Text("txtG").text()};
    }
    // An alliance counts twice, once for each mirrored box, so four players all allied give 12.
    int CheckedCount()
    {
        int count = 0;
        for (const QString& name : NonDiagonal) {
            count += Box(name).isChecked() ? 1 : 0;
        }
        return count;
    }

    // Writes a level pair whose header holds the scripts and masks given, and loads it.
    void LoadHeader(std::array<std::uint8_t, 7> scriptsAndMasks)
    {
        std::vector<std::uint8_t> hdr = test::SampleHdr();
        // The scripts fill bytes 89 to 91 and the masks bytes 92 to 95.
        std::copy(scriptsAndMasks.begin(), scriptsAndMasks.end(), hdr.begin() + 89);
        test::WriteBytes(temp / "level.DAT", test::SampleDat());
        test::WriteBytes(temp / "level.HDR", hdr);
        ASSERT_TRUE(session.Load(LevelPath()).ok);
    }
    std::string LevelPath() const { return (temp / "level").string(); }

    test::TempFolder temp;
    test::LevelSession session;
    // A reference into the session. The window is declared after it and so is destroyed before the
    // header it was built on.
    level::LevelHeader& header = session.state.Level.Header;
    std::unique_ptr<MdiAllies> window = std::make_unique<MdiAllies>(header);
};

TEST_F(MdiAlliesTest, OpensWithTheDiagonalFixedAndTheOwnMasks)
{
    EXPECT_EQ(window->windowTitle(), "Level variables");
    for (const QString name : {"BB", "RR", "YY", "GG"}) {
        EXPECT_TRUE(Box(name).isChecked()) << name.toStdString();
        EXPECT_FALSE(Box(name).isEnabled()) << name.toStdString();
    }
    EXPECT_EQ(CheckedCount(), 0);
    EXPECT_EQ(Masks(), (std::array<QString, 4>{"1", "2", "4", "8"}));
    // The boxes stand in a grid, rows by the first letter and columns by the
    // second, with each row's mask to its right.
    const QRect ry = Box("RY").geometry();
    EXPECT_LT(Box("RB").geometry().right(), ry.left());
    EXPECT_LT(Box("BY").geometry().bottom(), ry.top());
    EXPECT_EQ(Box("GY").geometry().left(), ry.left());
    EXPECT_EQ(Box("RG").geometry().top(), ry.top());
    EXPECT_LT(Box("GG").geometry().right(), Text("txtG").geometry().left());
    EXPECT_LT(Text("txtY").geometry().bottom(), Text("txtG").geometry().top());
}

TEST_F(MdiAlliesTest, AClickIsMirroredAndTheMasksFollow)
{
    // Blue is bit 1 and Red is bit 2, so both rows become 1 + 2 = 3.
    Click("BR");
    EXPECT_TRUE(Box("BR").isChecked());
    EXPECT_TRUE(Box("RB").isChecked());
    EXPECT_TRUE(header.Checked(1, 0));
    EXPECT_EQ(Masks(), (std::array<QString, 4>{"3", "3", "4", "8"}));

    // Clicking the mirrored box clears the pair just as well as the box first clicked.
    Click("RB");
    EXPECT_FALSE(Box("BR").isChecked());
    EXPECT_FALSE(Box("RB").isChecked());
    EXPECT_EQ(Masks(), (std::array<QString, 4>{"1", "2", "4", "8"}));

    Click("GY");
    EXPECT_EQ(Masks(), (std::array<QString, 4>{"1", "2", "12", "12"}));
}

TEST_F(MdiAlliesTest, ALoadShowsInTheWindowWithoutACallFromTheLoader)
{
    struct Case {
        std::array<std::uint8_t, 4> masks;
        int checked;
        std::array<QString, 4> texts;
    };
    const Case cases[] = {
        {{3, 2, 4, 8}, 0, {"1", "2", "4", "8"}}, // Red's byte undoes the alliance Blue's made
        {{15, 15, 15, 15}, 12, {"15", "15", "15", "15"}},
        {{0, 0, 0, 0}, 0, {"0", "0", "0", "0"}}, // no box changes, so the bytes stay as loaded
    };
    for (const Case& c : cases) {
        window.reset();
        // Assigned in place after the old window is gone, so the new window is built on the same
        // object that LoadHeader fills.
        header = level::LevelHeader{};
        window = std::make_unique<MdiAllies>(header);
        LoadHeader({7, 0, 255, c.masks[0], c.masks[1], c.masks[2], c.masks[3]});
        // The refresh comes with the event loop, so the test waits for one loaded value before it
        // reads the others.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text("AIRed").text() == "7"; }, 2000));
        EXPECT_EQ(Masks(), c.texts);
        EXPECT_EQ(CheckedCount(), c.checked);
        EXPECT_EQ(Text("AIGreen").text(), "255");
    }
}

TEST_F(MdiAlliesTest, TypedTextsReachTheNextSave)
{
    LoadHeader({7, 0, 255, 1, 2, 4, 8});
    // Shows the loaded bytes at once, so the typing replaces them.
    window->ShowHeader();
    Text("txtG").selectAll();
    QTest::keyClicks(&Text("txtG"), "9");
    Text("AIYellow").selectAll();
    QTest::keyClicks(&Text("AIYellow"), "12");
    QTest::qWait(250); // the window's own refresh must not undo the typing
    EXPECT_EQ(Text("txtG").text(), "9");

    ASSERT_TRUE(session.Save(LevelPath()).ok);
    const std::vector<std::uint8_t> hdr = test::ReadBytes(temp / "level.HDR");
    EXPECT_EQ(hdr.at(90), 12);
    EXPECT_EQ(hdr.at(95), 9);

    // A click recomputes every mask, replacing the typed one.
    Click("BR");
    EXPECT_EQ(Text("txtG").text(), "8");
}

TEST_F(MdiAlliesTest, ClosingHidesItsFrameInTheMainWindow)
{
    QMdiArea area;
    // The area takes over the window and, being local, destroys it before the fixture's header
    // goes.
    QMdiSubWindow* frame = area.addSubWindow(window.release());
    area.show();
    frame->show();
    // The close is refused and the frame merely hidden, so it stays in the area's list.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(area.subWindowList().size(), 1);
}

} // namespace
} // namespace tervale::app
