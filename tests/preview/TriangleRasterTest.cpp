#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "preview/TriangleRaster.h"

namespace tervale::test {
namespace {

using namespace tervale::preview;

// A jittered grid mesh laid out as the raster's cell grid takes it, with the
// same corners whole for drawing its cells and triangles one by one.
struct GridMesh {
    static constexpr int Side = 24;
    static constexpr std::size_t Padding = 16;

    GridMesh(float cellPixels, float jitter, std::uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> shift(-jitter, jitter);
        std::uniform_real_distribution<float> unit(0.0F, 1.0F);
        const std::size_t count = Side * Side + Padding;
        x.assign(count, 0);
        y.assign(count, 0);
        depth.assign(count, 0.0F);
        flipped.assign(count, 0);
        quad.assign(count, 0);
        colour0.assign(count, 0);
        colour1.assign(count, 0);
        colours.assign(count, {});
        for (int row = 0; row < Side; ++row) {
            for (int column = 0; column < Side; ++column) {
                const auto i = static_cast<std::size_t>(row * Side + column);
                RasterVertex& corner = colours[i];
                // Starting left of and above the picture, so that cells cross its edges.
                EXPECT_TRUE(corner.Set((static_cast<float>(column) - 1.5F) * cellPixels + shift(random),
                                       (static_cast<float>(row) - 1.5F) * cellPixels + shift(random),
                                       0.05F + unit(random), 255 * unit(random), 255 * unit(random),
                                       255 * unit(random)));
                x[i] = corner.X;
                y[i] = corner.Y;
                depth[i] = corner.Depth;
            }
        }
        for (int row = 0; row + 1 < Side; ++row) {
            for (int column = 0; column + 1 < Side; ++column) {
                const auto i = static_cast<std::size_t>(row * Side + column);
                flipped[i] = unit(random) < 0.5F ? -1 : 0;
                quad[i] = unit(random) < 0.9F ? -1 : 0; // some are left to other means
                const TriangleRaster::QuadCorners corners = Corners(i);
                const TriangleRaster::QuadColours flat = TriangleRaster::FlatColours(
                    colours[corners.a], colours[corners.b], colours[corners.c], colours[corners.d]);
                colour0[i] = flat.first;
                colour1[i] = flat.second;
            }
        }
    }

    TriangleRaster::QuadCorners Corners(std::size_t cell) const
    {
        const std::uint32_t topLeft = static_cast<std::uint32_t>(cell);
        const std::uint32_t below = topLeft + Side;
        return flipped[cell] != 0 ? TriangleRaster::QuadCorners{topLeft + 1, below + 1, below, topLeft}
                                  : TriangleRaster::QuadCorners{topLeft, topLeft + 1, below + 1, below};
    }

    TriangleRaster::CellGrid Grid() const
    {
        return {x.data(),       y.data(),       depth.data(), flipped.data(), quad.data(), colour0.data(),
                colour1.data(), colours.data(), Side};
    }

    std::vector<std::int32_t> x, y;
    std::vector<float> depth;
    std::vector<std::int32_t> flipped, quad;
    std::vector<std::uint32_t> colour0, colour1;
    std::vector<RasterVertex> colours;
};

// Drawing a row of cells, or a batch of triangles, at once draws exactly the
// pixels and depths that drawing each cell's quad or each triangle alone
// draws: small and large cells, cells facing away or partly away, cells
// across the picture's edges and at its right edge where a row has no room
// for a whole group of lanes, in the whole picture and in a band of it.
TEST(TriangleRasterTest, ABatchDrawsWhatEachCellAndTriangleDrawsAlone)
{
    const struct {
        float cellPixels, jitter;
    } meshes[] = {{2.5F, 0.8F}, {3.5F, 1.5F}, {5.0F, 1.0F}, {7.0F, 3.0F}, {14.0F, 2.0F}, {4.0F, 6.0F}};
    const struct {
        int width, height, firstRow, endRow;
    } pictures[] = {{61, 47, 0, 47}, {61, 47, 9, 30}, {203, 160, 0, 160}};
    std::uint32_t seed = 1;
    for (const auto& m : meshes) {
        for (const auto& p : pictures) {
            const GridMesh mesh(m.cellPixels, m.jitter, seed++);
            const TriangleRaster::CellGrid grid = mesh.Grid();
            ShadedPicture batched(p.width, p.height);
            ShadedPicture alone(p.width, p.height);
            TriangleRaster batchRaster(batched, p.firstRow, p.endRow);
            TriangleRaster aloneRaster(alone, p.firstRow, p.endRow);
            std::vector<TriangleRaster::TriangleCorners> triangles;
            std::vector<std::uint32_t> triangleColours;
            for (int row = 0; row + 1 < GridMesh::Side; ++row) {
                for (int column = 0; column + 1 < GridMesh::Side; column += 8) {
                    batchRaster.DrawCells(grid, column, row, row + 1);
                }
                for (int column = 0; column + 1 < GridMesh::Side; ++column) {
                    const auto cell = static_cast<std::size_t>(row * GridMesh::Side + column);
                    const TriangleRaster::QuadCorners q = mesh.Corners(cell);
                    if (mesh.quad[cell] != 0) {
                        aloneRaster.DrawQuad(grid.Corner(q.a), grid.Corner(q.b), grid.Corner(q.c), grid.Corner(q.d),
                                             {mesh.colour0[cell], mesh.colour1[cell]});
                    } else {
                        // The cells left out come back as triangles, some of them facing away.
                        triangles.push_back({q.a, q.b, q.c});
                        triangles.push_back({q.a, q.d, q.c});
                    }
                }
            }
            for (const TriangleRaster::TriangleCorners& t : triangles) {
                triangleColours.push_back(
                    TriangleRaster::FlatColour(mesh.colours[t.a], mesh.colours[t.b], mesh.colours[t.c]));
                aloneRaster.Draw(grid.Corner(t.a), grid.Corner(t.b), grid.Corner(t.c));
            }
            batchRaster.DrawTriangles(grid, triangles.data(), triangleColours.data(), triangles.size());
            const std::size_t area = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
            int differences = 0;
            for (std::size_t i = 0; i < area; ++i) {
                differences += batched.Pixels()[i] != alone.Pixels()[i] || batched.Depth()[i] != alone.Depth()[i];
            }
            EXPECT_EQ(differences, 0) << "cells of " << m.cellPixels << " pixels, picture " << p.width << " wide, rows "
                                      << p.firstRow << ".." << p.endRow;
        }
    }
}

} // namespace
} // namespace tervale::test
