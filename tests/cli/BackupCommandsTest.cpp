/*
 * Drives the backups commands of the tool against a generated level in a temporary folder and
 * checks exit codes, messages and the bytes left on disk. Backups are made by calling
 * backup::BackUpLevel directly, since listing makes none; the tool then finds them through a
 * --data folder shared by both sides. Tests take a backup first and change the level afterwards,
 * so that a restore, or a refused one, shows in the level's bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"
#include "backup/LevelBackups.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

class BackupCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(temp / "data");
        ASSERT_EQ(RunCli("sample " + Quoted(temp / "levl2001") + " --seed 3").exitCode, 0);
    }

    // The unquoted path without an extension, as BackUpLevel takes it and messages print it;
    // command lines must wrap it in Quoted.
    std::string Level() const { return (temp / "levl2001").string(); }
    // Starts with a space so it can be appended straight to a command. Without --data the tool
    // would look in its default data folder, not the test's.
    std::string Data() const { return " --data " + Quoted(temp / "data"); }
    // The .DAT bytes followed by the .HDR bytes, so one comparison notices a change in either
    // file.
    std::vector<std::uint8_t> Pair() const
    {
        std::vector<std::uint8_t> bytes = ReadBytes(temp / "levl2001.DAT");
        const std::vector<std::uint8_t> hdr = ReadBytes(temp / "levl2001.HDR");
        bytes.insert(bytes.end(), hdr.begin(), hdr.end());
        return bytes;
    }
    // The backups' times in the tool's own order, oldest first. The exit code is checked with
    // EXPECT because gtest's ASSERT macros need a function returning void; output that is not JSON
    // then makes parse throw, which fails the test.
    std::vector<std::string> Listed() const
    {
        const CliRun run = RunCli("backups list " + Quoted(Level()) + Data() + " --json");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> times;
        const nlohmann::json listed = nlohmann::json::parse(run.output);
        for (const auto& entry : listed["backups"]) {
            times.push_back(entry["time"]);
        }
        return times;
    }

    TempFolder temp;
};

TEST_F(BackupCommandsTest, ListAndRestoreRoundTrip)
{
    // The editor's saves made these backups; the commands of the tool make none.
    const std::vector<std::uint8_t> first = Pair();
    ASSERT_TRUE(backup::BackUpLevel(Level(), temp / "data", 10).ok);
    ASSERT_EQ(RunCli("sample " + Quoted(temp / "levl2001") + " --seed 4 --force").exitCode, 0);
    const std::vector<std::uint8_t> second = Pair();
    // With equal pairs, the comparisons after each restore would prove nothing.
    ASSERT_NE(first, second);
    const std::vector<std::string> before = Listed();
    ASSERT_EQ(before.size(), 1U);

    const CliRun text = RunCli("backups list " + Quoted(Level()) + Data());
    EXPECT_EQ(text.exitCode, 0);
    // Only the .DAT size is matched as a number; the .HDR size is left open.
    EXPECT_NE(text.output.find(before[0] + "  .DAT 192137  .HDR "), std::string::npos) << text.output;
    const auto json = nlohmann::json::parse(RunCli("backups list " + Quoted(Level()) + Data() + " --json").output);
    EXPECT_EQ(json["folder"], (temp / "data" / "backups" / "levl2001").string());
    EXPECT_EQ(json["backups"][0]["path"], (temp / "data" / "backups" / "levl2001" / before[0]).string());

    const CliRun restore = RunCli("backups restore " + Quoted(Level()) + " " + before[0] + Data());
    ASSERT_EQ(restore.exitCode, 0) << restore.output;
    EXPECT_EQ(Pair(), first);
    // One backup has become two: the restore stored the pair it replaced and kept the one it read.
    const std::vector<std::string> after = Listed();
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(after[0], before[0]);

    // The pair the restore replaced is the newest backup, and restoring it undoes the restore.
    const CliRun back = RunCli("backups restore " + Quoted(Level()) + " latest" + Data());
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(Pair(), second);
    EXPECT_EQ(RunCli("info " + Quoted(Level())).exitCode, 0);
}

TEST_F(BackupCommandsTest, MistakesAndFailuresSayWhat)
{
    ASSERT_TRUE(backup::BackUpLevel(Level(), temp / "data", 10).ok);
    const std::string time = Listed().at(0);
    const std::string level = Quoted(Level());
    // Exit code 2 is for a command line that is incomplete or malformed, such as "yesterday" for a
    // time; 1 is for a well-formed request that finds no backup.
    const struct {
        std::string arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"backups restore " + level + Data(), 2, "TIME"},
        {"backups restore " + level + " yesterday" + Data(), 2, "yesterday"},
        {"backups list" + Data(), 2, "LEVEL"},
        {"backups restore " + level + " 20200101-000000" + Data(), 1, "no backup 20200101-000000"},
        {"backups restore " + Quoted(temp / "other") + " latest" + Data(), 1, "no backup of"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    EXPECT_NE(RunCli("backups list " + Quoted(temp / "other") + Data()).output.find("No backups of"),
              std::string::npos);

    // When the replaced pair cannot be backed up (a .DAT far too large to be a
    // level's), only --force restores.
    std::vector<std::uint8_t> huge(16 * 1024 * 1024 + 1, 7);
    WriteBytes(temp / "levl2001.DAT", huge);
    const std::string restore = "backups restore " + level + " " + time + Data();
    const CliRun refused = RunCli(restore);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("levl2001.DAT"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    // A refused restore must leave even this oversized file as it was.
    EXPECT_EQ(ReadBytes(temp / "levl2001.DAT"), huge);
    const CliRun forced = RunCli(restore + " --force");
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(ReadBytes(temp / "levl2001.DAT").size(), 192137U);
    // Still one backup, where an ordinary restore would give two: --force went ahead without
    // storing the oversized pair.
    EXPECT_EQ(Listed().size(), 1U);
}

TEST_F(BackupCommandsTest, ADamagedBackupIsMarkedInTheListAndNotRestored)
{
    ASSERT_TRUE(backup::BackUpLevel(Level(), temp / "data", 10).ok);
    ASSERT_EQ(RunCli("sample " + Quoted(temp / "levl2001") + " --seed 4 --force").exitCode, 0);
    const std::vector<std::uint8_t> pair = Pair();
    const std::string time = Listed().at(0);
    // A path without its ending. The endings are appended as text because the / operator would add
    // a folder level instead.
    const fs::path kept = temp / "data" / "backups" / "levl2001" / time;
    const std::vector<std::uint8_t> dat = ReadBytes(kept.string() + ".DAT");
    const std::vector<std::uint8_t> hdr = ReadBytes(kept.string() + ".HDR");
    const auto list = [&](const std::string& options) {
        return RunCli("backups list " + Quoted(Level()) + Data() + options);
    };
    EXPECT_EQ(list("").output.find("damaged"), std::string::npos);
    // On a non-const json, a missing key reads as null, so this accepts both a null entry and an
    // absent one.
    EXPECT_TRUE(nlohmann::json::parse(list(" --json").output)["backups"][0]["damaged"].is_null());

    const struct {
        const char* extension;
        std::size_t size;
        std::string shown; // the sizes as the list shows them
        std::string damage;
    } cases[] = {
        {".DAT", 1000, ".DAT 1000  .HDR " + std::to_string(hdr.size()),
         time + ".DAT is 1000 bytes; a level holds 192137 bytes"},
        {".HDR", 0, ".DAT 192137  .HDR 0", time + ".HDR is 0 bytes; a level's header holds at least 96 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Both files are made whole again first; otherwise the second case would still have the
        // 1000-byte .DAT of the first.
        WriteBytes(kept.string() + ".DAT", dat);
        WriteBytes(kept.string() + ".HDR", hdr);
        // Shrinking to 0 keeps an empty file in place, so the backup is still listed, now with
        // size 0.
        fs::resize_file(kept.string() + c.extension, c.size);

        const CliRun text = list("");
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_NE(text.output.find(time + "  " + c.shown + "  damaged: " + c.damage + "\n"), std::string::npos)
            << text.output;
        EXPECT_EQ(nlohmann::json::parse(list(" --json").output)["backups"][0]["damaged"], c.damage);

        // The only backup is the damaged one, so "latest" resolves to it and the message must give
        // its time. Here --force does not help: it overrides a failed backup of the current pair,
        // not damage in the one to restore.
        for (const std::string& name : {time, std::string("latest")}) {
            const CliRun restore = RunCli("backups restore " + Quoted(Level()) + " " + name + Data() + " --force");
            EXPECT_EQ(restore.exitCode, 1) << restore.output;
            EXPECT_NE(restore.output.find("The backup " + time + " of " + Level() + " is damaged (" + c.damage + ")"),
                      std::string::npos)
                << restore.output;
            EXPECT_EQ(Pair(), pair);
            // A count of 2 would mean the current pair was stored before the damage was noticed.
            EXPECT_EQ(Listed().size(), 1U) << "the pair was backed up for a restore that did not happen";
        }
    }
}

} // namespace
} // namespace tervale::test
