/*
 * Turns a loaded level into an ordered JSON document and, when plain text is wanted, turns that
 * document into lines for the terminal. The text is built from the JSON alone, never from the
 * level, so both outputs report the same values. This makes the key names a contract between the
 * two steps: a key renamed in DescribeLevel must be renamed in FormatLevelInfo too. Texts taken
 * from the level or catalogue stay raw in the JSON and are escaped only on their way into the text
 * form.
 */
#include "LevelInfo.h"

#include <algorithm>
#include <sstream>

#include "ObjectText.h"
#include "TerminalText.h"

namespace tervale::cli {
namespace {

// An owner outside the five known ones is still reported, as \"player 7\" for the value 7, so a
// level with odd data can be described.
std::string OwnerName(int player)
{
    switch (player) {
    case level::Player::Blue: return "Blue";
    case level::Player::Red: return "Red";
    case level::Player::Yellow: return "Yellow";
    case level::Player::Green: return "Green";
    case level::Player::Nature: return "Nature";
    default: return "player " + std::to_string(player);
    }
}

// A level variable as the text form shows it: a number as it is, a text that
// is not one in quotes (so that an empty text shows), escaped.
std::string Shown(const nlohmann::ordered_json& value)
{
    // The quotes tell a text from a number: the number 12 prints as 12, the text 1x as "1x" and an
    // empty text as "".
    return value.is_string() ? '"' + TerminalText(value.get<std::string>()) + '"' : value.dump();
}

} // namespace

// Leading zeros are accepted and lost, so "007" gives 7. A sign or a space makes the whole value a
// text, so "-1" and " 12" come back unchanged.
nlohmann::ordered_json LevelVariable(const std::string& text)
{
    constexpr int Largest = 255;
    if (text.empty()) {
        return text;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return text;
        }
        value = value * 10 + (c - '0');
        // Tested after every digit, so value is at most 255 before the next multiplication and
        // cannot overflow however long the text is. For "300" it goes 3, 30, 300 and then gives
        // up.
        if (value > Largest) {
            return text;
        }
    }
    return value;
}

nlohmann::ordered_json DescribeLevel(const level::Level& level, const level::ObjectCatalogue& catalogue,
                                     const std::array<std::uint8_t, 8>& storedHeader)
{
    using level::LevelHeader;
    nlohmann::ordered_json info;
    info["path"] = level.CurrentLevelPath;
    nlohmann::ordered_json scripts;
    for (int player = 1; player <= 3; ++player) { // AIRed, AIYellow, AIGreen
        scripts[LevelHeader::PlayerName(player)] = LevelVariable(level.Header.ScriptText(player));
    }
    nlohmann::ordered_json masks;
    for (int player = 0; player < LevelHeader::PlayerTotal; ++player) {
        masks[LevelHeader::PlayerName(player)] = LevelVariable(level.Header.MaskText(player));
    }
    info["scripts"] = scripts;
    info["alliances"] = masks;
    // All eight bytes go into the JSON, though the text form shows only the first, as the stored
    // player count.
    info["storedHeader"] = storedHeader;
    info["playerCount"] = level::PlayerCount(level.Objects);
    const auto cells = level.Map.Cells();
    // Finds both ends in one pass and yields iterators into cells, which therefore has to stay
    // alive and hold at least one cell.
    const auto [lowest, highest] = std::minmax_element(cells.begin(), cells.end());
    info["heights"] = {{"min", *lowest}, {"max", *highest}};
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    // Slots are numbered from 1 up to and including SlotCount. Free ones are skipped but keep
    // their number, so the slots listed may have gaps.
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = level.Objects.Record(slot);
        if (record.IsFree()) {
            continue;
        }
        objects.push_back({{"slot", slot},
                           {"kind", KindJson(catalogue, record)},
                           {"unitId1", record.UnitId1},
                           {"unitId2", record.UnitId2},
                           {"player", record.Player},
                           {"owner", OwnerName(record.Player)},
                           {"posX", record.PosX},
                           {"posY", record.PosY},
                           {"at", PlaceJson(record)},
                           {"direction", record.Direction}});
    }
    info["objects"] = objects;
    return info;
}

// Expects a document made by DescribeLevel. Keys are read without checking that they exist, and
// nlohmann's const lookup of a missing key is undefined behaviour.
std::string FormatLevelInfo(const nlohmann::ordered_json& info)
{
    std::ostringstream out;
    out << "Level:          " << TerminalText(info["path"].get<std::string>()) << '\n';
    out << "Player count:   " << info["playerCount"].get<int>() << " (stored: " << info["storedHeader"][0].get<int>()
        << ")\n";
    out << "AI scripts:    ";
    for (const auto& [player, script] : info["scripts"].items()) {
        out << ' ' << player << ' ' << Shown(script);
    }
    out << "\nAlliance masks:";
    for (const auto& [player, mask] : info["alliances"].items()) {
        out << ' ' << player << ' ' << Shown(mask);
    }
    out << "\nHeights:        " << info["heights"]["min"].get<int>() << " .. " << info["heights"]["max"].get<int>()
        << '\n';
    out << "Objects:        " << info["objects"].size() << " slots in use\n";
    for (const auto& object : info["objects"]) {
        // The kind and place as objects list shows them.
        level::ObjectRecord record;
        // Only the four fields that KindText and PlaceText read are filled in; the rest of this
        // temporary record carries nothing from the level.
        record.UnitId1 = object["unitId1"].get<std::uint8_t>();
        record.UnitId2 = object["unitId2"].get<std::uint8_t>();
        record.PosX = object["posX"].get<std::uint8_t>();
        record.PosY = object["posY"].get<std::uint8_t>();
        // A kind the catalogue lacks is null in the JSON. It becomes an empty name here, which
        // makes KindText fall back to the two unit ids.
        const std::string name = object["kind"].is_string() ? object["kind"].get<std::string>() : "";
        out << "  slot " << object["slot"].get<int>() << ": " << TerminalText(KindText(name, record)) << ", "
            << object["owner"].get<std::string>() << ", at " << PlaceText(record) << '\n';
    }
    return out.str();
}

} // namespace tervale::cli
