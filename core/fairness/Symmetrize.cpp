/*
 * Makes a level symmetric by copying a source area and its objects onto their images, and tests
 * whether a level is symmetric already. Symmetrize first sorts the used slots into kept and
 * removed and counts the slots needed; it touches the level only when everything fits, so a
 * refusal leaves it as it was. IsSymmetric builds its images with the same helpers, so both share
 * one idea of what an image is.
 */
#include "fairness/Symmetrize.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace tervale::fairness {
namespace {

using level::HeightMap;
using level::ObjectRecord;
using level::ObjectTable;

CellPoint CellOf(const ObjectRecord& record)
{
    return {record.PosX / 2 + 1, record.PosY / 2 + 1};
}

ObjectRecord ImageOf(const ObjectRecord& record, const Symmetry& symmetry, int turn)
{
    // Starts from a full copy, so kind, facing, fine position and the other bytes carry over as
    // they are. IsSymmetric therefore expects them to be equal in an object and its image.
    ObjectRecord image = record;
    const Position position = symmetry.PositionImage({record.PosX, record.PosY}, turn);
    image.PosX = static_cast<std::uint8_t>(position.x);
    image.PosY = static_cast<std::uint8_t>(position.y);
    image.Player = symmetry.OwnerImage(record.Player, turn);
    return image;
}

void ClearSlot(ObjectRecord& record)
{
    // Saved first, because assigning a default record overwrites every field.
    const std::uint8_t field7 = record.Field7;
    record = ObjectRecord{};
    record.Field7 = field7;
}

void CopyHeights(HeightMap& map, const Symmetry& symmetry)
{
    for (int y = 1; y <= HeightMap::Size; ++y) {
        for (int x = 1; x <= HeightMap::Size; ++x) {
            if (!symmetry.CellInSource(x, y)) {
                continue;
            }
            // The source cell itself counts as one of the turns, so the images start at 1: four
            // turns mean three copies.
            for (int turn = 1; turn < symmetry.Turns(); ++turn) {
                const CellPoint image = symmetry.CellImage({x, y}, turn);
                map.Heights(image.x, image.y) = map.Heights(x, y);
            }
        }
    }
}

std::string SlotsMessage(int needed)
{
    return "The symmetric level needs " + std::to_string(needed) + " object slots, but a level has only " +
           std::to_string(ObjectTable::SlotCount) + "; nothing was changed.";
}

// All of a record's bytes that make it the object it is, for comparing sets.
auto Key(const ObjectRecord& record)
{
    // The tuple holds references, compared field by field from the left, and must not outlive the
    // record. A field that record equality looks at but this leaves out could let equal keys sort
    // in different orders and make IsSymmetric fail wrongly.
    return std::tie(record.UnitId1, record.UnitId2, record.Player, record.PosYFine, record.PosY, record.PosXFine,
                    record.PosX, record.Field7, record.Direction, record.ExtraData);
}

} // namespace

SymmetrizeResult Symmetrize(level::Level& level, SymmetryMode mode, ObjectOverflow overflow)
{
    const Symmetry symmetry(mode);
    SymmetrizeResult result;
    if (!symmetry.IsSymmetric()) {
        result.Message = "No symmetry: the level is as it was";
        return result;
    }
    std::vector<int> kept;
    std::vector<int> removed;
    for (int slot = 1; slot <= ObjectTable::SlotCount; ++slot) {
        const ObjectRecord& record = level.Objects.Record(slot);
        if (record.IsFree()) {
            continue;
        }
        const CellPoint cell = CellOf(record);
        (symmetry.CellInSource(cell.x, cell.y) ? kept : removed).push_back(slot);
    }
    // Each kept object takes one slot per turn, its own included: 300 objects and 4 turns need
    // 1200. It is worked out anew on each call because kept shrinks below.
    const auto needed = [&] { return static_cast<int>(kept.size()) * symmetry.Turns(); };
    if (needed() > ObjectTable::SlotCount && overflow == ObjectOverflow::DropNature) {
        // Goes from the highest slot down and gives up objects whose owner is above 3 until the
        // rest fits. Players' objects are never dropped, so the need can still be too high
        // afterwards and lead to the refusal below.
        for (auto it = kept.end(); it != kept.begin() && needed() > ObjectTable::SlotCount;) {
            --it;
            if (level.Objects.Record(*it).Player > 3) {
                removed.push_back(*it);
                // The iterator now points behind the erased entry, and the decrement at the top of
                // the loop takes it to the one before, so none is skipped.
                it = kept.erase(it);
            }
        }
    }
    result.SlotsNeeded = needed();
    if (result.SlotsNeeded > ObjectTable::SlotCount) {
        result.Message = SlotsMessage(result.SlotsNeeded);
        return result;
    }

    CopyHeights(level.Map, symmetry);
    // Emptied before any image is placed, since the images may need these very slots.
    for (const int slot : removed) {
        ClearSlot(level.Objects.Record(slot));
    }
    for (const int slot : kept) {
        // The first free slot is looked up again for every image, as the one before has just
        // filled its slot.
        for (int turn = 1; turn < symmetry.Turns(); ++turn) {
            // Every kept object and every image fit, so a free slot is there.
            level.Objects.Record(level.Objects.FirstFreeSlot()) = ImageOf(level.Objects.Record(slot), symmetry, turn);
        }
    }
    result.Done = true;
    result.ObjectsKept = static_cast<int>(kept.size());
    result.ObjectsRemoved = static_cast<int>(removed.size());
    result.Message = "Made the level symmetric (" + SymmetryModeName(mode) + "): " + std::to_string(kept.size()) +
                     " objects kept, " + std::to_string(kept.size() * static_cast<std::size_t>(symmetry.Turns() - 1)) +
                     " images placed";
    return result;
}

bool IsSymmetric(const level::Level& level, SymmetryMode mode)
{
    const Symmetry symmetry(mode);
    for (int y = 1; y <= HeightMap::Size; ++y) {
        for (int x = 1; x <= HeightMap::Size; ++x) {
            for (int turn = 1; turn < symmetry.Turns(); ++turn) {
                const CellPoint image = symmetry.CellImage({x, y}, turn);
                if (level.Map.Heights(image.x, image.y) != level.Map.Heights(x, y)) {
                    return false;
                }
            }
        }
    }
    std::vector<ObjectRecord> used;
    for (const ObjectRecord& record : level.Objects) {
        if (!record.IsFree()) {
            used.push_back(record);
        }
    }
    // Slot order plays no part in symmetry, so both lists are sorted by the same key before they
    // are compared.
    const auto less = [](const ObjectRecord& a, const ObjectRecord& b) { return Key(a) < Key(b); };
    std::sort(used.begin(), used.end(), less);
    for (int turn = 1; turn < symmetry.Turns(); ++turn) {
        std::vector<ObjectRecord> images;
        images.reserve(used.size());
        for (const ObjectRecord& record : used) {
            images.push_back(ImageOf(record, symmetry, turn));
        }
        std::sort(images.begin(), images.end(), less);
        // Duplicates count too: two identical objects on one spot need two identical ones at the
        // image.
        if (images != used) {
            return false;
        }
    }
    return true;
}

} // namespace tervale::fairness
