#include "editors/ObjectEditorModel.h"

#include <cstdint>
#include <optional>

#include "editors/ByteText.h"
#include "level/ObjectCatalogue.h"
#include "mapview/MapEditing.h"

namespace tervale::editors {
namespace {

const std::string MessageTitle = "Tervale";
const std::string NothingSelected = "No object is selected: click an object on the map, or create one, first";

// The object a new one starts as: "Tree1" of Nature, facing South, in the
// middle of the map.
constexpr std::uint8_t NewPosition = 128;
constexpr std::uint8_t NewUnitId1 = 1;
constexpr std::uint8_t NewUnitId2 = 5;
constexpr std::uint8_t South = 1;

// Both lists have five items.
constexpr int ListSize = static_cast<int>(OwnerNames.size());
static_assert(DirectionNames.size() == OwnerNames.size());

// A value as a list position, or no position when the list has no such item
// (a hand-edited level or catalogue can hold any byte).
int ListPosition(std::uint8_t value)
{
    return value < ListSize ? value : NoPosition;
}

bool IsListPosition(int position)
{
    return position >= 0 && position < ListSize;
}

bool SameKind(const level::CatalogueEntry& a, const level::CatalogueEntry& b)
{
    return a.UnitId1 == b.UnitId1 && a.UnitId2 == b.UnitId2 && a.UnitPlayer == b.UnitPlayer;
}

} // namespace

level::ObjectRecord* ObjectEditorModel::SelectedRecord()
{
    const int slot = m_state.Map.SelectedObject;
    return slot == 0 ? nullptr : &m_state.Level.Objects.Record(slot);
}

void ObjectEditorModel::ChooseMatchingEntries()
{
    const level::ObjectRecord* record = SelectedRecord();
    if (record == nullptr) {
        return;
    }
    // The entries that name the object are those of the kind of the one the
    // catalogue finds for it.
    const std::optional<int> found = m_state.Catalogue.FindCatalogueEntry(*record);
    if (!found) {
        return;
    }
    const level::CatalogueEntry kind = m_state.Catalogue.Entry(*found);
    for (int n = 0; n <= m_state.Catalogue.CatalogueUpperBound(); ++n) {
        if (SameKind(m_state.Catalogue.Entry(n), kind)) {
            m_fields.QuickPickIndex = n;
            cmbFast_Click();
        }
    }
}

void ObjectEditorModel::ShowNothing()
{
    // No object's values stay behind to be taken for the selection's.
    m_fields = ObjectEditorFields{};
}

void ObjectEditorModel::UpdateInfo()
{
    m_fields.Enabled = true;
    if (SelectedRecord() == nullptr) {
        ShowNothing();
        return;
    }
    ChooseMatchingEntries();
    // Events that ran during a quick pick may have changed the selection.
    level::ObjectRecord* record = SelectedRecord();
    if (record == nullptr) {
        m_fields.Enabled = false;
        return;
    }
    m_fields.UnitIdText = std::to_string(record->UnitId1);
    m_fields.UnitId2Text = std::to_string(record->UnitId2);
    m_fields.OwnerIndex = ListPosition(level::PlayerToListIndex(record->Player));
    if (record->Direction == 0) {
        record->Direction = South;
    }
    m_fields.DirectionIndex = ListPosition(record->Direction);
}

void ObjectEditorModel::Command1_Click()
{
    level::ObjectRecord* record = SelectedRecord();
    if (record == nullptr) {
        m_host.SetStatusText(NothingSelected);
        return;
    }
    const ByteText unitId1 = ByteFromText(m_fields.UnitIdText, "UnitID");
    const ByteText unitId2 = ByteFromText(m_fields.UnitId2Text, "UnitID2");
    for (const ByteText* text : {&unitId1, &unitId2}) {
        if (!text->Value) {
            m_host.ShowMessage(text->Error + " The selected object was not changed.", MessageTitle,
                               shell::MessageButtons::Ok);
            return;
        }
    }
    record->UnitId1 = *unitId1.Value;
    record->UnitId2 = *unitId2.Value;
    // A list showing no item (the object had an owner or facing the list does
    // not name) leaves that field as it was.
    if (IsListPosition(m_fields.OwnerIndex)) {
        record->Player = level::ListIndexToPlayer(static_cast<std::uint8_t>(m_fields.OwnerIndex));
    }
    if (IsListPosition(m_fields.DirectionIndex)) {
        record->Direction = static_cast<std::uint8_t>(m_fields.DirectionIndex);
    }
    ChooseMatchingEntries();
}

void ObjectEditorModel::OwnerChanged()
{
    // The kind list names the kind the boxes hold, for the owner now chosen;
    // nothing is written until the object is saved.
    const ByteText unitId1 = ByteFromText(m_fields.UnitIdText, "UnitID");
    const ByteText unitId2 = ByteFromText(m_fields.UnitId2Text, "UnitID2");
    m_fields.QuickPickIndex = NoPosition;
    if (!unitId1.Value || !unitId2.Value || !IsListPosition(m_fields.OwnerIndex)) {
        return;
    }
    level::ObjectRecord kind;
    kind.UnitId1 = *unitId1.Value;
    kind.UnitId2 = *unitId2.Value;
    kind.Player = level::ListIndexToPlayer(static_cast<std::uint8_t>(m_fields.OwnerIndex));
    if (const std::optional<int> found = m_state.Catalogue.FindCatalogueEntry(kind)) {
        m_fields.QuickPickIndex = *found;
    }
}

void ObjectEditorModel::cmbFast_Click()
{
    const int index = m_fields.QuickPickIndex;
    if (SelectedRecord() == nullptr || index < 0 || index > m_state.Catalogue.CatalogueUpperBound()) {
        return; // the list is disabled without a selection
    }
    m_host.DoEvents();
    const level::CatalogueEntry entry = m_state.Catalogue.Entry(index);
    m_fields.UnitIdText = std::to_string(entry.UnitId1);
    m_fields.UnitId2Text = std::to_string(entry.UnitId2);
    m_fields.OwnerIndex = ListPosition(entry.UnitPlayer);
    if (level::ObjectRecord* record = SelectedRecord()) {
        record->UnitId1 = entry.UnitId1;
        record->UnitId2 = entry.UnitId2;
        record->Player = level::ListIndexToPlayer(entry.UnitPlayer);
    }
    m_host.RedrawMap();
}

void ObjectEditorModel::cmdCreate_Click()
{
    const int slot = m_state.Level.Objects.FirstFreeSlot();
    if (slot == 0) {
        return;
    }
    m_state.Map.SelectedObject = slot;
    m_state.Level.Objects.Record(slot) = level::ObjectRecord{.UnitId1 = NewUnitId1,
                                                             .UnitId2 = NewUnitId2,
                                                             .Player = level::Player::Nature,
                                                             .PosYFine = 0,
                                                             .PosY = NewPosition,
                                                             .PosXFine = 0,
                                                             .PosX = NewPosition,
                                                             .Field7 = 0,
                                                             .Direction = South,
                                                             .ExtraData = {}};
    m_host.RedrawMap();
    UpdateInfo();
}

void ObjectEditorModel::cmdDelete_Click()
{
    level::ObjectRecord* record = SelectedRecord();
    if (record == nullptr) {
        return; // the button is disabled without a selection
    }
    // The marker goes with the object: the land it covered is painted anew.
    mapview::InvalidateMarker(m_state.Map.Cache, record->PosX, record->PosY);
    const std::uint8_t field7 = record->Field7;
    const std::uint8_t direction = record->Direction;
    *record = level::ObjectRecord{};
    record->Field7 = field7;
    record->Direction = direction;
    m_state.Map.SelectedObject = 0;
    ShowNothing();
    m_host.RedrawMap();
    UpdateInfo();
}

} // namespace tervale::editors
