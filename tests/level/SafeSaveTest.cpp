/*
 * Runs saves that must fail, for bad field text, a folder without write permission or a header
 * that cannot be opened, and checks that the level on disk survives them. Each test gets its own
 * temporary folder with a sample pair, which is loaded into a session whose map is then changed in
 * memory. A failing test sets up one obstacle, saves through the session and reads the files back.
 * The last test also lets a save succeed, to see the new heights arrive and a stray temporary go.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "Unprivileged.h"
#include "files/SafeWrite.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(Folder());
        WriteBytes(Dat(), dat);
        WriteBytes(Hdr(), hdr);
        ASSERT_TRUE(session.Load(Path()).ok);
        session.state.Level.Map.Fill(640); // differs from the files on disk
    }

    fs::path Folder() const { return temp / "levels"; }
    std::string Path() const { return (Folder() / "levl2001").string(); }
    fs::path Dat() const { return Folder() / "levl2001.DAT"; }
    fs::path Hdr() const { return Folder() / "levl2001.HDR"; }

    void ExpectPairUnchanged() const
    {
        EXPECT_EQ(ReadBytes(Dat()), dat);
        EXPECT_EQ(ReadBytes(Hdr()), hdr);
        EXPECT_EQ(CountEntries(Folder()), 2) << "a temporary file was left behind";
    }

    TempFolder temp;
    std::vector<std::uint8_t> dat = SampleDat();
    std::vector<std::uint8_t> hdr = SampleHdr();
    LevelSession session;
};

TEST_F(SafeSaveTest, BadTextNamesTheFieldAndWritesNothing)
{
    const struct {
        bool script;
        int player;
        std::string text;
        std::string control;
    } cases[] = {{true, 1, "", "AIRed"}, {true, 3, "abc", "AIGreen"}, {false, 2, "300", "txtY"}};
    for (const auto& c : cases) {
        level::LevelHeader& header = session.state.Level.Header;
        // Starts each case from a fresh header, so the bad text of the case before cannot be the
        // one reported.
        header = level::LevelHeader{};
        (c.script ? header.ScriptText(c.player) : header.MaskText(c.player)) = c.text;
        session.host.messages.clear();
        const level::FileResult result = session.Save(Path());
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(session.host.messages.size(), 1U);
        const std::string& message = session.host.messages[0].text;
        EXPECT_NE(message.find(c.control), std::string::npos) << message;
        EXPECT_NE(message.find("\"" + c.text + "\""), std::string::npos) << message;
        ExpectPairUnchanged();
    }
}

TEST_F(SafeSaveTest, ReadOnlyFolderLeavesThePairAndReportsTheReason)
{
    fs::permissions(temp.Path(), fs::perms::others_exec, fs::perm_options::add);
    // Leaves the folder readable and searchable but closed to new entries.
    fs::permissions(Folder(),
                    fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
    fs::permissions(Hdr(), fs::perms::others_read | fs::perms::others_write, fs::perm_options::add);
    // Both files may be written; only the folder stops the new .DAT.
    fs::permissions(Dat(), fs::perms::others_read | fs::perms::others_write, fs::perm_options::add);
    // The outcome is 0 for a refused save reported as expected, 1 for a save that went through,
    // and 2 for the wrong error text or message count.
    const int outcome = RunUnprivileged([this] {
        const level::FileResult result = session.Save(Path());
        if (result.ok) {
            return 1;
        }
        const bool named = result.error.find("levl2001.DAT") != std::string::npos &&
                           result.error.find("Permission denied") != std::string::npos;
        return named && session.host.messages.size() == 1 ? 0 : 2;
    });
    // Write permission has to come back before the fixture goes, because without it an ordinary
    // user could not delete the folder's entries.
    fs::permissions(Folder(), fs::perms::owner_all);
    EXPECT_EQ(outcome, 0);
    ExpectPairUnchanged();
}

TEST_F(SafeSaveTest, HeaderThatCannotBeWrittenDiscardsTheNewDat)
{
    fs::remove(Hdr());
    fs::create_directory(Hdr()); // opening it for writing fails, even for root
    const level::FileResult result = session.Save(Path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("levl2001.HDR"), std::string::npos);
    EXPECT_EQ(ReadBytes(Dat()), dat);
    // The two entries are the .DAT and the directory standing in for the .HDR, so a third would be
    // a leftover.
    EXPECT_EQ(CountEntries(Folder()), 2);
}

TEST_F(SafeSaveTest, StrayTemporaryNeverReplacesTheLevelAndIsCleanedUp)
{
    const fs::path stray = Folder() / ".levl2001.DAT.tervale-Ab12Cd";
    // Makes sure the stray's name counts as a temporary of this .DAT; otherwise its removal below
    // would not be expected.
    ASSERT_TRUE(files::AtomicFile::IsTemporaryOf(Dat(), stray.filename().string()));
    WriteBytes(stray, std::vector<std::uint8_t>(10, 0xEE));

    session.state.Level.Header.ScriptText(1) = "x";
    EXPECT_FALSE(session.Save(Path()).ok);
    EXPECT_EQ(ReadBytes(Dat()), dat);

    session.state.Level.Header.ScriptText(1) = "1";
    ASSERT_TRUE(session.Save(Path()).ok);
    EXPECT_FALSE(fs::exists(stray));
    const auto saved = ReadBytes(Dat());
    ASSERT_EQ(saved.size(), level::dat::FileSize);
    // 640 is 0x280, so the first byte must be 0x80, which also tells the new map from the stray's
    // 0xEE bytes.
    EXPECT_EQ(saved[0], 640 & 0xFF);
}

} // namespace
} // namespace tervale::test
