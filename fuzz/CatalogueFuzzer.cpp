// The object catalogue: "objects.ini" made from the input is read as the
// editor reads it at start-up.
//
// Properties: a damaged file is reported and the catalogue is then the
// built-in one, never part of the file; reading never changes the file; a
// catalogue that was read and written out again reads back the same.

#include "FuzzSupport.h"
#include "level/CatalogueFile.h"

namespace {

using namespace tervale;
using fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    const std::filesystem::path file = fuzz::Scratch() / "objects.ini";
    fuzz::WriteAll(file, {data, size});
    level::SilentCatalogueProgress progress;

    level::ObjectCatalogue catalogue;
    catalogue.AddCatalogueEntry("left over from before", 1, 2, 3);
    const settings::SettingsResult read = level::ReadCatalogue(catalogue, file, progress);
    Require(fuzz::ReadAll(file) == fuzz::Bytes(data, data + size), "reading leaves the file as it was");
    if (!read.ok) {
        Require(!read.error.empty(), "a damaged catalogue is reported");
        level::ObjectCatalogue builtIn;
        builtIn.BuildDefaultCatalogue();
        Require(catalogue.Entries() == builtIn.Entries(), "a damaged catalogue gives the built-in one");
        return 0;
    }
    Require(catalogue.CatalogueUpperBound() <= level::ObjectCatalogue::MaxUpperBound, "the catalogue stays bounded");

    const std::filesystem::path copy = fuzz::Scratch() / "copy.ini";
    if (!level::WriteCatalogue(catalogue, copy, progress).ok) {
        return 0; // a name that cannot be stored (it holds a line break) is refused
    }
    level::ObjectCatalogue again;
    Require(level::ReadCatalogue(again, copy, progress).ok, "a written catalogue reads back");
    Require(again.Entries() == catalogue.Entries(), "a written catalogue reads back the same");
    return 0;
}
