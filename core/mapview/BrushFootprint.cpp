#include "mapview/BrushFootprint.h"

#include "level/HeightMap.h"

namespace tervale::mapview {
namespace {

using level::HeightMap;
constexpr int CellPixels = 4;

// A run of cells [from, from + length) along one axis, which may start before
// cell 1 or end past the last cell, as up to two runs on the map.
struct Run {
    int from;
    int length;
};

std::vector<Run> WrapRun(int from, int length)
{
    if (length >= HeightMap::Size) {
        return {{1, HeightMap::Size}};
    }
    if (from < 1) {
        return {{from + HeightMap::Size, 1 - from}, {1, length - (1 - from)}};
    }
    const int pastEnd = from + length - 1 - HeightMap::Size;
    if (pastEnd > 0) {
        return {{from, length - pastEnd}, {1, pastEnd}};
    }
    return {{from, length}};
}

// The same for a run that may lie wholly off the map on either side; length
// is at most the map's size.
std::vector<Run> WrapAnyRun(int from, int length)
{
    const int start = ((from - 1) % HeightMap::Size + HeightMap::Size) % HeightMap::Size + 1;
    const int pastEnd = start + length - 1 - HeightMap::Size;
    if (pastEnd > 0) {
        return {{start, length - pastEnd}, {1, pastEnd}};
    }
    return {{start, length}};
}

} // namespace

std::optional<Cell> CellAtPixel(int px, int py)
{
    // Pixels left of or above the picture are off the map too, although
    // truncating division would put the first three of them into cell 1.
    if (px < 0 || py < 0) {
        return std::nullopt;
    }
    const Cell cell{px / CellPixels + 1, py / CellPixels + 1};
    if (cell.X > HeightMap::Size || cell.Y > HeightMap::Size) {
        return std::nullopt;
    }
    return cell;
}

std::vector<CellRect> BrushFootprint(Cell centre, int brushSize)
{
    const int radius = brushSize - 1;
    const int side = 2 * radius + 1;
    std::vector<CellRect> rects;
    for (const Run& columns : WrapRun(centre.X - radius, side)) {
        for (const Run& rows : WrapRun(centre.Y - radius, side)) {
            rects.push_back({columns.from, rows.from, columns.length, rows.length});
        }
    }
    return rects;
}

std::vector<CellRect> BrushFootprint(Cell centre, const sculpt::BrushKernel& kernel)
{
    if (kernel.Shape() == sculpt::BrushShape::Square) {
        return BrushFootprint(centre, kernel.Radius());
    }
    std::vector<CellRect> rects;
    const int reach = kernel.Radius() - 1;
    for (int dy = -reach; dy <= reach;) {
        const int halfWidth = kernel.HalfWidth(dy);
        int rows = 1;
        while (dy + rows <= reach && kernel.HalfWidth(dy + rows) == halfWidth) {
            ++rows;
        }
        for (const Run& columns : WrapAnyRun(centre.X - halfWidth, 2 * halfWidth + 1)) {
            for (const Run& band : WrapAnyRun(centre.Y + dy, rows)) {
                rects.push_back({columns.from, band.from, columns.length, band.length});
            }
        }
        dy += rows;
    }
    return rects;
}

} // namespace tervale::mapview
