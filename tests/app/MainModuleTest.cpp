/*
 * Starts the editor with different registry entries, settings and program folders, and checks the
 * paths, windows and messages that result. Each start-up test prepares its surroundings before it
 * calls Start, then inspects the editor's state and the visible windows. Messages are collected
 * instead of shown, so comparing the full list also proves that no other message appeared. The
 * last test needs no editor: it calls CopyFirstRunPack directly on temporary folders.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "EditorFixture.h"
#include "mapview/FrmToolBar.h"
#include "settings/SettingsReader.h"
#include "shell/AboutWindow.h"
#include "shell/GameFolder.h"
#include "shell/PathDialog.h"
#include "shell/QtHost.h"
#include "shell/SplashWindow.h"

namespace tervale::app::test {
namespace {

const std::string FirstRunStart = "This is your first start! I will now unpack 9 needed files from data.kiv!";
const std::string FirstRunDone =
    "Done! This message won't re-appear, and you can now use tervale! Thanks for downloading and have fun!";

bool FrameVisible(QWidget* window)
{
    // A window inside the MDI area is wrapped in a subwindow frame, and the frame's visibility is
    // what counts. A window without such a frame, or without a parent, answers for itself.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return frame ? frame->isVisible() : window->isVisible();
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold for bytes above 127.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

using StartUpTest = EditorFixture;

TEST_F(StartUpTest, WithoutSettingsTheRegistryGivesTheGameFolderAndTheWaitEnds)
{
    RecordGameInRegistry();
    Start();
    // The canonical path of a folder has no final separator, so one is added to match the form
    // kept in GamePath.
    const std::string game = fs::canonical(GameFolder()).string() + "/";
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().text;
    EXPECT_EQ(Editor().State().GamePath, game);
    EXPECT_EQ(Editor().State().LevelsFolder, game + "levels/");
    // The dialog loaded early shows the recorded folder, found valid.
    EXPECT_EQ(Main().mdiPath()->txtPath()->text().toStdString(), game);
    EXPECT_EQ(Main().mdiPath()->lblValid()->text(), "d3dquarr.exe found!");
    EXPECT_TRUE(Main().mdiPath()->cmdOk()->isEnabled());
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, game + "levels/levl2001");
    // A folder taken from the registry is not stored.
    EXPECT_EQ(settings::ReadSetting(Settings(), "options", "path", "none"), "none");
}

TEST_F(StartUpTest, WithoutTheGameTheUserTypesTheFolderAndOkEndsTheWait)
{
    const std::string typed = GameFolder().string(); // without the final separator
    // Types into the wait's own dialog (the visible one) once it is shown.
    QTimer typist;
    // The timer is set up before Start, because Start does not return until the path has been
    // entered. Its ticks are delivered by the event loop that runs during that wait.
    typist.setInterval(5);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        for (PathDialog* dialog : Main().MdiArea()->findChildren<PathDialog*>()) {
            // Skips the dialog loaded early and any whose frame is not shown yet; a later tick
            // tries again.
            if (dialog == Main().mdiPath() || !FrameVisible(dialog)) {
                continue;
            }
            // Stopped before anything else, so that no further tick types into the dialog while
            // the click below is being handled.
            typist.stop();
            EXPECT_EQ(dialog->txtPath()->text().toStdString(), NotSet);
            EXPECT_FALSE(dialog->cmdOk()->isEnabled());
            EXPECT_EQ(dialog->lblValid()->text(), "d3dquarr.exe not found!");
            EXPECT_EQ(Editor().Host().StatusPanel(1), "Waiting for user input (path)...");
            dialog->txtPath()->setText(QString::fromStdString(typed));
            // Setting the text must enable the button at once, since click does nothing on a
            // disabled button and the wait would then go on.
            EXPECT_TRUE(dialog->cmdOk()->isEnabled());
            dialog->cmdOk()->click();
        }
    });
    typist.start();
    Start();
    // Both dialogs said the game is not installed: the early one and the wait's.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>(2, shell::GameNotInstalledMessage));
    // The setting keeps the folder exactly as typed, while GamePath gains the final separator.
    EXPECT_EQ(settings::ReadSetting(Settings(), "options", "path", ""), typed);
    EXPECT_EQ(Editor().State().GamePath, typed + "/");
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, typed + "/levels/levl2001");
}

TEST_F(StartUpTest, ValidSettingsLoadTheDefaultLevelAndSetUpTheWindows)
{
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    Start();
    EXPECT_TRUE(m_messages.empty());
    const std::string level = GameFolder().string() + "/levels/levl2001";
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, level);
    // Qt returns the title with its "[*]" placeholder in place; on screen it becomes a star or
    // nothing, depending on the modified flag checked next.
    EXPECT_EQ(Main().windowTitle().toStdString(), Upper(level) + "[*] - Tervale"); // "*" while unsaved
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_EQ(Editor().State().Map.BrushSize, 4);
    for (int index = 1; index <= 4; ++index) {
        // Besides button 4 being checked, this requires the other three to be off, in step with
        // the brush size of 4.
        EXPECT_EQ(Main().BS(index)->isChecked(), index == 4) << index;
    }
    EXPECT_TRUE(Main().mnuEditUnit()->isChecked());
    EXPECT_FALSE(Main().mnuEditMap()->isChecked());
    // The palette hides the object editor as it loads; the splash is gone.
    EXPECT_FALSE(FrameVisible(Main().Tools().frmUnit));
    EXPECT_TRUE(FrameVisible(Main().Tools().mdiAllies));
    EXPECT_TRUE(FrameVisible(Main().frmToolBar()));
    EXPECT_FALSE(Editor().frmSplash()->isVisible());
    EXPECT_TRUE(fs::exists(ProgramFolder() / "objects.ini"));
    EXPECT_EQ(Editor().frmSplash()->lblVersion()->text(), "1.3.1");
}

TEST_F(StartUpTest, TheLastSessionsLevelIsLoaded)
{
    WriteSetting("options", "path", GameFolder().string() + "/");
    // The copies have upper-case names while the setting below says "levl2005", so on a
    // case-sensitive file system the level loads only if its files are found regardless of case.
    // The current path keeps the setting's spelling.
    fs::copy_file(LevelsFolder() / "levl2001.DAT", LevelsFolder() / "LEVL2005.DAT");
    fs::copy_file(LevelsFolder() / "levl2001.HDR", LevelsFolder() / "LEVL2005.HDR");
    WriteSetting("last session", "level", LevelsFolder().string() + "/levl2005");
    Start();
    EXPECT_EQ(Editor().State().Level.CurrentLevelPath, LevelsFolder().string() + "/levl2005");
}

TEST_F(StartUpTest, TheFirstRunUnpacksTheSevenPicturesAndDeletesThePack)
{
    PutFirstRunPack();
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    Start();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{FirstRunStart, FirstRunDone}));
    for (const char* picture : FirstRunPictures) {
        // Compares the unpacked pictures byte for byte with the resource files.
        EXPECT_EQ(tervale::test::ReadBytes(ProgramFolder() / picture),
                  tervale::test::ReadBytes(fs::path(TERVALE_RESOURCES) / picture))
            << picture;
    }
    EXPECT_FALSE(fs::exists(ProgramFolder() / "data.kiv"));
    EXPECT_EQ(Editor().frmInstall()->PB()->maximum(), 8);
    // The bar must have reached its maximum, so the progress was carried through to the end.
    EXPECT_EQ(Editor().frmInstall()->PB()->value(), 8);
    EXPECT_FALSE(Editor().frmInstall()->isVisible());

    // The next start finds no pack and goes straight to the splash.
    RecordGameInRegistry();
    // Removes the two first-run messages; otherwise the check for an empty list after the second
    // start would fail.
    m_messages.clear();
    Start();
    EXPECT_EQ(Editor().frmInstall(), nullptr);
    EXPECT_TRUE(m_messages.empty());
}

// The windows made before the pictures were unpacked show them in the same
// run, at their size and with their drawing for high-density screens.
TEST_F(StartUpTest, TheFirstRunsPicturesShowAtOnce)
{
    PutFirstRunPack();
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    Start();
    const QWidget* unit = Main().Tools().frmUnit;
    // Pairs each button with the base name of its picture. Two different windows use "ok", so both
    // must have picked it up.
    const std::pair<const QAbstractButton*, QString> buttons[] = {
        {unit->findChild<QToolButton*>("cmdCreate"), "create"},
        {unit->findChild<QToolButton*>("Command1"), "save"},
        {unit->findChild<QToolButton*>("cmdDelete"), "delete"},
        {Main().frmAbout()->cmdOk(), "ok"},
        {Main().mdiPath()->cmdOk(), "ok"},
    };
    for (const auto& [button, picture] : buttons) {
        // Ends the test here if a button was not found by its object name, before the pointer is
        // used.
        ASSERT_NE(button, nullptr) << picture.toStdString();
        const QImage normal(QString::fromStdString((ProgramFolder() / (picture + ".gif").toStdString()).string()));
        // A missing or unreadable file gives a null image, against which the size and pixel checks
        // would mean nothing.
        ASSERT_FALSE(normal.isNull()) << picture.toStdString();
        EXPECT_EQ(button->iconSize(), normal.size()) << picture.toStdString();
        // Both sides are converted to one format, because the loaded file and the icon's pixmap
        // may store the same pixels differently.
        EXPECT_EQ(button->icon().pixmap(normal.size(), 1.0).toImage().convertToFormat(QImage::Format_RGB32),
                  normal.convertToFormat(QImage::Format_RGB32))
            << picture.toStdString();
        // A 20 × 20 picture must give 40 × 40 pixels at ratio 2. An icon does not enlarge a pixmap
        // beyond its own size, so this fails if only the normal drawing was loaded.
        EXPECT_EQ(button->icon().pixmap(normal.size(), 2.0).size(), normal.size() * 2) << picture.toStdString();
    }
}

TEST(FirstRunPackTest, AnInstalledCopysFirstStartGetsThePackCopied)
{
    tervale::test::TempFolder temp;
    const fs::path beside = temp / "share";
    fs::create_directories(beside);
    // The pack is 3 bytes long and the files placed in the user's folder 1 byte, so the size tells
    // a copied pack from one that was already there.
    tervale::test::WriteBytes(beside / "data.kiv", {1, 2, 3});
    const struct {
        const char* what;
        const char* alreadyThere; // a file the user's folder holds already
        bool copied;
    } cases[] = {
        {"a new user folder", nullptr, true},
        {"pictures already unpacked", "splash.gif", false},
        {"a pack waiting to be unpacked", "data.kiv", false},
    };
    for (const auto& c : cases) {
        // Each case gets a folder named after it, so no case sees files left by another.
        const fs::path user = temp / c.what;
        fs::create_directories(user);
        if (c.alreadyThere) {
            tervale::test::WriteBytes(user / c.alreadyThere, {9});
        }
        CopyFirstRunPack(user, beside);
        // In the last case data.kiv exists either way; its size must still be 1, which makes the
        // left side false as expected.
        EXPECT_EQ(fs::exists(user / "data.kiv") && fs::file_size(user / "data.kiv") == 3, c.copied) << c.what;
    }
    // A build runs from the folder that holds the pack itself.
    CopyFirstRunPack(beside, beside);
    // With the same folder as source and target, the pack must survive at its full 3 bytes.
    EXPECT_EQ(fs::file_size(beside / "data.kiv"), 3u);
}

} // namespace
} // namespace tervale::app::test
