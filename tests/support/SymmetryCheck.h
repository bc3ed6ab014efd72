#pragma once

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "fairness/Symmetry.h"
#include "level/Level.h"

namespace tervale::test {

// Checks symmetry straight from its definition, apart from the engine's
// geometry: one generating turn per mode, applied to every cell and object.
// Returns what breaks it, or an empty text when the level is symmetric.
inline std::string SymmetryFault(const level::Level& level, fairness::SymmetryMode mode)
{
    using fairness::SymmetryMode;
    if (mode == SymmetryMode::None) {
        return {}; // every level is its own image
    }
    // Cell (x, y) must hold the height of this cell, and the object at (X, Y)
    // must have an image at this position with this owner.
    const auto cellTwin = [mode](int x, int y) -> std::pair<int, int> {
        switch (mode) {
        case SymmetryMode::MirrorX: return {129 - x, y};
        case SymmetryMode::MirrorY: return {x, 129 - y};
        case SymmetryMode::Point: return {129 - x, 129 - y};
        case SymmetryMode::Quad: return {129 - y, x};
        case SymmetryMode::None: break;
        }
        return {x, y};
    };
    const auto objectTwin = [mode](level::ObjectRecord record) {
        const int x = record.PosX;
        const int y = record.PosY;
        switch (mode) {
        case SymmetryMode::MirrorX: record.PosX = static_cast<std::uint8_t>(255 - x); break;
        case SymmetryMode::MirrorY: record.PosY = static_cast<std::uint8_t>(255 - y); break;
        case SymmetryMode::Point:
            record.PosX = static_cast<std::uint8_t>(255 - x);
            record.PosY = static_cast<std::uint8_t>(255 - y);
            break;
        case SymmetryMode::Quad:
            record.PosX = static_cast<std::uint8_t>(255 - y);
            record.PosY = static_cast<std::uint8_t>(x);
            break;
        case SymmetryMode::None: break;
        }
        if (record.Player <= 3) {
            record.Player =
                static_cast<std::uint8_t>(mode == SymmetryMode::Quad ? (record.Player + 1) % 4 : record.Player ^ 1);
        }
        return record;
    };
    for (int y = 1; y <= 128; ++y) {
        for (int x = 1; x <= 128; ++x) {
            const auto [tx, ty] = cellTwin(x, y);
            if (level.Map.Heights(x, y) != level.Map.Heights(tx, ty)) {
                return "height at (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from (" +
                       std::to_string(tx) + ", " + std::to_string(ty) + ")";
            }
        }
    }
    const auto key = [](const level::ObjectRecord& r) {
        return std::tie(r.UnitId1, r.UnitId2, r.Player, r.PosYFine, r.PosY, r.PosXFine, r.PosX, r.Field7, r.Direction,
                        r.ExtraData);
    };
    const auto less = [&key](const level::ObjectRecord& a, const level::ObjectRecord& b) { return key(a) < key(b); };
    std::vector<level::ObjectRecord> used;
    std::vector<level::ObjectRecord> images;
    for (const level::ObjectRecord& record : level.Objects) {
        if (!record.IsFree()) {
            used.push_back(record);
            images.push_back(objectTwin(record));
        }
    }
    std::sort(used.begin(), used.end(), less);
    std::sort(images.begin(), images.end(), less);
    if (used != images) {
        return "the objects are not the images of the objects";
    }
    return {};
}

} // namespace tervale::test
