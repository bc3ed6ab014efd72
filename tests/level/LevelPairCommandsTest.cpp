/*
 * Checks the commands that work on a level's DAT and HDR files as one pair: creating a level,
 * saving it under another name, and telling whether it differs from what was last remembered. Each
 * test starts with a sample pair in its own temporary folder and loads it into a LevelSession,
 * whose host records captions, messages and status texts. Results are then checked on both sides,
 * in the session's state and in the files, often by loading the new pair into a second session.
 * Refused commands must leave both sides as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LevelBytes.h"
#include "LevelSession.h"
#include "TempFolder.h"
#include "level/DatFormat.h"
#include "level/LevelPairCommands.h"
#include "level/SavedLevel.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class LevelPairCommandsTest : public ::testing::Test {
protected:
    LevelPairCommandsTest()
    {
        // The extensions are upper case, as in the names the commands themselves give to new
        // files.
        WriteBytes(folder / "levl2001.DAT", SampleDat());
        WriteBytes(folder / "levl2001.HDR", SampleHdr());
    }
    std::string Folder() const { return folder.Path().string(); }
    std::string LevelPath(const std::string& name) const { return (folder / name).string(); }

    // The folder is declared before the session, so it is destroyed after it and outlives whatever
    // the session still uses.
    TempFolder folder;
    LevelSession session;
};

TEST_F(LevelPairCommandsTest, ANewLevelIsAFlatEmptyPairThatBecomesCurrent)
{
    ASSERT_TRUE(session.Load(LevelPath("levl2001")).ok);
    // The typed extension is dropped whatever its case: "fresh.dat" becomes the level "fresh",
    // stored as fresh.DAT and fresh.HDR.
    ASSERT_TRUE(
        level::CreateLevel(Folder(), "fresh.dat", session.state.Level, session.state.Map.Cache, session.host).ok);
    EXPECT_EQ(session.state.Level.CurrentLevelPath, LevelPath("fresh"));
    EXPECT_EQ(session.host.caption, level::LevelCaption(LevelPath("fresh")));
    EXPECT_EQ(session.host.statusTexts.back(), "Created the new level " + LevelPath("fresh"));
    ASSERT_EQ(fs::file_size(folder / "fresh.DAT"), level::dat::FileSize);
    ASSERT_TRUE(fs::exists(folder / "fresh.HDR"));

    // What was saved is what the editor holds: flat, no objects, a new header.
    LevelSession reopened;
    // A second session reads the files afresh, so the comparison below cannot pass on state that
    // was merely left in memory.
    ASSERT_TRUE(reopened.Load(LevelPath("fresh"), level::LoadMode::ReadOnly).ok);
    level::SavedLevel saved;
    // The reopened level is remembered and the one in the editor compared with it, which covers
    // heights, objects and header in one step.
    saved.Remember(reopened.state.Level);
    EXPECT_FALSE(saved.Differs(session.state.Level));
    for (const std::int16_t height : reopened.state.Level.Map.Cells()) {
        ASSERT_EQ(height, 0);
    }
    for (const level::ObjectRecord& record : reopened.state.Level.Objects) {
        ASSERT_TRUE(record.IsFree());
    }
}

TEST_F(LevelPairCommandsTest, ANameThatCannotBeANewLevelIsRefusedAndNothingChanges)
{
    // Each problem is the start of the expected message, because the last two go on with the
    // folder's path. LEVL2001 clashes with levl2001, so case does not make a name new, and an
    // extension is cut off before the name is looked up.
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"", "A new level needs a name."},
        {"sub/level", "\"sub/level\" cannot be a level's name: a name holds no \"/\" and is not \".\" or \"..\"."},
        {"..", "\"..\" cannot be a level's name: a name holds no \"/\" and is not \".\" or \"..\"."},
        {"LEVL2001", "A level named LEVL2001 already exists in "},
        {"levl2001.HDR", "A level named levl2001 already exists in "},
    };
    ASSERT_TRUE(session.Load(LevelPath("levl2001")).ok);
    // A full copy taken before the first attempt, as a refused name must leave the path and the
    // map alone.
    const level::Level before = session.state.Level;
    const auto entries = [this] { return CountEntries(folder.Path()); };
    const auto files = entries();
    for (const auto& c : cases) {
        // Cleared for each case so that the count below shows exactly one message per refusal.
        session.host.messages.clear();
        const level::FileResult result =
            level::CreateLevel(Folder(), c.name, session.state.Level, session.state.Map.Cache, session.host);
        EXPECT_FALSE(result.ok) << c.name;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(result.error.rfind(c.problem, 0), 0U) << result.error;
        ASSERT_EQ(session.host.messages.size(), 1U);
        EXPECT_EQ(session.host.messages[0].text, result.error);
        EXPECT_EQ(entries(), files) << "a refused name made a file: " << c.name;
        EXPECT_EQ(session.state.Level.CurrentLevelPath, before.CurrentLevelPath);
        EXPECT_TRUE(session.state.Level.Map == before.Map);
    }
}

TEST_F(LevelPairCommandsTest, SaveAsCarriesTheBytesTheEditorDoesNotOwnAndMakesTheCopyCurrent)
{
    // Both files get a marker byte in a place the editor has no field for. The markers reach the
    // copy only if saving starts from the old pair's bytes instead of building the files anew.
    std::vector<std::uint8_t> dat = SampleDat();
    dat.back() = 0xA5; // past the heights and objects: not the editor's
    WriteBytes(folder / "levl2001.DAT", dat);
    std::vector<std::uint8_t> hdr = SampleHdr();
    hdr[3] = 0x5A;
    WriteBytes(folder / "levl2001.HDR", hdr);
    ASSERT_TRUE(session.Load(LevelPath("levl2001")).ok);
    // The edit is in memory only and must end up in the copy, while the old pair keeps its bytes.
    session.state.Level.Map.Heights(3, 4) = 500;

    ASSERT_TRUE(level::SaveLevelAs(LevelPath("Copy.DAT"), session.state.Level, session.host).ok);
    EXPECT_EQ(session.state.Level.CurrentLevelPath, LevelPath("Copy"));
    EXPECT_EQ(session.host.caption, level::LevelCaption(LevelPath("Copy")));
    EXPECT_EQ(session.host.statusTexts.back(), "Saved " + LevelPath("Copy"));
    EXPECT_EQ(ReadBytes(folder / "levl2001.DAT"), dat) << "the old pair was touched";
    EXPECT_EQ(ReadBytes(folder / "levl2001.HDR"), hdr);

    // The copy is the old pair saved over: only the owned bytes differ.
    LevelSession copy;
    ASSERT_TRUE(copy.Load(LevelPath("Copy"), level::LoadMode::ReadOnly).ok);
    EXPECT_EQ(copy.state.Level.Map.Heights(3, 4), 500);
    EXPECT_EQ(ReadBytes(folder / "Copy.DAT").back(), 0xA5);
    const std::vector<std::uint8_t> copiedHdr = ReadBytes(folder / "Copy.HDR");
    // The sizes must match first, since std::equal below takes its length from hdr alone and would
    // read past a shorter copy.
    ASSERT_EQ(copiedHdr.size(), hdr.size());
    EXPECT_EQ(copiedHdr[3], 0x5A);
    // The header bytes the editor writes end before offset 96, so the rest must be equal.
    EXPECT_TRUE(std::equal(hdr.begin() + 96, hdr.end(), copiedHdr.begin() + 96));
}

TEST_F(LevelPairCommandsTest, SaveAsOfAReadOnlyLevelMakesAWritableCopyAndLeavesTheOriginal)
{
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const char* extension : {".DAT", ".HDR"}) {
        // Set before loading, because Load takes the level's ReadOnly flag from the files.
        fs::permissions(folder / ("levl2001" + std::string(extension)), readOnly);
    }
    ASSERT_TRUE(session.Load(LevelPath("levl2001")).ok);
    ASSERT_TRUE(session.state.Level.ReadOnly);
    session.state.Level.Map.Heights(3, 4) = 500;

    ASSERT_TRUE(level::SaveLevelAs(LevelPath("Copy"), session.state.Level, session.host).ok);
    // The flag must follow the new pair; if it stayed set, the copy would still count as read-only
    // in the editor.
    EXPECT_FALSE(session.state.Level.ReadOnly);
    EXPECT_EQ(session.host.caption, level::LevelCaption(LevelPath("Copy")));
    for (const char* extension : {".DAT", ".HDR"}) {
        // A plain file copy can take the permissions of its source along, so the copy is checked
        // for the owner's write permission.
        EXPECT_NE(fs::status(folder / ("Copy" + std::string(extension))).permissions() & fs::perms::owner_write,
                  fs::perms::none)
            << extension;
        EXPECT_EQ(fs::status(folder / ("levl2001" + std::string(extension))).permissions() & fs::perms::all, readOnly);
    }
    EXPECT_EQ(ReadBytes(folder / "levl2001.DAT"), SampleDat());
    LevelSession copy;
    ASSERT_TRUE(copy.Load(LevelPath("Copy")).ok);
    EXPECT_FALSE(copy.state.Level.ReadOnly);
    EXPECT_EQ(copy.state.Level.Map.Heights(3, 4), 500);

    // Saving as the read-only level itself is refused, and the copy stays current.
    session.host.messages.clear();
    const level::FileResult back = level::SaveLevelAs(LevelPath("levl2001"), session.state.Level, session.host);
    EXPECT_FALSE(back.ok);
    EXPECT_NE(back.error.find("levl2001.DAT is read-only"), std::string::npos) << back.error;
    EXPECT_EQ(ReadBytes(folder / "levl2001.DAT"), SampleDat());
    EXPECT_EQ(session.state.Level.CurrentLevelPath, LevelPath("Copy"));
}

// Differences are found by comparing contents, not by noting that an edit took place, so putting
// the old values back makes the level count as unchanged again.
TEST_F(LevelPairCommandsTest, TheSavedLevelTellsChangesOfEveryKindAndForgetsThemWhenUndoneByHand)
{
    ASSERT_TRUE(session.Load(LevelPath("levl2001")).ok);
    level::Level& level = session.state.Level;
    level::SavedLevel saved;
    saved.Remember(level);
    EXPECT_FALSE(saved.Differs(level));
    // One edit for each part of a level: heights, objects, script texts and alliance boxes. The
    // first two touch the far corner of the map and a late byte of a high slot, which a comparison
    // that stops early would miss.
    const std::function<void(level::Level&)> edits[] = {
        [](level::Level& l) { l.Map.Heights(128, 128) = static_cast<std::int16_t>(l.Map.Heights(128, 128) + 1); },
        [](level::Level& l) { l.Objects.Record(1000).ExtraData[45] ^= 1; },
        [](level::Level& l) { l.Header.ScriptText(3) += "1"; },
        [](level::Level& l) { l.Header.Click(0, 1); },
    };
    for (const auto& edit : edits) {
        // level refers to the session's own level, so assigning this copy back undoes the edit in
        // place and the next edit starts from the remembered state.
        const level::Level before = level;
        edit(level);
        EXPECT_TRUE(saved.Differs(level));
        level = before;
        EXPECT_FALSE(saved.Differs(level));
    }
}

} // namespace
} // namespace tervale::test
