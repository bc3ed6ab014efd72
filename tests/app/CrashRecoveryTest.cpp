#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <cstdlib>

#include "EditorFixture.h"
#include "TempFolder.h"
#include "registry/WineRegistry.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

// Names the program folder an editor run as a child process works in.
constexpr char ChildProgramFolder[] = "TERVALE_TEST_CHILD_PROGRAM";

// Not a test of its own: the editor a crash test runs as a child process and
// kills. It starts on the parent's folders, makes a change, lets the autosave
// write it, says so and waits for the end.
TEST(CrashRecoveryChild, DISABLED_EditsAutosavesAndWaitsToBeKilled)
{
    const char* folder = std::getenv(ChildProgramFolder);
    ASSERT_NE(folder, nullptr);
    const fs::path program(folder);
    MainModule editor(ProgramFolders{program, fs::path(TERVALE_RESOURCES) / "help"},
                      std::make_unique<registry::WineRegistry>(registry::WineRegistry::FromEnvironment()));
    editor.Host().SetAnswerer([](const std::string&, const std::string&, shell::MessageButtons buttons) {
        return buttons == shell::MessageButtons::Ok ? shell::MessageAnswer::Ok : shell::MessageAnswer::No;
    });
    editor.Main();
    editor.State().Level.Map.Heights(5, 6) = 555;
    editor.Host().RedrawMap();
    editor.mdiMain().AutosaveNow();
    tervale::test::WriteBytes(program / "child-ready", {1});
    for (;;) {
        QThread::sleep(1);
    }
}

class CrashRecoveryTest : public EditorFixture {};

TEST_F(CrashRecoveryTest, AnEditorKilledWithUnsavedChangesOffersThemAtTheNextStart)
{
    StartInstalled();
    const std::int16_t before = Editor().State().Level.Map.Heights(5, 6);
    ASSERT_NE(before, 555);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildProgramFolder, QString::fromStdString(ProgramFolder().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=CrashRecoveryChild.*"});
    ASSERT_TRUE(child.waitForStarted(10000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(ProgramFolder() / "child-ready") && std::chrono::steady_clock::now() < deadline &&
           child.state() == QProcess::Running) {
        QThread::msleep(50);
    }
    ASSERT_TRUE(fs::exists(ProgramFolder() / "child-ready")) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: no exit sequence, no clean-up
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const fs::path autosaved = ProgramFolder() / "autosave" / "levl2001.DAT";
    ASSERT_TRUE(fs::exists(autosaved));
    // Minutes of work went by between the level's last save and the autosave.
    fs::last_write_time(LevelsFolder() / "levl2001.DAT", fs::last_write_time(autosaved) - std::chrono::minutes(3));

    m_messages.clear();
    m_answers = {shell::MessageAnswer::Yes};
    Start();
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text.rfind("Tervale did not close properly. Recover the unsaved changes to ", 0), 0U)
        << m_messages[0].text;
    EXPECT_EQ(Editor().State().Level.Map.Heights(5, 6), 555);
    EXPECT_TRUE(Main().isWindowModified());

    // After a clean exit there is nothing to recover.
    m_answers = {shell::MessageAnswer::No};
    Main().mnuExit_Click();
    EXPECT_FALSE(fs::exists(autosaved));
    m_messages.clear();
    Start();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Editor().State().Level.Map.Heights(5, 6), before);
}

} // namespace
} // namespace tervale::app::test
