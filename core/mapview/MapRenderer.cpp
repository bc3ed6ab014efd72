#include "mapview/MapRenderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "mapview/MapImage.h"
#include "mapview/TerrainPass.h"
#include "shell/NumberText.h"

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int CellPixels = 4;
constexpr int Size = HeightMap::Size;

// Calls visit(x) for each cell of row y (0-based) flagged for painting.
template <typename Visit>
void ForEachDirtyCell(const TerrainPaint& paint, int y, Visit visit)
{
    const std::uint8_t* flags = paint.flags.data() + static_cast<std::size_t>(y) * Size;
    constexpr std::uint64_t dirtyBits = 0x0101010101010101ULL;
    for (int chunk = 0; chunk < Size; chunk += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, flags + chunk, sizeof word);
        for (word &= dirtyBits; word != 0; word &= word - 1) {
            visit(chunk + std::countr_zero(word) / 8);
        }
    }
}

void PaintTerrain(const TerrainPaint& paint, DrawingSurface& surface)
{
    for (int r = 0; r < paint.rowCount; ++r) {
        const int y = paint.rows[static_cast<std::size_t>(r)];
        ForEachDirtyCell(paint, y, [&](int x) {
            surface.FillRect(x * CellPixels, y * CellPixels, CellPixels, CellPixels,
                             paint.colour[static_cast<std::size_t>(y * Size + x)]);
        });
    }
}

// Writes the 12 bytes of four pixels of one colour.
void PutCellRow(std::uint8_t* target, Colour colour)
{
    const std::uint64_t rgb = colour & 0xFFFFFFU;
    const std::uint64_t first = rgb | rgb << 24U | (rgb & 0xFFFFU) << 48U;
    const auto second = static_cast<std::uint32_t>(rgb >> 16U | rgb << 8U);
    std::memcpy(target, &first, sizeof first);
    std::memcpy(target + 8, &second, sizeof second);
}

// The picture's own fast path: a row of cells is painted into its top pixel
// row and copied to the three rows below.
void PaintTerrain(const TerrainPaint& paint, MapImage& image)
{
    std::uint8_t* pixels = image.PaintBuffer();
    for (int r = 0; r < paint.rowCount; ++r) {
        const int y = paint.rows[static_cast<std::size_t>(r)];
        std::uint8_t* top = pixels + MapImage::Offset(0, y * CellPixels);
        const Colour* colours = paint.colour.data() + static_cast<std::size_t>(y) * Size;
        if (paint.rowCells[static_cast<std::size_t>(r)] == Size) {
            for (int x = 0; x < Size; ++x) {
                PutCellRow(top + x * CellPixels * MapImage::BytesPerPixel, colours[x]);
            }
            for (std::size_t row = 1; row < CellPixels; ++row) {
                std::memcpy(top + row * MapImage::RowBytes, top, MapImage::RowBytes);
            }
            continue;
        }
        ForEachDirtyCell(paint, y, [&](int x) {
            std::uint8_t* cell = top + x * CellPixels * MapImage::BytesPerPixel;
            for (std::size_t row = 0; row < CellPixels; ++row) {
                PutCellRow(cell + row * MapImage::RowBytes, colours[x]);
            }
        });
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

struct Marker {
    int x;
    int y;
    Colour centre;
    Colour edge;
    Colour corner;
};

template <typename Paint>
void ForEachMarker(const level::ObjectTable& objects, const MapState& state, Paint paint)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = objects.Record(slot);
        if (!record.IsShown()) {
            continue;
        }
        const Colour centre = MarkerColour(record, slot, state);
        const Colour corner = slot == state.HoverObject      ? Rgb(255, 128, 255)
                              : slot == state.SelectedObject ? Rgb(255, 255, 255)
                                                             : Rgb(0, 0, 0);
        paint(Marker{2 * record.PosX - 2, 2 * record.PosY - 2, centre, EdgeColour(centre), corner});
    }
}

