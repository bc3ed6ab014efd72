#pragma once

#include <cmath>
#include <cstdint>

#include "preview/ShadedPicture.h"

namespace tervale::preview {

// A triangle's corner ready for the picture: its position in pixels as fixed
// point numbers with SubPixelBits fraction bits, measured so that pixel
// (px, py) is sampled at (px << SubPixelBits, py << SubPixelBits); its inverse
// distance; and its colour, each component scaled by 65536 with half a unit
// added (ColourScale), so that shifting right by 16 rounds it.
struct RasterVertex {
    static constexpr int SubPixelBits = 8;
    static constexpr float ColourScale = 65536.0F;
    // Positions beyond this many pixels from the picture are not taken: the
    // edge arithmetic below stays within 64 bits up to there.
    static constexpr float GuardPixels = 1 << 21;

    std::int32_t X = 0;
    std::int32_t Y = 0;
    float Depth = 0.0F;
    std::uint32_t Red = 0;
    std::uint32_t Green = 0;
    std::uint32_t Blue = 0;

    // From a position in pixels (pixel (px, py) covering px..px + 1), an
    // inverse distance and a colour with components 0..255. False when the
    // position is out of the guard band.
    bool Set(float x, float y, float depth, float red, float green, float blue);
    // The colour alone, as in Set.
    void SetColour(float red, float green, float blue);
    // The position and inverse distance alone, as in Set.
    bool SetPosition(float x, float y, float depth)
    {
        if (!InGuard(x, y)) {
            return false;
        }
        X = ToFixed(x);
        Y = ToFixed(y);
        Depth = depth;
        return true;
    }

    // Whether a position in pixels is within the guard band (never for NaN).
    static bool InGuard(float x, float y)
    {
        // Both tests are taken, without a branch between them.
        return (static_cast<int>(std::fabs(x) < GuardPixels) & static_cast<int>(std::fabs(y) < GuardPixels)) != 0;
    }
    // A pixel coordinate in fixed point measured from pixel centres, rounded
    // to the nearest (halves away from zero). Worked in floats without a
    // branch, so that a loop over many corners can take several at once.
    static std::int32_t ToFixed(float pixels)
    {
        const float fixed = (pixels - 0.5F) * static_cast<float>(1 << SubPixelBits);
        return static_cast<std::int32_t>(fixed + std::copysign(0.5F, fixed));
    }
};

// Draws into a shaded picture with a depth test: a pixel is written only when
// what is drawn there is nearer than what the picture holds.
class TriangleRaster {
public:
    explicit TriangleRaster(ShadedPicture& picture);
    // Draws only into the picture's rows firstRow..endRow − 1. Whatever the
    // rows, each pixel drawn gets the very value drawing the whole picture
    // would give it, so bands drawn apart make the same picture.
    TriangleRaster(ShadedPicture& picture, int firstRow, int endRow);

    // A triangle whose corners run clockwise on the picture (a front face);
    // one running the other way is a back face and draws nothing. Colour and
    // depth are interpolated across it, each pixel's from its own row and
    // column in the triangle's box, whichever way it is drawn (the tests'
    // ReferenceRaster.h states the rule). A pixel whose centre lies on an
    // edge shared by two triangles belongs to exactly one of them.
    void Draw(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    // The triangles (a, b, c) and (a, c, d), which share the edge from a to
    // c, as Draw draws them; where both are small, in one pass over their
    // box, each in its corners' mean colour.
    void DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d);
    // The one colour each of a small quad's triangles is drawn in.
    struct QuadColours {
        std::uint32_t first, second;
    };
    static QuadColours FlatColours(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                   const RasterVertex& d);
    // DrawQuad with the quad's FlatColours worked out before, as a mesh
    // whose colours stay while the view turns can.
    void DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d,
                  const QuadColours& flat);
    // A quad's and a triangle's corners, as indices into the mesh's corners.
    struct QuadCorners {
        std::uint32_t a, b, c, d;
    };
    struct TriangleCorners {
        std::uint32_t a, b, c;
    };
    // The one colour a small triangle is drawn in: its corners' mean.
    static std::uint32_t FlatColour(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);

    // A grid mesh laid out in columns, for drawing a row of its cells at
    // once: corner (x, y) at y × side + x, and the cell whose top-left corner
    // that is at the same index. A cell is the quad of its corners from the
    // top-left (a), clockwise; a flipped cell's quad starts from its top-right
    // corner instead (the triangles (a, b, c) and (a, c, d) either way).
    struct CellGrid {
        const std::int32_t* x;        // fixed point, as RasterVertex::X
        const std::int32_t* y;        // fixed point, as RasterVertex::Y
        const float* depth;           // inverse distance
        const std::int32_t* flipped;  // all ones for a flipped cell, else 0
        const std::int32_t* quad;     // all ones for a cell drawn here, 0 for one drawn by other means
        const std::uint32_t* colour0; // the flat colour of the triangle (a, b, c)
        const std::uint32_t* colour1; // the same of (a, c, d)
        const RasterVertex* colours;  // the corners' colours (their positions are the columns')
        int side;

        // Corner i whole, for the cells drawn one triangle at a time.
        RasterVertex Corner(std::size_t i) const
        {
            RasterVertex corner = colours[i];
            corner.X = x[i];
            corner.Y = y[i];
            corner.Depth = depth[i];
            return corner;
        }
    };
    // The cells x..x + 7 of rows firstY..endY − 1, each drawn as DrawQuad
    // draws its quad with its flat colours. Every array must be readable
    // from each row's x to 9 past it, and for the row below.
    void DrawCells(const CellGrid& grid, int x, int firstY, int endY);
    // Triangles of the grid's corners, each drawn as Draw draws it; the
    // flat colours are theirs (FlatColour).
    void DrawTriangles(const CellGrid& grid, const TriangleCorners* triangles, const std::uint32_t* flatColours,
                       std::size_t count);

    // An upright box facing the viewer over pixels x0..x1 − 1, y0..y1 − 1
    // (cut to the picture), all at one depth: a one-pixel rim, the body, and
    // its right third in the shade colour.
    struct Box {
        int x0, y0, x1, y1;
        float depth;
        std::uint32_t body, shade, rim;
    };
    void DrawBox(const Box& box);

private:
    std::uint32_t* m_pixels;
    float* m_depth;
    int m_width;
    int m_height;
    int m_firstRow;
    int m_endRow;
};

} // namespace tervale::preview
