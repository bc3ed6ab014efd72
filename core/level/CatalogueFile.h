#pragma once

#include <filesystem>

#include "level/CatalogueProgress.h"
#include "level/ObjectCatalogue.h"
#include "settings/SettingsFile.h"

namespace tervale::level {

// The object catalogue on disk, "objects.ini", in the settings format:
//   section DESCRIPTION, key 0: a note to the user;
//   section MAIN, key NUMOFOBJECTS: the upper bound (the highest index, not the count);
//   sections OBJECT0, OBJECT1, ...: keys NAME, UNITID1, UNITID2 and UNITPLAYER.
// Numbers are written as a blank and the digits (" 93"), negative ones as "-"
// and the digits; reading takes the leading number of a value, rounded halves
// to even. The user may edit the file by hand.

// Replaces the catalogue with the file's content. A missing key or an empty
// value gives the default (NUMOFOBJECTS 0, NAME "UNKNOWN", the numbers 0), and
// so does every key of a file that cannot be read. A file whose NUMOFOBJECTS is
// outside 0..32767, or whose numbers of an entry are outside 0..255, is damaged:
// the catalogue becomes the built-in one (unsorted) and the reason is returned;
// the file is not touched.
settings::SettingsResult ReadCatalogue(ObjectCatalogue& catalogue, const std::filesystem::path& path,
                                       CatalogueProgress& progress);

// Writes the whole catalogue: DESCRIPTION, MAIN, then the four keys of every
// entry, each set as a single settings write would set it, but in one rewrite of
// the file. Into an existing file the keys are merged as those writes would.
[[nodiscard]] settings::SettingsResult WriteCatalogue(const ObjectCatalogue& catalogue,
                                                      const std::filesystem::path& path, CatalogueProgress& progress);

// The catalogue as the editor starts with it: read from the file and sorted
// when the file exists; otherwise the built-in kinds, sorted and written to the
// file. Returns the reason when the file is damaged or cannot be written; the
// catalogue is usable either way.
settings::SettingsResult LoadOrCreateCatalogue(ObjectCatalogue& catalogue, const std::filesystem::path& path,
                                               CatalogueProgress& progress);

// The note the catalogue file begins with.
inline constexpr char CatalogueDescription[] =
    "You can change this file. If you delete it, tervale will create a new objects.ini!";

} // namespace tervale::level
