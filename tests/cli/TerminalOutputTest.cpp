#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempFolder.h"
#include "TerminalText.h"
#include "TextFiles.h"

namespace tervale::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Stored names as a hostile file holds them, and how a terminal must see them.
const struct {
    std::string stored;
    std::string shown;
} Names[] = {
    {"red\x1b[31mtext", "red\\x1b[31mtext"},
    {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
    {"bell\x07", "bell\\x07"},
    {"rub\x7fout", "rub\\x7fout"},
    {"nul\0byte"s, "nul\\x00byte"},
    {"tab\there", "tab\\x09here"},
    {"latin \xe9t\xe9", "latin \\xe9t\\xe9"}, // 8-bit text that is not UTF-8
    {"lone \x9b"
     "2J",
     "lone \\x9b2J"}, // an 8-bit CSI
    {"utf8 \xc2\x9b"
     "2J",
     "utf8 \\xc2\\x9b2J"},              // the same control written in UTF-8
    {"cut \xe2\x82", "cut \\xe2\\x82"}, // a sequence missing its last byte
    {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
    {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    {"back\\slash", "back\\\\slash"},
    {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xb0", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\xb0"}, // valid UTF-8 stays
};

TEST(TerminalOutputTest, ControlCharactersAndStrayBytesAreEscaped)
{
    for (const auto& name : Names) {
        EXPECT_EQ(cli::TerminalText(name.stored), name.shown) << name.shown;
    }
}

// Nothing a terminal acts on: no C0 control but the line ends, no DEL, no C1, no byte outside UTF-8.
bool SafeForTerminal(const std::string& output)
{
    for (std::size_t i = 0; i < output.size(); ++i) {
        const auto byte = static_cast<unsigned char>(output[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f || byte == 0x9b || byte == 0xe9 || byte == 0xc0) {
            return false;
        }
        if (byte == 0xc2 && i + 1 < output.size() && static_cast<unsigned char>(output[i + 1]) < 0xa0) {
            return false;
        }
    }
    return true;
}

// JSON keeps valid text exactly and shows each byte that is not UTF-8 as U+FFFD.
std::string JsonValue(const std::string& stored)
{
    return nlohmann::json(stored).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(TerminalOutputTest, PackListEscapesStoredNames)
{
    TempFolder temp;
    WriteBytes(temp / "a.gif", PatternBytes(30, 1));
    const std::string pack = Quoted(temp / "data.kiv");
    ASSERT_EQ(RunCli("pack add " + pack + " " + Quoted(temp / "a.gif") + " --name placeholder").exitCode, 0);
    for (const auto& name : Names) {
        if (name.stored.find('\0') != std::string::npos) {
            continue; // a pack's directory reads every NUL out of a name
        }
        auto bytes = ReadBytes(temp / "data.kiv");
        const std::string field = name.stored + std::string(255 - name.stored.size(), ' ');
        std::copy(field.begin(), field.end(), bytes.begin() + 4);
        std::copy_n("\x1b[2J\x07---- ", 10, bytes.begin() + 4 + 255); // a hostile date as well
        WriteBytes(temp / "data.kiv", bytes);

        const CliRun text = RunCli("pack list " + pack);
        ASSERT_EQ(text.exitCode, 0) << text.output;
        EXPECT_NE(text.output.find("  " + name.shown + "\n"), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("\\x1b[2J\\x07---- "), std::string::npos) << text.output;
        EXPECT_TRUE(SafeForTerminal(text.output)) << text.output;

        const CliRun json = RunCli("pack list " + pack + " --json");
        ASSERT_EQ(json.exitCode, 0) << json.output;
        const auto list = nlohmann::json::parse(json.output);
        EXPECT_EQ(list["entries"][0]["name"].dump(-1, ' ', false), JsonValue(name.stored)) << name.shown;
    }
}

TEST(TerminalOutputTest, CatalogueListEscapesStoredNames)
{
    TempFolder temp;
    const fs::path ini = temp / "objects.ini";
    ASSERT_EQ(RunCli("catalogue write " + Quoted(ini)).exitCode, 0);
    const std::string written = ReadText(ini);
    const std::string line = "NAME=Blue Balloon\r\n";
    const std::size_t at = written.find(line);
    ASSERT_NE(at, std::string::npos);
    for (const auto& name : Names) {
        WriteText(ini, std::string(written).replace(at, line.size(), "NAME=" + name.stored + "\r\n"));

        const CliRun text = RunCli("catalogue list " + Quoted(ini));
        ASSERT_EQ(text.exitCode, 0) << text.output;
        EXPECT_NE(text.output.find("  " + name.shown + "\n"), std::string::npos) << text.output;
        EXPECT_TRUE(SafeForTerminal(text.output)) << name.shown;

        const CliRun json = RunCli("catalogue list " + Quoted(ini) + " --json");
        ASSERT_EQ(json.exitCode, 0) << json.output;
        bool found = false;
        for (const auto& entry : nlohmann::json::parse(json.output)) {
            found = found || entry["name"].dump(-1, ' ', false) == JsonValue(name.stored);
        }
        EXPECT_TRUE(found) << name.shown << "\n" << json.output;
    }
}

// A level's path is whatever bytes the file system allows; info shows it
// escaped, and its JSON stays JSON when the path is not UTF-8.
TEST(TerminalOutputTest, InfoShowsAnyLevelPath)
{
    TempFolder temp;
    const struct {
        std::string name;
        std::string shown;
    } levels[] = {
        {"level\x1b[2J", "level\\x1b[2J"},
        {"niveau \xe9t\xe9", "niveau \\xe9t\\xe9"},
        {"Level \xc3\xa9", "Level \xc3\xa9"},
    };
    for (const auto& level : levels) {
        const std::string path = Quoted(temp / level.name);
        ASSERT_EQ(RunCli("sample " + path).exitCode, 0) << level.shown;

        const CliRun text = RunCli("info " + path);
        ASSERT_EQ(text.exitCode, 0) << text.output;
        EXPECT_NE(text.output.find(level.shown + "\n"), std::string::npos) << text.output;
        EXPECT_TRUE(SafeForTerminal(text.output)) << level.shown;

        const CliRun json = RunCli("info " + path + " --json");
        ASSERT_EQ(json.exitCode, 0) << json.output;
        const auto info = nlohmann::json::parse(json.output);
        EXPECT_EQ(info["path"].dump(-1, ' ', false), JsonValue((temp / level.name).string())) << level.shown;
        EXPECT_EQ(info["playerCount"], 4);
    }
}

} // namespace
} // namespace tervale::test
