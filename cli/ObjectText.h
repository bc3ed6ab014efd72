#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "level/ObjectCatalogue.h"
#include "level/ObjectRecord.h"

namespace tervale::cli {

// How the commands name an object's kind, owner and place, the same in info
// and objects list.

// The built-in catalogue, or the catalogue file given (a usage of --catalogue),
// sorted as the editor sorts it. Fails the command when the file is missing or
// cannot be read.
void LoadCatalogueOrFail(level::ObjectCatalogue& catalogue, const std::optional<std::string>& file);

// The catalogue's name of the object's kind, or an empty text when the
// catalogue has none.
std::string KindName(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record);
// The kind as a text line shows it: the name, or "(UNITID1,UNITID2)" when the
// name is empty.
std::string KindText(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record);
std::string KindText(const std::string& name, const level::ObjectRecord& record);
// The kind for JSON: the name, or null.
nlohmann::ordered_json KindJson(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record);

// The owner: "Blue", "Red", "Yellow", "Green", "Nature", or the number.
std::string OwnerText(std::uint8_t player);

// The object's place in cells (level::PositionText), "X,Y" such as "12.5,40",
// and for JSON as two numbers, [12.5, 40].
std::string PlaceText(const level::ObjectRecord& record);
nlohmann::ordered_json PlaceJson(const level::ObjectRecord& record);

} // namespace tervale::cli
