#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "backup/LevelBackups.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // A command that read a level leaves the pair's lock file beside it.
        if (entry.path().extension() != ".lock") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A PNG's width and height, from its header.
std::pair<int, int> PngSize(const fs::path& file)
{
    const std::vector<std::uint8_t> png = ReadBytes(file);
    const auto word = [&png](std::size_t at) {
        return png.size() < at + 4 ? -1 : png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    return {word(16), word(20)};
}

class ArgumentChecksTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunCli("sample " + Level() + " --seed 3").exitCode, 0); }
    std::string Level() const { return Quoted(temp / "Sample"); }
    TempFolder temp;
};

// Every numeric option of every command: a value that is not a number of the
// kind meant, or is out of its range, is a usage error naming the option,
// before any work, so the level keeps every byte and no file is made.
TEST_F(ArgumentChecksTest, MalformedNumbersAreUsageErrorsThatChangeNothing)
{
    const std::vector<std::uint8_t> dat = ReadBytes(temp / "Sample.DAT");
    const std::vector<std::uint8_t> hdr = ReadBytes(temp / "Sample.HDR");
    const std::string level = Level();
    const std::string png = " -o " + Quoted(temp / "out.png");
    const std::string generate = "generate " + level + " --seed 1";
    const std::string fresh = "generate " + Quoted(temp / "Fresh") + " --seed 1";
    const std::string shaded = "preview " + level + png + " --shaded";
    const std::string sculpt = "sculpt " + level + " --at 10,10";
    const struct {
        std::string arguments;
        std::string option;
    } cases[] = {
        // The generator's counts: whole numbers, 0..1000 islands and low-lands
        // and 0..10000 forests and wild-men groups.
        {generate + " --islands abc", "--islands"},
        {generate + " --islands 1.5", "--islands"},
        {generate + " --islands -1", "--islands"},
        {generate + " --islands 2147483648", "--islands"},
        {generate + " --islands 1001", "--islands"},
        {generate + " --lands 1001", "--lands"},
        {generate + " --forests 10001", "--forests"},
        {generate + " --islands 1e3", "--islands"},
        {generate + " --islands 0x10", "--islands"},
        {generate + " --islands +5", "--islands"},
        {generate + " --islands ' 5'", "--islands"},
        {generate + " --islands ''", "--islands"},
        {generate + " --lands 5x", "--lands"},
        {generate + " --forests 2.0", "--forests"},
        {generate + " --wildmen x", "--wildmen"},
        {fresh + " --wildmen 99999999999999999999", "--wildmen"},
        // Passes may have a fraction, as in the window, but are finite and 0..10000.
        {generate + " --filters nan", "--filters"},
        {generate + " --filters inf", "--filters"},
        {generate + " --filters -1", "--filters"},
        {generate + " --filters 10000.5", "--filters"},
        {generate + " --filters 1e400", "--filters"},
        {fresh + " --filters 5abc", "--filters"},
        {generate + " --seed 1.5", "--seed"},
        {"filter " + level + " smooth --seed +3", "--seed"},
        {"render " + level + png + " --seed 1e3", "--seed"},
        {"sample " + Quoted(temp / "Other") + " --seed -0", "--seed"},
        // The camera: finite degrees and factors in their ranges.
        {shaded + " --pitch nan", "--pitch"},
        {shaded + " --pitch 95", "--pitch"},
        {shaded + " --pitch 45deg", "--pitch"},
        {shaded + " --yaw -inf", "--yaw"},
        {shaded + " --yaw nan", "--yaw"},
        {shaded + " --yaw 3600.5", "--yaw"},
        {shaded + " --exaggerate nan", "--exaggerate"},
        {shaded + " --exaggerate 0.09", "--exaggerate"},
        {shaded + " --exaggerate 1e39", "--exaggerate"},
        {"preview " + level + png + " --width 0", "--width"},
        {"preview " + level + png + " --width 1.5", "--width"},
        {"preview " + level + png + " --height 8193", "--height"},
        {"preview " + level + png + " --height 0x100", "--height"},
        // Heightmaps.
        {"heightmap export " + level + png + " --bits 8.0", "--bits"},
        {"heightmap export " + level + png + " --bits 0x10", "--bits"},
        {"heightmap import " + level + " " + Quoted(temp / "Sample.DAT") + " --max-height 1025", "--max-height"},
        {"heightmap import " + level + " " + Quoted(temp / "Sample.DAT") + " --max-height nan", "--max-height"},
        // The brush.
        {sculpt + " --radius 1.5", "--radius"},
        {sculpt + " --radius 33", "--radius"},
        {sculpt + " --size 2x2", "--size"},
        {sculpt + " --strength 50%", "--strength"},
        {sculpt + " --height -1", "--height"},
        {sculpt + " --height nan", "--height"},
        {sculpt + " --seed -1", "--seed"},
        {sculpt + " --seed 4294967296", "--seed"},
        {"sculpt " + level + " --at 1.5,2", "--at"},
        {"sculpt " + level + " --at +5,5", "--at"},
        {"sculpt " + level + " --at ' 5,5'", "--at"},
        {"sculpt " + level + " --at 5,5,", "--at"},
        // Objects: boxes in whole cells, moves in whole or half cells.
        {"objects " + level + " list --box 1,1,5,5.5", "--box"},
        {"objects " + level + " list --box 1,1,5,0x10", "--box"},
        {"objects " + level + " move --by 0.25,0", "--by"},
        {"objects " + level + " move --by nan,0", "--by"},
        {"objects " + level + " move --by 128,0", "--by"},
        {"objects " + level + " copy --by 1,1,", "--by"},
        {"objects " + level + " copy --by 1", "--by"},
    };
    for (const auto& c : cases) {
        const CliStreams run = RunCliApart(c.arguments, temp / "errors.txt");
        EXPECT_EQ(run.exitCode, 2) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output, "") << c.arguments;
        EXPECT_NE(run.errors.find("\ntervale-cli: " + c.option), std::string::npos)
            << c.arguments << ": " << run.errors;
    }
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
    EXPECT_EQ(ReadBytes(temp / "Sample.HDR"), hdr);
    EXPECT_EQ(FolderNames(temp.Path()), (std::vector<std::string>{"Sample.DAT", "Sample.HDR", "errors.txt"}));
}

