// Several processes on one level pair at once: loads wait for a running save
// instead of failing, two writers both succeed one after the other, and a
// restore beside a sculpt leaves the whole result of one of them, never a mix.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "LevelBytes.h"
#include "TempFolder.h"
#include "level/DatFormat.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs the command lines at once and gives each one's exit status.
std::vector<int> RunTogether(const std::vector<std::string>& commands, const TempFolder& temp)
{
    std::string script;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const fs::path status = temp / ("status-" + std::to_string(i));
        script += "( " + commands[i] + " >/dev/null 2>&1; echo $? > " + Quoted(status) + " ) & ";
    }
    script += "wait";
    RunCommandAsIs(script);
    std::vector<int> statuses;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Bytes text = ReadBytes(temp / ("status-" + std::to_string(i)));
        statuses.push_back(text.empty() ? -1 : std::stoi(std::string(text.begin(), text.end())));
    }
    return statuses;
}

std::string Cli(const std::string& arguments)
{
    return std::string(TERVALE_CLI) + " " + arguments;
}

TEST(ConcurrentPairTest, LoadsBesideSavesAllSucceed)
{
    TempFolder temp;
    const fs::path level = temp / "levl";
    WriteBytes(temp / "levl.DAT", SampleDat());
    WriteBytes(temp / "levl.HDR", SampleHdr());
    const fs::path stop = temp / "stop";
    const fs::path failures = temp / "failures";
    const fs::path loads = temp / "loads";
    // Loads in a loop until the saves are done; each failed load leaves a line.
    const std::string loop = "while [ ! -e " + Quoted(stop) + " ]; do " + Cli("info " + Quoted(level)) +
                             " >/dev/null 2>&1 && echo ok >> " + Quoted(loads) + " || echo failed >> " +
                             Quoted(failures) + "; done";
    const std::string saves =
        "for i in $(seq 1 30); do " + Cli("sculpt " + Quoted(level) + " --at $i,$i --tool raise --shape round") +
        " >/dev/null 2>&1 || echo sculpt >> " + Quoted(failures) + "; done; touch " + Quoted(stop);
    RunCommandAsIs("( " + loop + " ) & " + saves + "; wait");
    const Bytes failed = fs::exists(failures) ? ReadBytes(failures) : Bytes();
    EXPECT_TRUE(failed.empty()) << std::string(failed.begin(), failed.end());
    EXPECT_TRUE(fs::exists(loads)) << "no load ran beside the saves";
}

TEST(ConcurrentPairTest, TwoWritersBothSucceedOneAfterTheOther)
{
    TempFolder temp;
    for (const char* name : {"levl", "reference"}) {
        WriteBytes(temp / (std::string(name) + ".DAT"), SampleDat());
        WriteBytes(temp / (std::string(name) + ".HDR"), SampleHdr());
    }
    const auto sculpt = [&](const char* name, const char* at) {
        return Cli("sculpt " + Quoted(temp / name) + " --at " + at + " --tool raise --shape round --strength 50");
    };
    constexpr int Rounds = 15;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<int> statuses = RunTogether({sculpt("levl", "20,20"), sculpt("levl", "90,90")}, temp);
        ASSERT_EQ(statuses, (std::vector<int>{0, 0}));
    }
    // Neither write was lost: the level is what the same saves make one by one.
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_EQ(RunCommand(sculpt("reference", "20,20")).exitCode, 0);
        ASSERT_EQ(RunCommand(sculpt("reference", "90,90")).exitCode, 0);
    }
    EXPECT_EQ(ReadBytes(temp / "levl.DAT"), ReadBytes(temp / "reference.DAT"));
    EXPECT_EQ(ReadBytes(temp / "levl.HDR"), ReadBytes(temp / "reference.HDR"));
}

TEST(ConcurrentPairTest, RestoreBesideSculptLeavesOneWholeResult)
{
    TempFolder temp;
    const fs::path data = temp / "data";
    fs::create_directories(data / "backups" / "levl");
    const std::string settings = "[SECTION=OPTIONS]\r\nBACKUPS=0\r\n[EOS]\r\n";
    WriteBytes(data / "tervale.cfg", Bytes(settings.begin(), settings.end()));
    // The backup differs from the level in its heights, in the header's
    // owned bytes and in the header's other bytes.
    Bytes backupDat = SampleDat();
    PutHeight(backupDat, 64, 64, 700);
    Bytes backupHdr = SampleHdr(130);
    backupHdr[10] = 0x77;
    backupHdr[89] = 3;
    WriteBytes(data / "backups" / "levl" / "20260101-120000.DAT", backupDat);
    WriteBytes(data / "backups" / "levl" / "20260101-120000.HDR", backupHdr);

    const std::string restore = Cli("backups restore " + Quoted(temp / "levl") + " latest --data " + Quoted(data));
    const std::string sculpt = Cli("sculpt " + Quoted(temp / "levl") + " --at 30,30 --tool raise --shape round");
    const auto reset = [&] {
        WriteBytes(temp / "levl.DAT", SampleDat());
        WriteBytes(temp / "levl.HDR", SampleHdr());
    };
    // The two results there can be: the sculpt came first (the restore then
    // put the backup back whole), or the restore did (the sculpt then changed
    // the restored level).
    reset();
    ASSERT_EQ(RunCommand(restore).exitCode, 0);
    ASSERT_EQ(RunCommand(sculpt).exitCode, 0);
    const Bytes sculptedDat = ReadBytes(temp / "levl.DAT");
    const Bytes sculptedHdr = ReadBytes(temp / "levl.HDR");

    int restoredLast = 0;
    int sculptedLast = 0;
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        reset();
        ASSERT_EQ(RunTogether({restore, sculpt}, temp), (std::vector<int>{0, 0}));
        const Bytes dat = ReadBytes(temp / "levl.DAT");
        const Bytes hdr = ReadBytes(temp / "levl.HDR");
        if (dat == backupDat && hdr == backupHdr) {
            ++restoredLast;
        } else if (dat == sculptedDat && hdr == sculptedHdr) {
            ++sculptedLast;
        } else {
            ADD_FAILURE() << "the pair is a mix of the two commands' results";
            break;
        }
    }
    std::cout << "[ together ] restore last " << restoredLast << ", sculpt last " << sculptedLast << '\n';
}

} // namespace
} // namespace tervale::test
