/*
 * Answers registry lookups from the text file in a Wine prefix and maps recorded Windows paths to
 * host folders. The prefix comes from an environment lookup the caller can replace; the
 * constructor parses the file once, so later changes on disk go unseen. Key and value lookups
 * share Candidates, which folds the key to the parser's form and puts the 32-bit location first.
 * Path mapping uses the prefix alone and asks the file system at the time of the call.
 */
#include "registry/WineRegistry.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "files/FileSystem.h"
#include "files/TextFile.h"

namespace tervale::registry {
namespace fs = std::filesystem;

namespace {

// Both prefixes are in lower case to match folded names, and their final backslash makes them
// match whole path parts only.
constexpr std::string_view SoftwareKey = "software\\";
constexpr std::string_view Wow64Key = "software\\wow6432node\\";

// The keys to look at for a subkey, in order.
std::vector<std::string> Candidates(const std::string& subkey)
{
    const std::string name = RegistryKeyName(subkey);
    if (name.starts_with(SoftwareKey) && !name.starts_with(Wow64Key)) {
        // "Software\Maker" gives "software\wow6432node\maker", then "software\maker".
        return {std::string(Wow64Key) + name.substr(SoftwareKey.size()), name};
    }
    return {name};
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

EnvironmentLookup ProcessEnvironment()
{
    return [](const std::string& name) -> std::optional<std::string> {
        // A variable set to nothing comes back as empty text, not as missing, so it does not start
        // the HOME fallback.
        if (const char* value = std::getenv(name.c_str())) {
            return std::string(value);
        }
        if (name == "HOME") {
            if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
                return std::string(user->pw_dir);
            }
        }
        return std::nullopt;
    };
}

fs::path FindWinePrefix(const EnvironmentLookup& environment)
{
    // An empty variable counts as unset, here and for HOME.
    if (const auto prefix = environment("WINEPREFIX"); prefix && !prefix->empty()) {
        return *prefix;
    }
    if (const auto home = environment("HOME"); home && !home->empty()) {
        return fs::path(*home) / ".wine";
    }
    return {};
}

WineRegistry::WineRegistry(fs::path prefix) : m_prefix(std::move(prefix))
{
    // With an empty prefix the path below would be a bare file name, read from the working
    // directory.
    if (m_prefix.empty()) {
        return;
    }
    const files::TextFileRead file = files::ReadTextFile(m_prefix / "system.reg");
    if (file.ok) {
        m_machine = ParseRegistryFile(file.text);
    }
}

WineRegistry WineRegistry::FromEnvironment(const EnvironmentLookup& environment)
{
    return WineRegistry(FindWinePrefix(environment));
}

// Expects a folded name. The pointer leads into m_machine and lasts no longer than this object.
const RegistryValues* WineRegistry::FindKey(const std::string& subkey) const
{
    const auto found = m_machine.find(subkey);
    return found == m_machine.end() ? nullptr : &found->second;
}

bool WineRegistry::HasKey(RegistryRoot /*root*/, const std::string& subkey) const
{
    for (const std::string& name : Candidates(subkey)) {
        if (FindKey(name) != nullptr) {
            return true;
        }
        // A key that only holds other keys has no line of its own in the file.
        const std::string below = name + "\\";
        // Keys are sorted, so those starting with this text stand together from here on, and
        // testing the first is enough.
        const auto after = m_machine.lower_bound(below);
        if (!name.empty() && after != m_machine.end() && after->first.starts_with(below)) {
            return true;
        }
    }
    return false;
}

std::optional<RegistryValue> WineRegistry::FindValue(RegistryRoot /*root*/, const std::string& subkey,
                                                     const std::string& valueName) const
{
    const std::string wanted = RegistryValueName(valueName);
    for (const std::string& name : Candidates(subkey)) {
        if (const RegistryValues* values = FindKey(name)) {
            // A key that exists but lacks the value does not end the search; the next candidate
            // may have it.
            if (const auto value = values->find(wanted); value != values->end()) {
                return value->second;
            }
        }
    }
    return std::nullopt;
}

std::string WineRegistry::HostPath(const std::string& recorded) const
{
    const std::size_t start = recorded.find_first_not_of(' ');
    const std::string path = start == std::string::npos ? std::string() : recorded.substr(start);
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    // "C:" alone or before a separator passes; "C:Games", a path relative to the drive's current
    // folder, does not.
    if (m_prefix.empty() || !hasDrive || (path.size() > 2 && !IsSeparator(path[2]))) {
        return {};
    }
    // Setting this bit turns "C" (0x43) into "c" (0x63); it holds for letters alone, which
    // hasDrive has made sure of.
    const char letter = static_cast<char>(path[0] | 0x20);
    std::error_code error;
    fs::path drive = m_prefix / "dosdevices" / (std::string(1, letter) + ":");
    if (!fs::exists(drive, error)) {
        drive = m_prefix / "drive_c";
        if (letter != 'c' || !fs::is_directory(drive, error)) {
            return {};
        }
    }
    // Follows the drive's link to the real folder; if that fails, the path through the link is
    // used.
    const fs::path base = fs::canonical(drive, error);
    fs::path host = error ? drive : base;
    std::size_t from = 2;
    while (from < path.size()) {
        // Without the min, npos + 1 would wrap to 0 and the loop would start over.
        const std::size_t to = std::min(path.find_first_of("\\/", from), path.size());
        // Doubled separators and those at either end leave empty parts, which are skipped.
        if (to > from) {
            host /= path.substr(from, to - from);
        }
        from = to + 1;
    }
    std::string result = files::ResolvePathNoCase(host).string();
    if (IsSeparator(path.back()) && !result.ends_with('/')) {
        result.push_back('/');
    }
    return result;
}

} // namespace tervale::registry
