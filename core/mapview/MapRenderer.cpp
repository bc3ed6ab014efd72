#include "mapview/MapRenderer.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "mapview/MapImage.h"
#include "shell/NumberText.h"

namespace tervale::mapview {
namespace {

using level::HeightMap;

constexpr int CellPixels = 4;

// Clamps every height and works out which cells need painting: a cell does when
// its cache entry differs from its target (0 for water, else its land colour);
// -1 never equals a target. Runs in memory order so the compiler can vectorise
// it. Returns the rows (y) that hold at least one cell to paint, in order.
int FindCellsToPaint(HeightMap& map, const std::int32_t* cache, std::array<std::int32_t, HeightMap::CellCount>& target,
                     std::array<std::uint8_t, HeightMap::CellCount>& dirty, std::array<int, HeightMap::Size>& rows)
{
    map.ClampHeights();
    const std::int16_t* heights = map.Cells().data();
    int rowCount = 0;
    for (int y = 0; y < HeightMap::Size; ++y) {
        const std::size_t base = static_cast<std::size_t>(y) * HeightMap::Size;
        std::uint8_t any = 0;
        for (std::size_t i = base; i < base + HeightMap::Size; ++i) {
            const std::int32_t v = heights[i] / 3;
            const std::int32_t redBlue = std::max(0, 48 - v);
            const std::int32_t green = std::clamp(v, 32, 255);
            const std::int32_t colour = v >= 1 ? redBlue | green << 8 | redBlue << 16 : 0;
            target[i] = colour;
            const auto differs = static_cast<std::uint8_t>(cache[i] != colour);
            dirty[i] = differs;
            any |= differs;
        }
        if (any != 0) {
            rows[static_cast<std::size_t>(rowCount++)] = y;
        }
    }
    return rowCount;
}

template <typename Surface>
void PaintCell(Surface& surface, int left, int top, Colour colour)
{
    if constexpr (std::is_same_v<Surface, MapImage>) {
        surface.FillCell(left, top, colour);
    } else {
        surface.FillRect(left, top, CellPixels, CellPixels, colour);
    }
}

template <typename Surface>
void PaintTerrain(level::Level& level, MapState& state, shell::RandomSource& random, Surface& surface)
{
    static thread_local std::array<std::int32_t, HeightMap::CellCount> target;
    static thread_local std::array<std::uint8_t, HeightMap::CellCount> dirty;
    std::array<int, HeightMap::Size> rows{};
    std::int32_t* cache = state.Cache.Data();
    const int rowCount = FindCellsToPaint(level.Map, cache, target, dirty, rows);
    if (rowCount == 0) {
        return;
    }
    // Painting runs with x as the outer loop: the water shades are drawn from
    // the random source in that order.
    for (int x = 0; x < HeightMap::Size; ++x) {
        for (int r = 0; r < rowCount; ++r) {
            const int y = rows[static_cast<std::size_t>(r)];
            const std::size_t i = static_cast<std::size_t>(y) * HeightMap::Size + static_cast<std::size_t>(x);
            if (dirty[i] == 0) {
                continue;
            }
            Colour colour = static_cast<Colour>(target[i]);
            if (colour == 0) {
                colour = Rgb(0, 0, static_cast<std::uint32_t>(random.NextInt(10) + 100));
            }
            cache[i] = target[i];
            PaintCell(surface, x * CellPixels, y * CellPixels, colour);
        }
    }
}

const std::array<std::uint8_t, 256>& EdgeTable()
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> values{};
        for (std::size_t c = 0; c < values.size(); ++c) {
            values[c] = static_cast<std::uint8_t>(shell::RoundHalfEven(static_cast<double>(c) * 0.9));
        }
        return values;
    }();
    return table;
}

template <typename Surface>
void PaintMarkers(const level::ObjectTable& objects, const MapState& state, Surface& surface)
{
    const Colour hoverCorner = Rgb(255, 128, 255);
    const Colour selectedCorner = Rgb(255, 255, 255);
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = objects.Record(slot);
        if (!record.IsShown()) {
            continue;
        }
        const int cx = 2 * record.PosX - 2;
        const int cy = 2 * record.PosY - 2;
        const Colour centre = MarkerColour(record, slot, state);
        const Colour edge = EdgeColour(centre);
        const Colour corner = slot == state.HoverObject      ? hoverCorner
                              : slot == state.SelectedObject ? selectedCorner
                                                             : Rgb(0, 0, 0);
        surface.SetPixel(cx, cy, centre);
        surface.SetPixel(cx - 1, cy, edge);
        surface.SetPixel(cx, cy - 1, edge);
        surface.SetPixel(cx + 1, cy, edge);
        surface.SetPixel(cx, cy + 1, edge);
        surface.SetPixel(cx - 1, cy - 1, corner);
        surface.SetPixel(cx + 1, cy - 1, corner);
        surface.SetPixel(cx - 1, cy + 1, corner);
        surface.SetPixel(cx + 1, cy + 1, corner);
    }
}

template <typename Surface>
void Redraw(level::Level& level, MapState& state, shell::RandomSource& random, Surface& surface)
{
    PaintTerrain(level, state, random, surface);
    if (state.Mode == EditMode::Unit) {
        PaintMarkers(level.Objects, state, surface);
    }
}

} // namespace

Colour LandColour(int height)
{
    const int v = height / 3;
    const auto redBlue = static_cast<std::uint32_t>(std::max(0, 48 - v));
    return Rgb(redBlue, static_cast<std::uint32_t>(std::clamp(v, 32, 255)), redBlue);
}

Colour MarkerColour(const level::ObjectRecord& record, int slot, const MapState& state)
{
    Colour colour = Rgb(187, 187, 187);
    if (record.Player == level::Player::Blue && record.UnitId2 < 3 && record.UnitId1 < 20) {
        colour = Rgb(0, 0, 255);
    }
    switch (record.Player) {
    case level::Player::Red: colour = Rgb(255, 0, 0); break;
    case level::Player::Yellow: colour = Rgb(255, 255, 0); break;
    case level::Player::Green: colour = Rgb(0, 255, 0); break;
    case level::Player::Nature: colour = Rgb(128, 128, 128); break;
    default: break;
    }
    if (slot == state.SelectedObject) {
        colour = Rgb(255, 255, 255);
    }
    if (slot == state.HoverObject) {
        colour = Rgb(255, 200, 200);
    }
    return colour;
}

Colour EdgeColour(Colour centre)
{
    const auto& table = EdgeTable();
    return Rgb(table[Red(centre)], table[Green(centre)], table[Blue(centre)]);
}

void RedrawMap(level::Level& level, MapState& state, shell::RandomSource& random, DrawingSurface& surface,
               shell::Host& host)
{
    if (auto* image = dynamic_cast<MapImage*>(&surface)) {
        Redraw(level, state, random, *image); // painted without a virtual call per cell
    } else {
        Redraw(level, state, random, surface);
    }
    surface.Present();
    host.DoEvents();
}

} // namespace tervale::mapview
