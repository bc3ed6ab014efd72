#include "mapview/MapEditing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "level/HeightMap.h"
#include "level/PositionText.h"
#include "mapview/BrushFootprint.h"
#include "sculpt/Sculpt.h"

namespace tervale::mapview {
namespace {

using level::HeightMap;

// The highest value PosX and PosY can hold.
constexpr int MaxPosition = 255;
// How far a marker's old place reaches, in position units, when it is erased.
constexpr int MarkerReach = 4;

std::optional<sculpt::BrushButton> BrushButtonOf(int button)
{
    switch (button) {
    case LeftButton: return sculpt::BrushButton::Left;
    case RightButton: return sculpt::BrushButton::Right;
    case MiddleButton: return sculpt::BrushButton::Middle;
    default: return std::nullopt; // no button, or several at once
    }
}

int ClampedHeight(int height)
{
    return std::clamp<int>(height, HeightMap::MinHeight, HeightMap::MaxHeight);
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
    const std::optional<sculpt::BrushButton> brushButton = BrushButtonOf(button);
    if (!brushButton) {
        return;
    }
    const sculpt::BrushSettings& brush = state.Map.Sculpt;
    sculpt::Dab dab;
    dab.Tool = sculpt::ToolForButton(brush.Tool, *brushButton);
    dab.Strength = std::clamp(brush.Strength, sculpt::MinStrength, sculpt::MaxStrength);
    dab.TargetHeight = brush.PickedHeight.value_or(state.Map.StrokeHeight.value_or(ClampedHeight(map.Heights(cx, cy))));
    dab.NoiseSeed = brush.NoiseSeed;
    sculpt::ApplyDab(map, state.Map.Kernels.Get(brush.Shape, state.Map.BrushSize), dab, cx, cy);
    // Heights outside 0..1024 left by the stroke are clamped by the redraw.
    host.RedrawMap();
}

void BeginStroke(shell::ProgramState& state, int px, int py)
{
    const std::optional<Cell> cell = CellAtPixel(px, py);
    state.Map.StrokeHeight.reset();
    if (cell) {
        state.Map.StrokeHeight = ClampedHeight(state.Level.Map.Heights(cell->X, cell->Y));
    }
}

void EndStroke(shell::ProgramState& state)
{
    state.Map.StrokeHeight.reset();
}

void PickFlattenHeight(shell::ProgramState& state, shell::Host& host, int px, int py)
{
    if (const std::optional<Cell> cell = CellAtPixel(px, py)) {
        const int height = ClampedHeight(state.Level.Map.Heights(cell->X, cell->Y));
        state.Map.Sculpt.PickedHeight = height;
        host.SetStatusText("Flatten height: " + std::to_string(height));
    }
}

void EditObjectsAt(shell::ProgramState& state, ObjectEditorLink& editor, shell::Host& host, int px, int py, int button)
{
    MapState& map = state.Map;
    const int ux = (px + 2) / 2;
    const int uy = (py + 2) / 2;
    // Shown in cells, as everywhere, where the right button would put an object.
    host.SetStatusPanel(1, "Unit: ");
    host.SetStatusPanel(2, "X: " + level::PositionText(ToPosition(ux)));
    host.SetStatusPanel(3, "Y: " + level::PositionText(ToPosition(uy)));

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
