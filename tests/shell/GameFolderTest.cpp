/*
 * Follows a game's install folder from a Wine registry text file to a host path, then checks how
 * such a folder is validated and stored in the settings file. The tests work on files they create
 * under a temporary folder, so neither a real Wine prefix nor the process environment decides the
 * outcome. FakePrefix must exist before a WineRegistry is opened on it, and paths built from it
 * are compared in canonical form, with links resolved and the spelling used on disk.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TempFolder.h"
#include "registry/WineRegistry.h"
#include "shell/GameFolder.h"

namespace tervale::shell {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text)
{
    test::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The returned lookup holds its own copy of the map, so it outlives the argument. A name missing
// from the map gives nullopt, while a name mapped to "" gives an empty string; the tests use both.
registry::EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> variables)
{
    return [variables](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

// A Wine prefix as an installer leaves it: the registry text file, drive C as
// a folder with a link to it, and the game installed on it.
class FakePrefix {
public:
    // The link target is relative to dosdevices, so it still leads to drive_c after a test renames
    // the whole prefix. The program's name is stored in mixed case so that lookups have to ignore
    // case to find it.
    explicit FakePrefix(const std::string& systemReg)
    {
        fs::create_directories(m_temp / "prefix" / "drive_c" / "Games" / "Quarrow");
        fs::create_directories(m_temp / "prefix" / "dosdevices");
        fs::create_directory_symlink("../drive_c", m_temp / "prefix" / "dosdevices" / "c:");
        test::WriteBytes(m_temp / "prefix" / "drive_c" / "Games" / "Quarrow" / "D3DQuarr.EXE", {0x4D, 0x5A});
        WriteText(m_temp / "prefix" / "system.reg", systemReg);
    }
    fs::path Path() const { return m_temp / "prefix"; }
    fs::path Temp() const { return m_temp.Path(); }
    // Canonical form follows links and throws if the folder is gone. Once a test has replaced the
    // prefix by a link, the result therefore names the real folder behind it.
    fs::path GameFolder() const { return fs::canonical(Path() / "drive_c" / "Games" / "Quarrow"); }

private:
    test::TempFolder m_temp;
};

// The recorded path differs in case from the folder on disk, Games/Quarrow, and ends in a
// backslash. Each backslash is doubled once for the registry file and again for the C++ literal.
const std::string GameKey = "WINE REGISTRY Version 2\n"
                            ";; All keys relative to \\\\Machine\n"
                            "\n"
                            "#arch=win32\n"
                            "\n"
                            "[Software\\\\Quillfen Productions Ltd\\\\Quarrow: The Beginning] 1700000000\n"
                            "#time=1da0b0c0d0e0f00\n"
                            "\"InstallPath\"=\"C:\\\\games\\\\QUARROW\\\\\"\n";

TEST(GameFolderTest, TheRecordedFolderIsFoundThroughThePrefixDrives)
{
    // The prefix is the home folder's ".wine", and WINEPREFIX names it by a link.
    const FakePrefix prefix(GameKey);
    fs::rename(prefix.Path(), prefix.Temp() / ".wine");
    fs::create_directory_symlink(prefix.Temp() / ".wine", prefix.Path());
    // Taken after the rename and the new link, so it contains ".wine" rather than "prefix". The
    // trailing slash answers the trailing backslash of the recorded path.
    const std::string expected = prefix.GameFolder().string() + "/";
    // Each row leaves one way to the prefix: the first has a HOME that leads nowhere, the second
    // an empty WINEPREFIX, which must count as unset so that ".wine" under HOME is used.
    const struct {
        const char* what;
        std::map<std::string, std::string> environment;
    } cases[] = {
        {"WINEPREFIX", {{"WINEPREFIX", prefix.Path().string()}, {"HOME", "/nonexistent"}}},
        {"home folder", {{"WINEPREFIX", ""}, {"HOME", prefix.Temp().string()}}},
    };
    for (const auto& c : cases) {
        const registry::WineRegistry registry = registry::WineRegistry::FromEnvironment(FakeEnvironment(c.environment));
        const RecordedGameFolder folder = LookUpGameFolder(registry);
        EXPECT_TRUE(folder.KeyFound) << c.what;
        EXPECT_EQ(folder.Path, expected) << c.what;
        EXPECT_TRUE(ValidatePath(folder.Path).Found) << c.what;
    }

    // With neither variable set, or with a prefix folder that does not exist, the lookup must
    // report a missing key and an empty path instead of failing.
    const RecordedGameFolder none = LookUpGameFolder(registry::WineRegistry::FromEnvironment(FakeEnvironment({})));
    EXPECT_FALSE(none.KeyFound);
    EXPECT_EQ(none.Path, "");
    EXPECT_FALSE(LookUpGameFolder(registry::WineRegistry(prefix.Temp() / "no-prefix")).KeyFound);
}

TEST(GameFolderTest, KeyExistsAndGetValueKeepTheirContract)
{
    // Covers the value forms the reader has to tell apart. The "Wide" data runs over two lines
    // joined by a backslash and holds 16-bit units, low byte first: 41,00 is A, e9,00 is é, 42,00
    // is B, and the zero unit ends the text before 43,00.
    const std::string reg = "WINE REGISTRY Version 2\n"
                            "[Software\\\\Maker\\\\Product] 1\n"
                            "\"Plain\"=\"C:\\\\Games\\\\\\\"Q\\\"\\\\\"\n"
                            "\"CutAtNul\"=\"abc\\0def\"\n"
                            "\"Count\"=dword:0000002a\n"
                            "\"Negative\"=dword:ffffffff\n"
                            "\"Expand\"=str(2):\"%ProgramFiles%\"\n"
                            "\"Binary\"=hex:01,02\n"
                            "\"Wide\"=hex(1):41,00,e9,00,\\\n"
                            "  42,00,00,00,43,00\n"
                            "\"Escaped\"=\"caf\\x00e9 \\x0041\\t.\"\n"
                            "@=\"default\"\n"
                            "[Software\\\\Wow6432Node\\\\Old Maker\\\\Tool] 1\n"
                            "\"Path\"=\"D:\\\\tool\"\n"
                            "[System\\\\Deep\\\\Only\\\\Leaf] 1\n";
    const FakePrefix prefix(reg);
    const registry::WineRegistry registry(prefix.Path());
    const registry::RegistryRoot hklm = registry::RegistryRoot::LocalMachine;

    // Parents count as existing although only their subkeys have a section, as with "system\deep".
    // A key stored under Wow6432Node is found without naming that part, a trailing backslash is
    // ignored, and a mere prefix of a name such as "prod" does not match.
    const struct {
        const char* key;
        bool exists;
    } keys[] = {
        {"software\\maker\\product", true},  {"SOFTWARE\\MAKER\\PRODUCT\\", true},
        {"software\\maker", true},           {"system\\deep", true},
        {"software\\old maker\\tool", true}, {"software\\maker\\prod", false},
        {"software\\quillfen", false},       {"", false},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(registry::KeyExists(registry, hklm, k.key), k.exists) << k.key;
    }

    // Numbers come back as signed decimal text, so dword 0000002a gives "42" and ffffffff gives
    // "-1". Expandable strings, binary data and missing values all give "". The "wide" text is
    // split into two literals because the B would otherwise be read as another digit of the \xA9
    // escape.
    const struct {
        const char* key;
        const char* value;
        std::string text;
    } values[] = {
        {"software\\maker\\product", "plain", "C:\\Games\\\"Q\"\\"},
        {"software\\maker\\product", "CutAtNul", "abc"},
        {"software\\maker\\product", "count", "42"},
        {"software\\maker\\product", "negative", "-1"},
        {"software\\maker\\product", "expand", ""},
        {"software\\maker\\product", "binary", ""},
        {"software\\maker\\product", "wide",
         "A\xC3\xA9"
         "B"},
        {"software\\maker\\product", "escaped", "caf\xC3\xA9 A\t."},
        {"software\\maker\\product", "", "default"},
        {"software\\maker\\product", "missing", ""},
        {"software\\old maker\\tool", "path", "D:\\tool"},
        {"software\\nothing", "path", ""},
    };
    for (const auto& v : values) {
        EXPECT_EQ(registry::GetValue(registry, hklm, v.key, v.value), v.text) << v.value;
    }
}

TEST(GameFolderTest, RecordedPathsBecomeHostPaths)
{
    const FakePrefix prefix("");
    fs::create_directories(prefix.Temp() / "disc" / "Setup");
    // Drive D leads outside the prefix, so the drive has to be resolved through its link and not
    // by a folder name inside the prefix.
    fs::create_directory_symlink(prefix.Temp() / "disc", prefix.Path() / "dosdevices" / "d:");
    const std::string game = prefix.GameFolder().string();
    const std::string disc = fs::canonical(prefix.Temp() / "disc").string();
    const registry::WineRegistry registry(prefix.Path());
    // Parts that exist take their spelling from disk, and the rest stays as recorded:
    // "d:\setup\New" becomes Setup/New although New does not exist. A trailing separator is kept.
    // Unknown drives, network paths, and paths without a drive and root give "".
    const struct {
        std::string recorded;
        std::string host;
    } cases[] = {
        {"C:\\Games\\Quarrow\\", game + "/"},
        {"c:\\GAMES\\quarrow", game},
        {"C:/Games/Quarrow/", game + "/"},
        {"d:\\setup\\New", disc + "/Setup/New"},
        {"E:\\Games", ""},
        {"\\\\server\\share\\Games", ""},
        {"C:Games", ""},
        {"Games", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry.HostPath(c.recorded), c.host) << c.recorded;
    }

    // Drive C is also found without its link.
    fs::remove(prefix.Path() / "dosdevices" / "c:");
    // Removing the link leaves drive_c itself in place, so the same path must still resolve to the
    // same folder.
    EXPECT_EQ(registry.HostPath("C:\\Games\\Quarrow\\"), game + "/");
}

TEST(GameFolderTest, ValidatePathLooksForTheGameWithoutCase)
{
    const FakePrefix prefix("");
    const std::string game = prefix.GameFolder().string();
    // This creates a directory with the program's own name, so a check for mere existence would
    // wrongly accept the decoy folder.
    fs::create_directories(prefix.Temp() / "decoy" / "d3dquarr.exe");
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {game, true},
        {game + "/", true},
        {prefix.Temp().string(), false},
        {(prefix.Temp() / "decoy").string(), false}, // a folder of that name is not the game
        {(prefix.Temp() / "missing").string(), false},
    };
    for (const auto& c : cases) {
        const PathValidation result = ValidatePath(c.path);
        EXPECT_EQ(result.Found, c.found) << c.path;
        // The message spells the name in lower case even though the file on disk is D3DQuarr.EXE.
        EXPECT_EQ(result.Message, c.found ? "d3dquarr.exe found!" : "d3dquarr.exe not found!") << c.path;
    }
}

TEST(GameFolderTest, OkStoresTheFolderAsTyped)
{
    test::TempFolder temp;
    std::string gamePath = "<not set>";
    for (int time = 0; time < 2; ++time) { // storing the same folder again is no change
        const settings::SettingsResult stored = ConfirmGamePath(gamePath, temp.Path(), "/games/quarrow 3");
        ASSERT_TRUE(stored.ok) << stored.error;
    }
    EXPECT_EQ(gamePath, "/games/quarrow 3");
    // The whole file is compared, so a second PATH line from the repeated store would show. The
    // space in the folder name is kept, no slash is added, and lines end in CR LF.
    const std::vector<std::uint8_t> cfg = test::ReadBytes(temp / "tervale.cfg");
    EXPECT_EQ(std::string(cfg.begin(), cfg.end()), "[SECTION=OPTIONS]\r\nPATH=/games/quarrow 3\r\n[EOS]\r\n");

    // The settings folder does not exist, so storing fails, yet the path in memory still takes the
    // new value. Callers cannot read an unchanged gamePath as the sign of failure.
    const settings::SettingsResult failed = ConfirmGamePath(gamePath, temp / "missing", "/elsewhere");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(gamePath, "/elsewhere");
}

} // namespace
} // namespace tervale::shell