// Numbers are decimal whatever they begin with: CLI11 alone reads a leading 0
// as octal. The bounds themselves are allowed.
TEST_F(ArgumentChecksTest, NumbersAreReadAsDecimalAndTheirBoundsAreAllowed)
{
    const std::string counts = " --islands 0 --lands 10 --filters 0.5 --forests 1 --wildmen 0";
    ASSERT_EQ(RunCli("generate " + Quoted(temp / "ten") + " --seed 10" + counts).exitCode, 0);
    const CliRun leading = RunCli("generate " + Quoted(temp / "zero") + " --seed 010" + counts);
    ASSERT_EQ(leading.exitCode, 0) << leading.output;
    EXPECT_EQ(ReadBytes(temp / "zero.DAT"), ReadBytes(temp / "ten.DAT"));

    const CliRun sized =
        RunCli("preview " + Level() + " -o " + Quoted(temp / "small.png") + " --width 010 --height 0012");
    ASSERT_EQ(sized.exitCode, 0) << sized.output;
    EXPECT_EQ(PngSize(temp / "small.png"), std::make_pair(10, 12));

    const CliRun bounds = RunCli("preview " + Level() + " -o " + Quoted(temp / "b.png") +
                                 " --shaded --width 8 --height 8 --pitch 90 --yaw -3600 --exaggerate 0.1");
    EXPECT_EQ(bounds.exitCode, 0) << bounds.output;
}

// A LEVEL given as its .DAT or .HDR, as shell completion offers it, in any
// case, is the level: every command finds the pair and writes no file with a
// doubled ending.
TEST_F(ArgumentChecksTest, LevelNamesMayEndInDatOrHdr)
{
    const std::string plain = RunCli("info " + Level()).output;
    ASSERT_NE(plain.find("Objects:"), std::string::npos) << plain;
    for (const std::string name : {"Sample.DAT", "Sample.HDR", "Sample.dat", "Sample.Hdr"}) {
        const CliRun run = RunCli("info " + Quoted(temp / name));
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.output;
        EXPECT_EQ(run.output, plain) << name;
    }
    const std::vector<std::uint8_t> dat = ReadBytes(temp / "Sample.DAT");
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"resave " + Quoted(temp / "Sample.DAT"), ""},
        {"balance " + Quoted(temp / "Sample.hdr"), ""},
        {"objects " + Quoted(temp / "Sample.DAT") + " list", "objects"},
        {"render " + Quoted(temp / "Sample.HDR") + " -o " + Quoted(temp / "map.png"),
         "Wrote the map of " + (temp / "Sample").string()},
        {"sample " + Quoted(temp / "New.dat"), "Wrote the sample level " + (temp / "New").string() + "\n"},
        {"backups list " + Quoted(temp / "Sample.DAT") + " --data " + Quoted(temp / "data"),
         (temp / "data" / "backups" / "Sample").string()},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    }
    EXPECT_EQ(ReadBytes(temp / "Sample.DAT"), dat);
    EXPECT_EQ(FolderNames(temp.Path()),
              (std::vector<std::string>{"New.DAT", "New.HDR", "Sample.DAT", "Sample.HDR", "map.png"}));
}

