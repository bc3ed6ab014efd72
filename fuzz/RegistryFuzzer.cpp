// A Wine prefix's registry file ("system.reg"), where the game's install
// folder is looked up: the input is the file's text.
//
// Properties: parsing never fails, and every key and value name comes out in
// the form lookups use (no upper-case ASCII letter, no "\" at either end of a
// key).

#include "FuzzSupport.h"
#include "registry/RegistryFile.h"

namespace {

bool HasUpperCase(std::string_view text)
{
    return text.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using tervale::fuzz::Require;
    const tervale::registry::RegistryKeys keys =
        tervale::registry::ParseRegistryFile(tervale::fuzz::AsText({data, size}));
    for (const auto& [key, values] : keys) {
        Require(!HasUpperCase(key), "key names are in lower case");
        Require(!key.starts_with('\\') && !key.ends_with('\\'), "key names have no backslash at either end");
        for (const auto& value : values) {
            Require(!HasUpperCase(value.first), "value names are in lower case");
        }
    }
    return 0;
}
