/*
 * Moves the object catalogue between memory and its settings file. LoadOrCreateCatalogue is the
 * start-up path: it reads an existing file through ReadCatalogue, or builds the default entries
 * and saves them with WriteCatalogue, sorting the entries in both cases. Reading checks numbers as
 * it goes and falls back to the built-in catalogue as a whole, so a half-read one never reaches
 * the caller. Writing gathers the keys in one callback that carries a reason string, empty as long
 * as nothing has failed.
 */
#include "level/CatalogueFile.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "files/FileSystem.h"
#include "files/TextFile.h"
#include "settings/SettingsReader.h"
#include "shell/NumberText.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

const std::string DescriptionSection = "DESCRIPTION";
const std::string MainSection = "MAIN";
const std::string UpperBoundKey = "NUMOFOBJECTS";
const std::string NameKey = "NAME";
// The order matches the field arrays in ReadCatalogue and WriteCatalogue, which are paired with
// these keys by position. Reordering one without the others would put values under the wrong keys.
const std::array<std::string, 3> NumberKeys{"UNITID1", "UNITID2", "UNITPLAYER"};

std::string EntrySection(int index)
{
    return "OBJECT" + std::to_string(index);
}

// A blank before the digits of a number of 0 or more, "-" before a negative one.
std::string NumberText(int value)
{
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// Rounds before the range check, so "2.5" gives 2 and "32767.4" still passes as 32767.
std::optional<int> UpperBound(const std::string& text)
{
    const double value = shell::RoundHalfEven(shell::LeadingNumber(text));
    // Written as a negated "in range" test so that a NaN, which fails both comparisons, is refused
    // too. The cast to int below therefore sees nothing but values that fit.
    if (!(value >= 0.0 && value <= ObjectCatalogue::MaxUpperBound)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// ReadCatalogue may have filled some entries by the time it gets here, so they are dropped before
// the built-in ones are built. The text for the user is returned with ok set to false.
settings::SettingsResult Damaged(ObjectCatalogue& catalogue, const fs::path& path, const std::string& reason)
{
    catalogue.Clear();
    catalogue.BuildDefaultCatalogue();
    return {false, path.string() + " is damaged: " + reason +
                       ". The built-in catalogue is used instead; the file was left as it is"};
}

std::string OutOfRange(const std::string& section, const std::string& key, const std::string& value, int maximum)
{
    return "[SECTION=" + section + "] " + key + "=" + value + " is not a number from 0 to " + std::to_string(maximum);
}

} // namespace

settings::SettingsResult ReadCatalogue(ObjectCatalogue& catalogue, const fs::path& path, CatalogueProgress& progress)
{
    progress.SetText("Reading objects.ini...");
    const fs::path file = files::ResolvePathNoCase(path);
    files::TextFileRead read = files::ReadTextFile(file);
    if (!read.ok && !read.missing) {
        // A file that cannot be read (a FIFO, a device, one too large) is
        // reported like a damaged one: the built-in catalogue serves the run.
        catalogue.Clear();
        catalogue.BuildDefaultCatalogue();
        return {false, file.string() + " cannot be read: " + read.error +
                           ". The built-in catalogue is used instead; the file was left as it is"};
    }
    // A missing file is no failure here: the reader gets an empty text and every lookup yields its
    // default. The result is a bound of 0 and a single entry, number 0, named "UNKNOWN".
    const settings::SettingsReader reader(read.ok ? std::move(read.text) : std::string());

    const std::string boundText = reader.Find(MainSection, UpperBoundKey, "0");
    const std::optional<int> bound = UpperBound(boundText);
    if (!bound) {
        return Damaged(catalogue, file,
                       OutOfRange(MainSection, UpperBoundKey, boundText, ObjectCatalogue::MaxUpperBound));
    }
    // Resize takes the highest index, not a count, and must come before the loop asks for entries.
    // With a bound of 2 the loop fills entries 0, 1 and 2.
    catalogue.Resize(*bound);
    progress.SetRange(*bound);
    for (int n = 0; n <= *bound; ++n) {
        progress.SetValue(n);
        const std::string section = EntrySection(n);
        CatalogueEntry& entry = catalogue.Entry(n);
        entry.Name = reader.Find(section, NameKey, "UNKNOWN");
        std::uint8_t* const fields[] = {&entry.UnitId1, &entry.UnitId2, &entry.UnitPlayer};
        for (std::size_t k = 0; k < NumberKeys.size(); ++k) {
            const std::string text = reader.Find(section, NumberKeys[k], "0");
            const std::optional<std::uint8_t> value = shell::ToByte(shell::LeadingNumber(text));
            // One bad number rejects the whole file: with UNITID1=256 in OBJECT5, entries 0 to 4
            // are discarded as well.
            if (!value) {
                return Damaged(catalogue, file, OutOfRange(section, NumberKeys[k], text, 255));
            }
            *fields[k] = *value;
        }
    }
    return {true, {}};
}

settings::SettingsResult WriteCatalogue(const ObjectCatalogue& catalogue, const fs::path& path,
                                        CatalogueProgress& progress)
{
    progress.SetText("Writing objects.ini...");
    return settings::UpdateSettingsFile(path, [&catalogue, &progress](settings::SettingsFile& file) {
        const int bound = catalogue.CatalogueUpperBound();
        std::string reason = file.Set(DescriptionSection, "0", CatalogueDescription);
        if (reason.empty()) {
            reason = file.Set(MainSection, UpperBoundKey, NumberText(bound));
        }
        progress.SetRange(bound);
        // The first failed Set ends the loop, and a failure in the two keys above keeps it from
        // starting, so the reason returned is that of the first failure.
        for (int n = 0; n <= bound && reason.empty(); ++n) {
            progress.SetValue(n);
            const CatalogueEntry& entry = catalogue.Entry(n);
            const std::string section = EntrySection(n);
            reason = file.Set(section, NameKey, entry.Name);
            const std::uint8_t fields[] = {entry.UnitId1, entry.UnitId2, entry.UnitPlayer};
            for (std::size_t k = 0; k < NumberKeys.size() && reason.empty(); ++k) {
                reason = file.Set(section, NumberKeys[k], NumberText(fields[k]));
            }
            if (!reason.empty()) {
                reason.insert(0, "the name of entry " + std::to_string(n) + ": ");
            }
        }
        return reason;
    });
}

// A damaged file takes the reading branch as well, so the user's edits are not overwritten with
// the built-in entries.
settings::SettingsResult LoadOrCreateCatalogue(ObjectCatalogue& catalogue, const fs::path& path,
                                               CatalogueProgress& progress)
{
    catalogue.Clear();
    if (files::FileExists(path)) {
        settings::SettingsResult result = ReadCatalogue(catalogue, path, progress);
        // Needed after a failed read too, since the built-in catalogue comes back unsorted. The
        // new order stays in memory; the file keeps its own numbering.
        catalogue.SortCatalogue();
        return result;
    }
    catalogue.BuildDefaultCatalogue();
    // Sorting comes before writing so that the OBJECT numbers in the new file follow the sorted
    // order.
    catalogue.SortCatalogue();
    return WriteCatalogue(catalogue, path, progress);
}

} // namespace tervale::level
