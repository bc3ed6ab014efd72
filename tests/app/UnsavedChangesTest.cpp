/*
 * Checks what becomes of changes that are not in the level's files yet: the title's modified mark,
 * the questions of Open and Save As, the autosave and its recovery after a crash, and also new
 * levels and the recent list. The dialogs are replaced by choosers with fixed results, m_answers
 * holds the replies to message boxes, and m_messages collects what was asked. Sculpt alters one
 * height in memory and SavedHeight reads the same height from disk, so a test can tell a held
 * change from a saved one. Calling Start again without an exit stands for a crash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "EditorFixture.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "editors/MdiAllies.h"
#include "level/LevelFiles.h"
#include "settings/RecentLevels.h"
#include "settings/SettingsReader.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

// The editor started on the game's levl2001, with a second level beside it.
class UnsavedChangesTest : public EditorFixture {
protected:
    // Some tests call this again in the middle of their run, so it clears the messages, answers
    // and dialog count left by the round before.
    void SetUp() override
    {
        // On a repeated call the copy is already there, and without overwrite_existing copy_file
        // would throw.
        fs::copy_file(LevelsFolder() / "levl2001.DAT", LevelsFolder() / "other.DAT",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(LevelsFolder() / "levl2001.HDR", LevelsFolder() / "other.HDR",
                      fs::copy_options::overwrite_existing);
        m_messages.clear();
        m_answers.clear();
        m_fileDialogs = 0;
        StartInstalled();
        // Set after the start, so that it goes to the host of the editor now running. It always
        // picks "other", and the count tells whether Open got as far as its file dialog.
        Editor().Host().SetFileChooser([this](const std::string&, const QString&) {
            ++m_fileDialogs;
            return std::optional<std::string>(LevelsFolder().string() + "/other.DAT");
        });
    }
    std::string Level(const std::string& name = "levl2001") const { return LevelsFolder().string() + "/" + name; }
    // A level as Open takes it: the chosen path in lower case.
    std::string Opened(const std::string& name) const
    {
        // The folder is lowered along with the name, so this equals Level(name) only where the
        // path had no capitals to begin with.
        std::string path = Level(name);
        std::transform(path.begin(), path.end(), path.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        return path;
    }
    level::Level& Held() { return Editor().State().Level; }
    // A brush stroke, as far as the level and the caption are concerned.
    void Sculpt(std::int16_t height)
    {
        Held().Map.Heights(5, 6) = height;
        // The redraw comes after the new height is in place, since the tests read the modified
        // mark as soon as this returns.
        Editor().Host().RedrawMap();
    }
    // Loads the pair into a separate session, in read-only mode, so neither the editor's level nor
    // the files are touched by looking. EXPECT is used because ASSERT cannot leave a function that
    // returns a value.
    std::int16_t SavedHeight(const std::string& name = "levl2001")
    {
        tervale::test::LevelSession saved;
        EXPECT_TRUE(saved.Load(Level(name), level::LoadMode::ReadOnly).ok);
        return saved.state.Level.Map.Heights(5, 6);
    }

    int m_fileDialogs = 0;
};

// The mark stands for a difference from the saved level and not for the mere fact of an edit: a
// height of 777 sets it, and the first height put back clears it without a save.
TEST_F(UnsavedChangesTest, TheCaptionsMarkerComesWithAChangeAndGoesWithASave)
{
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_TRUE(Main().windowTitle().endsWith("[*] - Tervale")) << Main().windowTitle().toStdString();
    const std::int16_t before = Held().Map.Heights(5, 6);
    Sculpt(777);
    EXPECT_TRUE(Main().isWindowModified());
    Sculpt(before); // put back by hand: nothing left to save
    EXPECT_FALSE(Main().isWindowModified());

    // A level variable typed in its window counts as a change too.
    auto* script = Main().Tools().mdiAllies->findChild<QLineEdit*>("AIRed");
    ASSERT_NE(script, nullptr);
    // Typed with key events because setText does not emit QLineEdit's textEdited signal, so it
    // would not stand for a user's typing.
    QTest::keyClicks(script, "4");
    EXPECT_TRUE(Main().isWindowModified());

    // These bytes must be read before the save replaces them, as they are what the backup is
    // compared with.
    const std::vector<std::uint8_t> old = tervale::test::ReadBytes(LevelsFolder() / "levl2001.DAT");
    Main().mnuSave_Click();
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_EQ(Editor().Host().StatusText(), "Saved " + Level());
    // The pair the save replaced was kept as a backup in the data folder.
    const fs::path backups = ProgramFolder() / "backups" / "levl2001";
    // Ends the test here if there is no folder, because the directory iterator below would throw.
    ASSERT_TRUE(fs::is_directory(backups));
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(backups)) {
        if (entry.path().extension() == ".DAT") {
            kept.push_back(entry.path());
        }
    }
    // One save leaves one backup of the level's DAT file. The check also guards kept[0] on the
    // next line.
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(tervale::test::ReadBytes(kept[0]), old);
}

TEST_F(UnsavedChangesTest, OpenAsksToSaveChangesFirst)
{
    // Read once, ahead of the loop. Yes is the only answer that writes levl2001's files and it
    // comes last, so the two rounds before it still find this height.
    const std::int16_t before = SavedHeight();
    const struct {
        shell::MessageAnswer answer;
        std::int16_t savedHeight; // in levl2001's files afterwards
        const char* current;      // the level held afterwards
    } cases[] = {
        {shell::MessageAnswer::Cancel, before, "levl2001"},
        {shell::MessageAnswer::No, before, "other"},
        {shell::MessageAnswer::Yes, 777, "other"},
    };
    for (const auto& c : cases) {
        // Each round needs a freshly started editor, since the answers No and Yes leave "other" as
        // the current level.
        SetUp();
        Sculpt(777);
        m_answers = {c.answer};
        Main().mnuOpen_Click();
        ASSERT_EQ(m_messages.size(), 1U);
        EXPECT_EQ(m_messages[0].text, "Save changes to " + Level() + "?");
        EXPECT_EQ(m_messages[0].buttons, shell::MessageButtons::YesNoCancel);
        // Cancel has to end the command before the file dialog appears; after No or Yes the dialog
        // is shown once.
        EXPECT_EQ(m_fileDialogs, c.answer == shell::MessageAnswer::Cancel ? 0 : 1);
        EXPECT_EQ(SavedHeight(), c.savedHeight);
        // The level held from the start keeps its path as written, while the one opened through
        // the chooser has it in lower case. The two sides therefore need different helpers.
        EXPECT_EQ(Held().CurrentLevelPath, std::string(c.current) == "other" ? Opened("other") : Level());
        // Cancel keeps the change; an opened level has none.
        EXPECT_EQ(Main().isWindowModified(), c.answer == shell::MessageAnswer::Cancel);
    }
    // Without changes Open asks nothing.
    SetUp();
    Main().mnuOpen_Click();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Held().CurrentLevelPath, Opened("other"));
}

TEST_F(UnsavedChangesTest, ExitWithoutChangesAsksNothingAndRecordsTheSession)
{
    Main().mnuExit_Click();
    EXPECT_EQ(m_programEnds, 1);
    EXPECT_TRUE(m_messages.empty());
    // The recorded path is the one a later start takes its level from, so it has to be the full
    // path without an extension.
    EXPECT_EQ(settings::ReadSetting(Settings(), "last session", "level", ""), Level());
}

TEST_F(UnsavedChangesTest, NewLevelMakesAFlatPairAndRefusesAnExistingName)
{
    std::string asked;
    Editor().Host().SetTextAsker([&asked](const std::string& prompt, const std::string&) {
        asked = prompt;
        return std::optional<std::string>("Fresh");
    });
    Main().mnuNew_Click();
    EXPECT_EQ(asked, "Name of the new level in " + Editor().State().LevelsFolder + ":");
    // The typed name keeps its capital here, unlike a path that comes through Open.
    EXPECT_EQ(Held().CurrentLevelPath, Level("Fresh"));
    EXPECT_TRUE(fs::exists(LevelsFolder() / "Fresh.DAT"));
    EXPECT_TRUE(fs::exists(LevelsFolder() / "Fresh.HDR"));
    EXPECT_EQ(Held().Map.Heights(64, 64), 0);
    EXPECT_FALSE(Main().isWindowModified());
    EXPECT_EQ(settings::RecentLevels::Read(Settings()).Paths().front(), Level("Fresh"));

    // The same name again (in any case) is refused and nothing changes.
    Editor().Host().SetTextAsker(
        [](const std::string&, const std::string&) { return std::optional<std::string>("FRESH"); });
    // Taken before the second attempt, so an unchanged time shows that the existing pair was not
    // written again.
    const auto before = fs::last_write_time(LevelsFolder() / "Fresh.DAT");
    Main().mnuNew_Click();
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text, "A level named FRESH already exists in " + Editor().State().LevelsFolder + ".");
    EXPECT_EQ(fs::last_write_time(LevelsFolder() / "Fresh.DAT"), before);
    // Where the file system tells upper from lower case, a clash that went unnoticed would show up
    // as this second file.
    EXPECT_FALSE(fs::exists(LevelsFolder() / "FRESH.DAT"));
}

TEST_F(UnsavedChangesTest, SaveAsSavesACopyThatBecomesCurrentAndAsksBeforeReplacingAnother)
{
    Sculpt(555);
    // Replaces the save dialog for the commands that follow. The name is copied into the inner
    // chooser because that runs after this lambda has returned.
    const auto choose = [this](const std::string& name) {
        Editor().Host().SetSaveFileChooser([this, name](const std::string&, const QString&) {
            return std::optional<std::string>(LevelsFolder().string() + "/" + name);
        });
    };
    choose("copy.DAT");
    Main().mnuSaveAs_Click();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Held().CurrentLevelPath, Level("copy"));
    EXPECT_EQ(SavedHeight("copy"), 555);
    // Save As writes the change to the copy only; the files of the level it was made from keep
    // their old height.
    EXPECT_NE(SavedHeight("levl2001"), 555);
    EXPECT_FALSE(Main().isWindowModified());

    // Another level's name: the user is asked, and No leaves it alone.
    Sculpt(556);
    // The extension is in lower case this time, and the question below still names the level
    // without it, so both spellings are taken off.
    choose("other.dat");
    m_answers = {shell::MessageAnswer::No};
    Main().mnuSaveAs_Click();
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text, "The level " + Level("other") + " already exists. Replace it?");
    EXPECT_NE(SavedHeight("other"), 556);
    EXPECT_EQ(Held().CurrentLevelPath, Level("copy"));
    // The same Save As is run again with the change still unsaved. Only the answer differs, so the
    // replaced files and the new current level follow from Yes alone.
    m_answers = {shell::MessageAnswer::Yes};
    Main().mnuSaveAs_Click();
    EXPECT_EQ(SavedHeight("other"), 556);
    EXPECT_EQ(Held().CurrentLevelPath, Level("other"));
}

TEST_F(UnsavedChangesTest, RecentLevelsListTheOpenedOnesAndDropAMissingOne)
{
    // Open takes the chosen path in lower case (the files are found whatever
    // their case); the start took the last session's path as it stands.
    const std::string other = Opened("other");
    Main().mnuOpen_Click();
    // The level opened last stands first, so "other" comes before the level the editor started
    // with.
    const std::vector<std::string> expected = {other, Level()};
    EXPECT_EQ(settings::RecentLevels::Read(Settings()).Paths(), expected);
    QList<QAction*> items = Main().mnuRecent()->actions();
    ASSERT_EQ(items.size(), 2);
    // The ampersand makes the digit the item's keyboard mnemonic in a Qt menu.
    EXPECT_EQ(items[0]->text().toStdString(), "&1 " + other);

    // Opening levl2001 from the list moves it to the front and pushes "other" down to second
    // place.
    items[1]->trigger();
    EXPECT_EQ(Held().CurrentLevelPath, Level());

    fs::remove(LevelsFolder() / "other.DAT");
    fs::remove(LevelsFolder() / "other.HDR");
    // The actions are fetched afresh, because the list in items was taken before the order
    // changed.
    Main().mnuRecent()->actions()[1]->trigger(); // "other", now second
    ASSERT_EQ(m_messages.size(), 1U);
    EXPECT_EQ(m_messages[0].text, other + " no longer exists, so it was taken off the recent levels.");
    // Only the missing level is dropped. The current level and its entry stay as they were.
    EXPECT_EQ(settings::RecentLevels::Read(Settings()).Paths(), std::vector<std::string>{Level()});
    EXPECT_EQ(Main().mnuRecent()->actions().size(), 1);
    EXPECT_EQ(Held().CurrentLevelPath, Level());
    EXPECT_FALSE(fs::exists(LevelsFolder() / "other.DAT")) << "nothing is made for a missing level";
}

TEST_F(UnsavedChangesTest, AnAutosaveLeftByACrashIsOfferedAtTheNextStart)
{
    const fs::path autosaved = ProgramFolder() / "autosave" / "levl2001.DAT";
    // With nothing changed this must not leave a file, or the next start would have something to
    // offer for no reason.
    Main().AutosaveNow();
    EXPECT_FALSE(fs::exists(autosaved)) << "nothing to autosave without changes";
    const std::int16_t before = Held().Map.Heights(5, 6);
    Sculpt(777);
    Main().AutosaveNow();
    ASSERT_TRUE(fs::exists(autosaved));
    // The level's own file is older than the autosave, as after minutes of work.
    fs::last_write_time(LevelsFolder() / "levl2001.DAT", fs::last_write_time(autosaved) - std::chrono::minutes(3));

    // The order matters: recovery after Yes keeps the autosave, so the second round still has one
    // to be asked about, and No then removes it.
    const struct {
        shell::MessageAnswer answer;
        std::int16_t height; // the level's height afterwards
        bool kept;           // whether the autosave is still there
    } cases[] = {{shell::MessageAnswer::Yes, 777, true}, {shell::MessageAnswer::No, before, false}};
    for (const auto& c : cases) {
        // The editor goes without its exit sequence, as in a crash, and starts again.
        m_messages.clear();
        m_answers = {c.answer};
        Start();
        ASSERT_EQ(m_messages.size(), 1U);
        EXPECT_EQ(m_messages[0].text.rfind(
                      "Tervale did not close properly. Recover the unsaved changes to " + Level() + " from ", 0),
                  0U)
            << m_messages[0].text;
        // Yes brings 777 back into memory as an unsaved change. No leaves the height from the
        // level's own files, with the mark off.
        EXPECT_EQ(Held().Map.Heights(5, 6), c.height);
        EXPECT_EQ(Main().isWindowModified(), c.answer == shell::MessageAnswer::Yes);
        EXPECT_EQ(Held().CurrentLevelPath, Level());
        EXPECT_EQ(SavedHeight(), before) << "recovery wrote the level";
        EXPECT_EQ(fs::exists(autosaved), c.kept);
    }

    // A clean exit takes the autosave away; the next start asks nothing.
    Sculpt(778);
    // The No round removed the autosave, so a new change and a new autosave are needed before the
    // exit can be seen to take one away.
    Main().AutosaveNow();
    ASSERT_TRUE(fs::exists(autosaved));
    // The exit asks about the height of 778, and No lets it go on without saving.
    m_answers = {shell::MessageAnswer::No};
    Main().mnuExit_Click();
    EXPECT_FALSE(fs::exists(autosaved));
    m_messages.clear();
    Start();
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(UnsavedChangesTest, ADamagedAutosaveIsReportedAndNotRecovered)
{
    const fs::path autosave = ProgramFolder() / "autosave";
    // Each file of the pair is cut while the other stays whole, so damage to either one must be
    // enough to reject the autosave. The DAT file keeps 1000 of its 192137 bytes, and the HDR file
    // keeps 10 where at least 96 are needed.
    const struct {
        const char* file;
        std::size_t size; // the autosaved file cut to this many bytes
        std::string damage;
    } cases[] = {
        {"levl2001.DAT", 1000, "levl2001.DAT is 1000 bytes; a level holds 192137 bytes"},
        {"levl2001.HDR", 10, "levl2001.HDR is 10 bytes; a level's header holds at least 96 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        const std::int16_t before = Held().Map.Heights(5, 6);
        Sculpt(777);
        Main().AutosaveNow();
        ASSERT_TRUE(fs::exists(autosave / c.file));
        fs::resize_file(autosave / c.file, c.size);
        // Set after the cut, because resizing a file renews its write time. The level's DAT file
        // ends up three minutes older than the autosaved one, so the autosave counts as newer
        // work.
        fs::last_write_time(LevelsFolder() / "levl2001.DAT",
                            fs::last_write_time(autosave / "levl2001.DAT") - std::chrono::minutes(3));

        // Started again as after a crash; a question would be answered Yes.
        m_messages.clear();
        Start();
        // The whole list is compared, so this also shows that no question about recovery came
        // before or after the report.
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The autosave of " + Level() + " is damaged (" + c.damage +
                                                           "): it was not recovered"});
        EXPECT_EQ(Held().Map.Heights(5, 6), before);
        EXPECT_FALSE(Main().isWindowModified());
        EXPECT_EQ(SavedHeight(), before);
        EXPECT_TRUE(fs::exists(autosave / c.file)) << "kept until a clean exit";
    }
}

} // namespace
} // namespace tervale::app::test
