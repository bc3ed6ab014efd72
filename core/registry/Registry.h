#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tervale::registry {

enum class RegistryRoot { LocalMachine };

// Registry value types by their registry numbers.
inline constexpr std::uint32_t RegistryString = 1;
inline constexpr std::uint32_t RegistryNumber = 4; // 32-bit, little-endian

// A value as the registry holds it.
struct RegistryValue {
    std::uint32_t Type = 0;
    std::string Text;         // a string's characters, any NUL and what follows it included
    std::uint32_t Number = 0; // a 32-bit number's value
};

// What the game folder lookup needs of a platform's registry. Key paths use
// "\" between their parts; keys and value names are matched without regard
// to case.
class RegistryView {
public:
    virtual ~RegistryView() = default;

    virtual bool HasKey(RegistryRoot root, const std::string& subkey) const = 0;
    virtual std::optional<RegistryValue> FindValue(RegistryRoot root, const std::string& subkey,
                                                   const std::string& valueName) const = 0;
    // The folder on this machine that a folder recorded in the registry names,
    // or the empty text when it names none.
    virtual std::string HostPath(const std::string& recorded) const = 0;
};

// True when the key is there.
bool KeyExists(const RegistryView& registry, RegistryRoot root, const std::string& subkey);

// A value as text: a string up to its first NUL, a 32-bit number as a signed
// decimal; the empty text for a missing key or value, or a value of another type.
std::string GetValue(const RegistryView& registry, RegistryRoot root, const std::string& subkey,
                     const std::string& valueName);

} // namespace tervale::registry
