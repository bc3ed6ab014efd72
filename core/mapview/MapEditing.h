#pragma once

#include "mapview/ObjectEditorLink.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::mapview {

// The mouse buttons of a pointer event, as a bit set. A handler compares the
// whole set, so pressing two buttons at once matches none of them.
inline constexpr int NoButton = 0;
inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;

// Pixel positions are whole pixels of the 512 × 512 map picture, measured from
// its top left corner; a drag that leaves the picture gives positions outside it.

// Marks the cells under a marker at position (x, y) for repainting, so that
// the next redraw erases it when the object has gone or moved: every cell
// (xx \ 2, yy \ 2) for xx and yy within four units of the position that lies
// on the map.
void InvalidateMarker(ColourCache& cache, int x, int y);

// The landscape brush. The pixel's cell (px \ 4 + 1, py \ 4 + 1) is shown in
// status panels 1..3 ("Height: ", "X: ", "Y: "); then the heights are clamped
// and the brush (shape, BrushSize as its radius, strength) is applied around
// the cell with the tool the button takes: the left button the chosen tool,
// the right its opposite, the middle flattens. Then the map is redrawn. The
// square brush raising at full strength adds 12 at the centre, and 8, 4 and 2
// more to the squares of radius 1, 2 and 3 as BrushSize reaches 2, 3 and 4;
// flattening sets the square of radius BrushSize − 1 to the picked height, or
// else the height where the stroke began, or else the cell's own height.
// Brushes wrap across the map's edges. A pointer off the map changes nothing
// and shows nothing.
void EditTerrainAt(shell::ProgramState& state, shell::Host& host, int px, int py, int button);

// The unit-mode pointer. The pixel's position on the PosX/PosY scale is
// ((px + 2) \ 2, (py + 2) \ 2); the panels show "Unit: " and "X: " and "Y: "
// with that position, held in 0..255, in cells (level::PositionText: "12.5"
// between cells 12 and 13). The lowest used slot within one unit each way becomes
// HoverObject (0 when none), its catalogue name is added to panel 1 and the
// editor shows the selection. The left button saves the editor's fields into
// the old selection and selects the hit slot (or none); the right button moves
// the selected object to the pointer, held in 0..255, and marks the cells of
// its old marker for repainting. The map is redrawn after a button's action and
// whenever the hovered object changes.
void EditObjectsAt(shell::ProgramState& state, ObjectEditorLink& editor, shell::Host& host, int px, int py, int button);

// A stroke of the landscape brush begins at the pixel (the height there is
// what the middle button flattens to) or ends.
void BeginStroke(shell::ProgramState& state, int px, int py);
void EndStroke(shell::ProgramState& state);

// Ctrl+click in landscape mode: the height of the pixel's cell becomes the
// height the middle button flattens to, shown in the status bar.
void PickFlattenHeight(shell::ProgramState& state, shell::Host& host, int px, int py);

// A pointer press or move over the map picture: the brush in landscape mode,
// the object picker in unit mode.
void EditMapAt(shell::ProgramState& state, ObjectEditorLink& editor, shell::Host& host, int px, int py, int button);

} // namespace tervale::mapview
