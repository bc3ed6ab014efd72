#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tervale::level {

enum Player : std::uint8_t { Blue = 0, Red = 1, Yellow = 2, Green = 3, Nature = 255 };

// One slot of the object table. Positions count half cells (0..255): the object
// stands in map cell Pos \ 2 + 1. The fine positions, Field7 and ExtraData are
// carried through unchanged; the editor only ever writes zeros there.
struct ObjectRecord {
    static constexpr std::size_t ExtraDataSize = 46;
    static constexpr std::size_t FieldCount = 9;
    static constexpr std::size_t FileSize = FieldCount + ExtraDataSize;
    using FieldBytes = std::array<std::uint8_t, FieldCount>;

    std::uint8_t UnitId1 = 0; // kind within the class
    std::uint8_t UnitId2 = 0; // class
    std::uint8_t Player = 0;  // 0..3 or 255 for nature; other values kept as found
    std::uint8_t PosYFine = 0;
    std::uint8_t PosY = 0;
    std::uint8_t PosXFine = 0;
    std::uint8_t PosX = 0;
    std::uint8_t Field7 = 0;
    std::uint8_t Direction = 0; // 0 none, 1 south, 2 west, 3 east, 4 north
    std::array<std::uint8_t, ExtraDataSize> ExtraData{};

    // A slot is free when its kind and position are all zero, whatever else it holds.
    bool IsFree() const { return UnitId1 == 0 && UnitId2 == 0 && PosY == 0 && PosX == 0; }
    // The map draws a slot only with a kind and a position of at least 1 each way.
    bool IsShown() const { return UnitId1 != 0 && UnitId2 != 0 && PosX >= 1 && PosY >= 1; }

    // The nine fields in their file order, and set from it; ExtraData apart.
    FieldBytes Fields() const { return {UnitId1, UnitId2, Player, PosYFine, PosY, PosXFine, PosX, Field7, Direction}; }
    void SetFields(const FieldBytes& fields);

    // The 55-byte file form: the nine fields in order, then ExtraData.
    void Encode(std::span<std::uint8_t, FileSize> out) const;
    static ObjectRecord Decode(std::span<const std::uint8_t, FileSize> in);

    bool operator==(const ObjectRecord&) const = default;
};

} // namespace tervale::level
