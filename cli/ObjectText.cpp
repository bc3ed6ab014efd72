/*
 * Gives info and the objects list one shared wording for an object's kind, owner and place, in a
 * text form and a JSON form. A catalogue is loaded first and then searched for each record; the
 * kind helpers all go through KindName, whose empty result stands for an unknown kind. The text
 * form then shows the unit ids and the JSON form null.
 */
#include "ObjectText.h"

#include "Commands.h"
#include "editors/ObjectEditorModel.h"
#include "files/TextFile.h"
#include "level/CatalogueFile.h"
#include "level/PositionText.h"

namespace tervale::cli {
namespace {

// A position in cells as a JSON number: whole when it is, else a half.
nlohmann::ordered_json CellNumber(int position)
{
    // Two units make a cell and cells count from 1, so 0 gives 1 and 78 gives 40. An odd position
    // loses its half in the integer division and gets it back from the 1.5: 23 gives 11 + 1.5 =
    // 12.5.
    if (position % 2 == 0) {
        return position / 2 + 1;
    }
    return position / 2 + 1.5;
}

} // namespace

void LoadCatalogueOrFail(level::ObjectCatalogue& catalogue, const std::optional<std::string>& file)
{
    if (!file) {
        catalogue.BuildDefaultCatalogue();
    } else {
        // Tested apart from the reading, so that a missing file gets its own message.
        if (!files::FileExists(*file)) {
            Fail("no catalogue " + *file);
        }
        level::SilentCatalogueProgress progress;
        const settings::SettingsResult result = level::ReadCatalogue(catalogue, *file, progress);
        if (!result.ok) {
            Fail(result.error);
        }
    }
    // Runs for the built-in catalogue and for one read from a file, so lookups see the same
    // ordering in both cases.
    catalogue.SortCatalogue();
}

std::string KindName(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record)
{
    const std::optional<int> entry = catalogue.FindCatalogueEntry(record);
    return entry ? catalogue.Entry(*entry).Name : "";
}

std::string KindText(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record)
{
    return KindText(KindName(catalogue, record), record);
}

std::string KindText(const std::string& name, const level::ObjectRecord& record)
{
    // Unit ids 3 and 12 without a name give "(3,12)".
    return name.empty() ? "(" + std::to_string(record.UnitId1) + "," + std::to_string(record.UnitId2) + ")" : name;
}

nlohmann::ordered_json KindJson(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record)
{
    const std::string name = KindName(catalogue, record);
    return name.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(name);
}

std::string OwnerText(std::uint8_t player)
{
    const std::uint8_t index = level::PlayerToListIndex(player);
    // The index is checked against the table before use; an owner beyond it is shown as its plain
    // number, without the word that info's owner names put before it.
    return index < editors::OwnerNames.size() ? editors::OwnerNames[index] : std::to_string(player);
}

std::string PlaceText(const level::ObjectRecord& record)
{
    return level::PositionText(record.PosX) + "," + level::PositionText(record.PosY);
}

nlohmann::ordered_json PlaceJson(const level::ObjectRecord& record)
{
    return nlohmann::ordered_json::array({CellNumber(record.PosX), CellNumber(record.PosY)});
}

} // namespace tervale::cli
