/*
 * Puts questions to a RegistryView and flattens its typed answer to plain text, so a caller needs
 * no switch on the value's type.
 */
#include "registry/Registry.h"

namespace tervale::registry {

bool KeyExists(const RegistryView& registry, RegistryRoot root, const std::string& subkey)
{
    return registry.HasKey(root, subkey);
}

std::string GetValue(const RegistryView& registry, RegistryRoot root, const std::string& subkey,
                     const std::string& valueName)
{
    const std::optional<RegistryValue> value = registry.FindValue(root, subkey, valueName);
    if (!value) {
        return {};
    }
    switch (value->Type) {
    case RegistryString: return value->Text.substr(0, value->Text.find('\0'));
    // Through the cast, 0xFFFFFFFF comes out as "-1", not "4294967295".
    case RegistryNumber: return std::to_string(static_cast<std::int32_t>(value->Number));
    default: return {};
    }
}

} // namespace tervale::registry
