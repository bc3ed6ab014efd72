#include "mapview/MapEditing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "level/HeightMap.h"
#include "mapview/BrushFootprint.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::mapview {
namespace {

using level::HeightMap;
using terrain::WrappedCoord;

// One layer of the raise and lower brush: every cell within radius of the
// centre changes by amount once BrushSize reaches minBrushSize. The layers add
// up, so a size-4 stroke changes the centre by 26 and the rings by 14, 6 and 2.
struct BrushLayer {
    int minBrushSize;
    int radius;
    int amount;
};
constexpr std::array<BrushLayer, 4> BrushLayers{{{4, 3, 2}, {3, 2, 4}, {2, 1, 8}, {1, 0, 12}}};

// The highest value PosX and PosY can hold.
constexpr int MaxPosition = 255;
// How far a marker's old place reaches, in position units, when it is erased.
constexpr int MarkerReach = 4;

void AddToSquare(HeightMap& map, int cx, int cy, int radius, int amount)
{
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            std::int16_t& height = map.Heights(WrappedCoord(cx + dx), WrappedCoord(cy + dy));
            height = static_cast<std::int16_t>(height + amount);
        }
    }
}

void FlattenSquare(HeightMap& map, int cx, int cy, int radius)
{
    const std::int16_t centre = map.Heights(cx, cy);
    for (int dx = -radius; dx <= radius; ++dx) {
        for (int dy = -radius; dy <= radius; ++dy) {
            map.Heights(WrappedCoord(cx + dx), WrappedCoord(cy + dy)) = centre;
        }
    }
}

void Brush(HeightMap& map, int brushSize, int cx, int cy, int sign)
{
    for (const BrushLayer& layer : BrushLayers) {
        if (brushSize >= layer.minBrushSize) {
            AddToSquare(map, cx, cy, layer.radius, sign * layer.amount);
        }
    }
}

// The lowest used slot whose position lies within one unit of (ux, uy) each
// way, or 0. Free slots (kind and position all 0) are never hit: they would
// otherwise sit under the top left corner of the map.
int HitTest(const level::ObjectTable& objects, int ux, int uy)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = objects.Record(slot);
        if (!record.IsFree() && std::abs(record.PosX - ux) <= 1 && std::abs(record.PosY - uy) <= 1) {
            return slot;
        }
    }
    return 0;
}

std::string CatalogueName(const level::ObjectCatalogue& catalogue, const level::ObjectRecord& record)
{
    const auto index = catalogue.FindCatalogueEntry(record);
    return index ? catalogue.Entry(*index).Name : std::string();
}

std::uint8_t ToPosition(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, MaxPosition));
}

void MoveSelectedObject(shell::ProgramState& state, int ux, int uy)
{
    level::ObjectRecord& record = state.Level.Objects.Record(state.Map.SelectedObject);
    InvalidateMarker(state.Map.Cache, record.PosX, record.PosY);
    // The pointer's scale reaches 256 on the last two pixels and goes below 0
    // when a drag leaves the picture; the fields hold 0..255.
    record.PosX = ToPosition(ux);
    record.PosY = ToPosition(uy);
}

} // namespace

void InvalidateMarker(ColourCache& cache, int x, int y)
{
    for (int xx = x - MarkerReach; xx <= x + MarkerReach; ++xx) {
        for (int yy = y - MarkerReach; yy <= y + MarkerReach; ++yy) {
            if (xx >= 2 && xx / 2 <= HeightMap::Size && yy >= 2 && yy / 2 <= HeightMap::Size) {
                cache.Invalidate(xx / 2, yy / 2);
            }
        }
    }
}

void EditTerrainAt(shell::ProgramState& state, shell::Host& host, int px, int py, int button)
{
    const std::optional<Cell> cell = CellAtPixel(px, py);
    if (!cell) {
        return;
    }
    const int cx = cell->X;
    const int cy = cell->Y;
    HeightMap& map = state.Level.Map;
    host.SetStatusPanel(1, "Height: " + std::to_string(map.Heights(cx, cy)));
    host.SetStatusPanel(2, "X: " + std::to_string(cx));
    host.SetStatusPanel(3, "Y: " + std::to_string(cy));
    map.ClampHeights();
    switch (button) {
    case LeftButton: Brush(map, state.Map.BrushSize, cx, cy, +1); break;
    case RightButton: Brush(map, state.Map.BrushSize, cx, cy, -1); break;
    case MiddleButton: FlattenSquare(map, cx, cy, state.Map.BrushSize - 1); break;
    default: return; // no button, or several at once
    }
    // Heights outside 0..1024 left by the stroke are clamped by the redraw.
    host.RedrawMap();
}

void EditObjectsAt(shell::ProgramState& state, ObjectEditorLink& editor, shell::Host& host, int px, int py, int button)
{
    MapState& map = state.Map;
    const int ux = (px + 2) / 2;
    const int uy = (py + 2) / 2;
    host.SetStatusPanel(1, "Unit: ");
    host.SetStatusPanel(2, "X: " + std::to_string(ux / 2));
    host.SetStatusPanel(3, "Y: " + std::to_string(uy / 2));

    const int previousHover = map.HoverObject;
    map.HoverObject = 0;
    const int hit = HitTest(state.Level.Objects, ux, uy);
    if (hit != 0) {
        editor.UpdateInfo();
        const std::string name = CatalogueName(state.Catalogue, state.Level.Objects.Record(hit));
        host.SetStatusPanel(1, host.StatusPanel(1) + name);
        map.HoverObject = hit;
    }

    switch (button) {
    case LeftButton:
        // The editor's unsaved fields go into the old selection first.
        editor.Command1_Click();
        map.SelectedObject = hit;
        editor.UpdateInfo();
        host.RedrawMap();
        break;
    case RightButton:
        if (map.SelectedObject != 0) {
            MoveSelectedObject(state, ux, uy);
        }
        host.RedrawMap();
        break;
    default: break;
    }

    // Repaints the highlight when the pointer enters or leaves an object.
    if (map.HoverObject != previousHover) {
        host.RedrawMap();
    }
}

void EditMapAt(shell::ProgramState& state, ObjectEditorLink& editor, shell::Host& host, int px, int py, int button)
{
    if (state.Map.Mode == EditMode::Landscape) {
        EditTerrainAt(state, host, px, py, button);
    } else {
        EditObjectsAt(state, editor, host, px, py, button);
    }
}

} // namespace tervale::mapview