// Left, above, right, below, then the four corners, as the marker is drawn.
void PaintMarker(const Marker& m, DrawingSurface& surface)
{
    surface.SetPixel(m.x, m.y, m.centre);
    surface.SetPixel(m.x - 1, m.y, m.edge);
    surface.SetPixel(m.x, m.y - 1, m.edge);
    surface.SetPixel(m.x + 1, m.y, m.edge);
    surface.SetPixel(m.x, m.y + 1, m.edge);
    surface.SetPixel(m.x - 1, m.y - 1, m.corner);
    surface.SetPixel(m.x + 1, m.y - 1, m.corner);
    surface.SetPixel(m.x - 1, m.y + 1, m.corner);
    surface.SetPixel(m.x + 1, m.y + 1, m.corner);
}

// Everything the markers are drawn from, to tell whether painting them again
// would change the picture.
void MarkerKey(const level::ObjectTable& objects, const MapState& state, std::vector<std::uint8_t>& key)
{
    constexpr std::size_t perSlot = 5;
    key.resize(level::ObjectTable::SlotCount * perSlot + 2 * sizeof(int));
    std::uint8_t* out = key.data();
    for (const level::ObjectRecord& record : objects) {
        out[0] = record.UnitId1;
        out[1] = record.UnitId2;
        out[2] = record.Player;
        out[3] = record.PosX;
        out[4] = record.PosY;
        out += perSlot;
    }
    std::memcpy(out, &state.SelectedObject, sizeof(int));
    std::memcpy(out + sizeof(int), &state.HoverObject, sizeof(int));
}

// Markers on the picture itself. When neither the terrain nor anything else
// was painted since the last redraw and the markers' inputs are unchanged,
// painting them again would not change a pixel, so it is skipped.
void PaintMarkers(const level::ObjectTable& objects, const MapState& state, MapImage& image, bool terrainPainted)
{
    static thread_local std::vector<std::uint8_t> key;
    MarkerKey(objects, state, key);
    MapImage::MarkerMemo& memo = image.Markers();
    if (!terrainPainted && memo.valid && memo.revision == image.Revision() && memo.key == key) {
        return;
    }
    ForEachMarker(objects, state, [&image](const Marker& m) {
        if (m.x < 1 || m.y < 1 || m.x > MapImage::Width - 2 || m.y > MapImage::Height - 2) {
            PaintMarker(m, image); // clipped pixel by pixel at the picture's edge
            return;
        }
        std::uint8_t* pixels = image.PaintBuffer();
        std::uint8_t* above = pixels + MapImage::Offset(m.x - 1, m.y - 1);
        std::uint8_t* middle = above + MapImage::RowBytes;
        std::uint8_t* below = middle + MapImage::RowBytes;
        MapImage::PutPixel(middle + 3, m.centre);
        MapImage::PutPixel(middle, m.edge);
        MapImage::PutPixel(above + 3, m.edge);
        MapImage::PutPixel(middle + 6, m.edge);
        MapImage::PutPixel(below + 3, m.edge);
        MapImage::PutPixel(above, m.corner);
        MapImage::PutPixel(above + 6, m.corner);
        MapImage::PutPixel(below, m.corner);
        MapImage::PutPixel(below + 6, m.corner);
    });
    memo.valid = true;
    memo.revision = image.Revision();
    memo.key.swap(key);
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
    static thread_local TerrainPaint paint;
    FindTerrainPaint(level.Map, state.Cache, random, paint);
    const bool unitMode = state.Mode == EditMode::Unit;
    if (auto* image = dynamic_cast<MapImage*>(&surface)) {
        if (paint.rowCount > 0) {
            PaintTerrain(paint, *image);
        }
        if (unitMode) {
            PaintMarkers(level.Objects, state, *image, paint.rowCount > 0);
        } else {
            image->Markers().valid = false;
        }
    } else {
        PaintTerrain(paint, surface);
        if (unitMode) {
            ForEachMarker(level.Objects, state, [&surface](const Marker& m) { PaintMarker(m, surface); });
        }
    }
    surface.Present();
    host.DoEvents();
}

} // namespace tervale::mapview
