#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "registry/Registry.h"
#include "registry/RegistryFile.h"

namespace tervale::registry {

// Looks up an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
// This process's environment; HOME falls back to the user's home folder from
// the password database.
EnvironmentLookup ProcessEnvironment();

// The user's Wine prefix: the folder named by WINEPREFIX, else ".wine" in the
// home folder; empty when neither is known.
std::filesystem::path FindWinePrefix(const EnvironmentLookup& environment);

// The registry of a Wine prefix, where the game's installer records its folder
// when the game runs under Wine. HKEY_LOCAL_MACHINE is read once from the
// prefix's "system.reg"; a prefix without one is an empty registry.
//
// A key below "Software" is also looked for below "Software\Wow6432Node", where
// a 64-bit prefix keeps what 32-bit programs write (looked at first, as a
// 32-bit program sees it).
class WineRegistry final : public RegistryView {
public:
    explicit WineRegistry(std::filesystem::path prefix);
    static WineRegistry FromEnvironment(const EnvironmentLookup& environment = ProcessEnvironment());

    bool HasKey(RegistryRoot root, const std::string& subkey) const override;
    std::optional<RegistryValue> FindValue(RegistryRoot root, const std::string& subkey,
                                           const std::string& valueName) const override;
    // A Windows path "X:\folder\..." turned into the folder the prefix's drive
    // X stands for ("dosdevices/x:", and "drive_c" for C when that link is
    // missing), matched without regard to case. A final separator is kept.
    std::string HostPath(const std::string& recorded) const override;

    const std::filesystem::path& Prefix() const { return m_prefix; }

private:
    const RegistryValues* FindKey(const std::string& subkey) const;

    std::filesystem::path m_prefix;
    RegistryKeys m_machine;
};

} // namespace tervale::registry
