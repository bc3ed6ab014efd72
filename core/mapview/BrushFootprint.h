#pragma once

#include <optional>
#include <vector>

#include "sculpt/BrushKernel.h"

namespace tervale::mapview {

// A cell of the height map, 1-based.
struct Cell {
    int X = 0;
    int Y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of cells, 1-based like the height map: [X, X + Width) × [Y, Y + Height).
struct CellRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The cell under a pixel of the map picture, (px \ 4 + 1, py \ 4 + 1), or
// nothing for a pixel off the map: the cell the landscape brush works on.
std::optional<Cell> CellAtPixel(int px, int py);

// The cells a stroke of the landscape brush of this size (1..4) changes around
// a cell: the square of radius size − 1, cut where it wraps across the map's
// edges into one, two or four rectangles that lie on the map.
std::vector<CellRect> BrushFootprint(Cell centre, int brushSize);

// The cells a brush of any shape reaches around a cell: for the square the
// footprint above, for a disc its rows (rows of the same width joined into
// one rectangle), each cut where it wraps across the map's edges.
std::vector<CellRect> BrushFootprint(Cell centre, const sculpt::BrushKernel& kernel);

} // namespace tervale::mapview