// A command name with a slip in it is still a usage error, and the message
// names the command meant; a word like none of them gets no guess.
TEST_F(ArgumentChecksTest, MistypedCommandsGetTheClosestName)
{
    const struct {
        std::string arguments;
        std::string usage;
        std::string meant; // empty: no suggestion
    } cases[] = {
        {"symetrize " + Level() + " quad", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "symmetrize"},
        {"infp " + Level(), "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "info"},
        {"Info " + Level() + " --json", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "info"},
        {"heigthmap export " + Level(), "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "heightmap"},
        {"heightmap exprot " + Level(), "Usage: tervale-cli heightmap", "export"},
        {"backups lsit " + Level(), "Usage: tervale-cli backups", "list"},
        {"pak list x.kiv", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", "pack"},
        {"xyzzy", "Usage: tervale-cli [OPTIONS] SUBCOMMAND", ""},
        {"fly " + Level(), "Usage: tervale-cli [OPTIONS] SUBCOMMAND", ""},
        {"heightmap draw " + Level(), "Usage: tervale-cli heightmap", ""},
    };
    for (const auto& c : cases) {
        const CliStreams run = RunCliApart(c.arguments, temp / "errors.txt");
        EXPECT_EQ(run.exitCode, 2) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind(c.usage, 0), 0U) << c.arguments << ": " << run.errors;
        if (c.meant.empty()) {
            EXPECT_EQ(run.errors.find("did you mean"), std::string::npos) << c.arguments << ": " << run.errors;
        } else {
            EXPECT_NE(run.errors.find("unknown subcommand"), std::string::npos) << c.arguments << ": " << run.errors;
            EXPECT_NE(run.errors.find("did you mean `" + c.meant + "`?"), std::string::npos)
                << c.arguments << ": " << run.errors;
        }
    }
}

TEST(ClosestNameTest, SlipsAreCountedAsATypistMakesThem)
{
    const struct {
        std::string from;
        std::string to;
        std::size_t slips;
    } distances[] = {
        {"", "abc", 3},           {"info", "info", 0}, {"infp", "info", 1},
        {"inf", "info", 1},       {"ifno", "info", 1}, {"symetrize", "symmetrize", 1},
        {"kitten", "sitting", 3}, {"abc", "", 3},
    };
    for (const auto& c : distances) {
        EXPECT_EQ(cli::EditDistance(c.from, c.to), c.slips) << c.from << " -> " << c.to;
    }
    const std::vector<std::string> names{"render", "resave", "sample", "info"};
    EXPECT_EQ(cli::ClosestName("resve", names), "resave");
    EXPECT_EQ(cli::ClosestName("rendr", names), "render");
    EXPECT_EQ(cli::ClosestName("sampel", names), "sample");
    EXPECT_EQ(cli::ClosestName("ino", names), "info");
    EXPECT_EQ(cli::ClosestName("in", names), "");
    EXPECT_EQ(cli::ClosestName("resample", names), "sample"); // two slips
    EXPECT_EQ(cli::ClosestName("reave", names), "resave");    // one slip from resave, two from render
    EXPECT_EQ(cli::ClosestName("preview", names), "");
}

// Without --data, backups list looks where the editor keeps its data: the
// folder of the tervale executable beside the tool (an installed copy), or in
// the build's app folder beside the tool's cli folder, when it can be written.
// It says which folder it looked in, whether or not it found backups there.
TEST_F(ArgumentChecksTest, BackupsListLooksInTheEditorsDataFolderAndSaysWhich)
{
    const struct {
        fs::path tool;   // where tervale-cli is
        fs::path editor; // where the tervale executable is
    } layouts[] = {
        {temp / "installed" / "bin", temp / "installed" / "bin"},
        {temp / "build" / "cli", temp / "build" / "app"},
    };
    for (const auto& layout : layouts) {
        fs::create_directories(layout.tool);
        fs::create_directories(layout.editor);
        fs::copy_file(TERVALE_CLI, layout.tool / "tervale-cli");
        WriteBytes(layout.editor / "tervale", {});
        ASSERT_TRUE(backup::BackUpLevel((temp / "Sample").string(), layout.editor, 10).ok);
        const std::string tool = Quoted(layout.tool / "tervale-cli");

        const CliRun found = RunCommand(tool + " backups list " + Level());
        EXPECT_EQ(found.exitCode, 0) << found.output;
        EXPECT_EQ(found.output.rfind("Backups of " + (temp / "Sample").string() + " in " +
                                         (layout.editor / "backups" / "Sample").string() + ", oldest first:\n",
                                     0),
                  0U)
            << found.output;
        const CliRun none = RunCommand(tool + " backups list " + Quoted(temp / "Other"));
        EXPECT_EQ(none.exitCode, 0) << none.output;
        EXPECT_EQ(none.output, "No backups of " + (temp / "Other").string() + " in " +
                                   (layout.editor / "backups" / "Other").string() + "\n");
    }
}

} // namespace
} // namespace tervale::test
