// Compiled with -ffp-contract=off, as the renderer is: a fused multiply and
// add would round differently.
#include "ReferenceRaster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/ShadedMesh.h"
#include "preview/TriangleRaster.h"

namespace tervale::preview::test {
namespace {

constexpr std::int64_t SubPixel = std::int64_t{1} << RasterVertex::SubPixelBits;
// A triangle whose corners' box spans this much (fixed point, 64 pixels) or
// more has its inverse distance worked in doubles.
constexpr std::int64_t WideExtent = 64 * SubPixel;
// A triangle whose box holds at most this many pixels is drawn in one colour.
constexpr std::int64_t FlatBoxPixels = 20;

// The edge function of the edge from p to q at the fixed point position
// (x, y): positive on the side of the third corner of a clockwise triangle.
std::int64_t EdgeAt(const RasterVertex& p, const RasterVertex& q, std::int64_t x, std::int64_t y)
{
    return (std::int64_t{q.X} - p.X) * (y - p.Y) - (std::int64_t{q.Y} - p.Y) * (x - p.X);
}

// Whether (x, y) is on the inner side of the edge; a point on the edge is
// where the edge runs down, or exactly left, so that of two triangles that
// share the edge (running the other way in the other) exactly one has it.
bool InsideOf(const RasterVertex& p, const RasterVertex& q, std::int64_t x, std::int64_t y)
{
    const std::int64_t value = EdgeAt(p, q, x, y);
    const std::int64_t dx = std::int64_t{q.X} - p.X;
    const std::int64_t dy = std::int64_t{q.Y} - p.Y;
    return value > 0 || (value == 0 && (dy > 0 || (dy == 0 && dx < 0)));
}

// A clockwise triangle on the picture, with the pixels of its box (cut to
// the picture) and what its pixels' values are worked from.
struct Triangle {
    std::array<RasterVertex, 3> corners;
    std::int64_t area; // twice its area, in fixed point squared
    std::int64_t minX, maxX, minY, maxY;
    bool wide; // its inverse distance is worked in doubles
    bool flat; // drawn in one colour
};

// The inverse distance at pixel (px, py), from the plane through the corners
// set up in Real numbers at the box's first pixel (the origin).
template <typename Real>
float InverseDistance(const Triangle& t, std::int64_t px, std::int64_t py)
{
    const auto& [a, b, c] = t.corners;
    const auto real = [](std::int64_t value) { return static_cast<Real>(value); };
    const Real x1 = real(std::int64_t{b.X} - a.X);
    const Real y1 = real(std::int64_t{b.Y} - a.Y);
    const Real x2 = real(std::int64_t{c.X} - a.X);
    const Real y2 = real(std::int64_t{c.Y} - a.Y);
    const Real d1 = static_cast<Real>(b.Depth) - static_cast<Real>(a.Depth);
    const Real d2 = static_cast<Real>(c.Depth) - static_cast<Real>(a.Depth);
    const Real inverseArea = Real{1} / real(t.area);
    // The change per fixed point unit right and down, and the value at the origin.
    const Real perX = (d1 * y2 - d2 * y1) * inverseArea;
    const Real perY = (d2 * x1 - d1 * x2) * inverseArea;
    const Real atOrigin =
        static_cast<Real>(a.Depth) + perX * real(t.minX * SubPixel - a.X) + perY * real(t.minY * SubPixel - a.Y);
    // The row's value, then the columns' change, each rounded to a float.
    const auto row = static_cast<float>(atOrigin + perY * real(SubPixel) * real(py - t.minY));
    return row + static_cast<float>(px - t.minX) * static_cast<float>(perX * real(SubPixel));
}

// A colour component in 16.16 fixed point at pixel (px, py): its value at
// the origin and its changes per pixel right and down, each the corners'
// components weighed by the edge functions and rounded (halves away from
// zero), added up in 32 bits with wrapping.
std::uint32_t SmoothComponent(const Triangle& t, std::uint32_t RasterVertex::*component, std::int64_t px,
                              std::int64_t py)
{
    double atOrigin = 0.0;
    double perX = 0.0;
    double perY = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        // Corner k's weight (times the area) is the edge function of the edge opposite it.
        const RasterVertex& p = t.corners[(k + 1) % 3];
        const RasterVertex& q = t.corners[(k + 2) % 3];
        const double value = t.corners[k].*component;
        atOrigin += static_cast<double>(EdgeAt(p, q, t.minX * SubPixel, t.minY * SubPixel)) * value;
        perX += static_cast<double>(-(std::int64_t{q.Y} - p.Y) * SubPixel) * value;
        perY += static_cast<double>((std::int64_t{q.X} - p.X) * SubPixel) * value;
    }
    const double inverseArea = 1.0 / static_cast<double>(t.area);
    const auto rounded = [inverseArea](double sum) {
        const double value = sum * inverseArea;
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(value + (value < 0.0 ? -0.5 : 0.5)));
    };
    return rounded(atOrigin) + rounded(perX) * static_cast<std::uint32_t>(px - t.minX) +
           rounded(perY) * static_cast<std::uint32_t>(py - t.minY);
}

// The colour at pixel (px, py) as 0xFFRRGGBB.
std::uint32_t ColourAt(const Triangle& t, std::int64_t px, std::int64_t py)
{
    const auto component = [&](std::uint32_t RasterVertex::*which) {
        const auto& [a, b, c] = t.corners;
        const std::uint32_t value = t.flat ? (a.*which + b.*which + c.*which) / 3 : SmoothComponent(t, which, px, py);
        return value >> 16U;
    };
    return 0xFF000000U | component(&RasterVertex::Red) << 16U | component(&RasterVertex::Green) << 8U |
           component(&RasterVertex::Blue);
}

// A triangle whose corners run clockwise on the picture; one the other way draws nothing.
void DrawTriangle(ShadedPicture& picture, const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    Triangle t{{a, b, c}, EdgeAt(a, b, c.X, c.Y), 0, 0, 0, 0, false, false};
    if (t.area <= 0) {
        return;
    }
    const std::int64_t lowX = std::min({a.X, b.X, c.X});
    const std::int64_t highX = std::max({a.X, b.X, c.X});
    const std::int64_t lowY = std::min({a.Y, b.Y, c.Y});
    const std::int64_t highY = std::max({a.Y, b.Y, c.Y});
    // The pixels whose centres (px × SubPixel, py × SubPixel) the box holds
    // (>> rounds down, also below 0).
    const auto firstPixel = [](std::int64_t fixed) { return (fixed + SubPixel - 1) >> RasterVertex::SubPixelBits; };
    const auto lastPixel = [](std::int64_t fixed) { return fixed >> RasterVertex::SubPixelBits; };
    t.minX = std::max<std::int64_t>(firstPixel(lowX), 0);
    t.minY = std::max<std::int64_t>(firstPixel(lowY), 0);
    t.maxX = std::min<std::int64_t>(lastPixel(highX), picture.Width() - 1);
    t.maxY = std::min<std::int64_t>(lastPixel(highY), picture.Height() - 1);
    t.wide = std::max(highX - lowX, highY - lowY) >= WideExtent;
    t.flat = (t.maxX - t.minX + 1) * (t.maxY - t.minY + 1) <= FlatBoxPixels;
    for (std::int64_t py = t.minY; py <= t.maxY; ++py) {
        for (std::int64_t px = t.minX; px <= t.maxX; ++px) {
            const std::int64_t x = px * SubPixel;
            const std::int64_t y = py * SubPixel;
            if (!InsideOf(b, c, x, y) || !InsideOf(c, a, x, y) || !InsideOf(a, b, x, y)) {
                continue;
            }
            const float z = t.wide ? InverseDistance<double>(t, px, py) : InverseDistance<float>(t, px, py);
            const auto at = static_cast<std::size_t>(py * picture.Width() + px);
            if (z > picture.Depth()[at]) {
                picture.Depth()[at] = z;
                picture.Pixels()[at] = ColourAt(t, px, py);
            }
        }
    }
}

// A mesh point in view space with its colour.
struct ViewCorner {
    Vec3 view;
    ShadedMesh::Colour colour;
};

// Sutherland–Hodgman against the near plane: the corners in front of it, and
// where the edges cross it, in order round the triangle.
std::vector<ViewCorner> CutAtNearPlane(const std::array<ViewCorner, 3>& corners)
{
    std::vector<ViewCorner> kept;
    for (std::size_t k = 0; k < 3; ++k) {
        const ViewCorner& p = corners[k];
        const ViewCorner& q = corners[(k + 1) % 3];
        const float sp = p.view.Z - ViewProjection::NearPlane;
        const float sq = q.view.Z - ViewProjection::NearPlane;
        if (sp >= 0.0F) {
            kept.push_back(p);
        }
        if ((sp >= 0.0F) != (sq >= 0.0F)) {
            const float t = sp / (sp - sq);
            const auto mix = [t](float u, float v) { return u + (v - u) * t; };
            ViewCorner cut{{mix(p.view.X, q.view.X), mix(p.view.Y, q.view.Y), mix(p.view.Z, q.view.Z)}, {}};
            for (std::size_t n = 0; n < 3; ++n) {
                cut.colour[n] = mix(p.colour[n], q.colour[n]);
            }
            kept.push_back(cut);
        }
    }
    return kept;
}

// The mesh's triangle (i, j, k): its part in front of the near plane as a fan.
void DrawMeshTriangle(ShadedPicture& picture, const ShadedMesh& mesh, const ViewProjection& view, std::uint32_t i,
                      std::uint32_t j, std::uint32_t k)
{
    const auto corner = [&](std::uint32_t n) {
        return ViewCorner{view.ToView(mesh.Positions()[n]), mesh.Colours()[n]};
    };
    const std::vector<ViewCorner> polygon = CutAtNearPlane({corner(i), corner(j), corner(k)});
    std::vector<RasterVertex> onPicture(polygon.size());
    for (std::size_t n = 0; n < polygon.size(); ++n) {
        const Vec3 screen = view.ToScreen(polygon[n].view);
        const ShadedMesh::Colour& colour = polygon[n].colour;
        if (!onPicture[n].Set(screen.X, screen.Y, screen.Z, colour[0], colour[1], colour[2])) {
            return; // a corner beyond the guard band
        }
    }
    for (std::size_t n = 1; n + 1 < onPicture.size(); ++n) {
        DrawTriangle(picture, onPicture[0], onPicture[n], onPicture[n + 1]);
    }
}

} // namespace

ShadedPicture ReferencePicture(const level::Level& level, const ShadedOptions& options, int width, int height)
{
    ShadedMesh mesh;
    const float exaggeration =
        std::clamp(options.Exaggeration, ShadedOptions::MinExaggeration, ShadedOptions::MaxExaggeration);
    mesh.Update(level.Map, options.Sun, exaggeration * ShadedRenderer::HeightUnit);
    const ViewProjection view(options.Camera, width, height);
    ShadedPicture picture(width, height);
    picture.Clear(ShadedBackground);
    for (int block = 0; block < ShadedMesh::BlockCount; ++block) {
        for (std::uint32_t q = mesh.QuadStart(block); q < mesh.QuadStart(block + 1); ++q) {
            const ShadedMesh::Quad& quad = mesh.Quads()[q];
            DrawMeshTriangle(picture, mesh, view, quad.a, quad.b, quad.c);
            DrawMeshTriangle(picture, mesh, view, quad.a, quad.c, quad.d);
        }
        for (std::uint32_t t = mesh.TriangleStart(block); t < mesh.TriangleStart(block + 1); ++t) {
            const ShadedMesh::Triangle& triangle = mesh.Triangles()[t];
            DrawMeshTriangle(picture, mesh, view, triangle.a, triangle.b, triangle.c);
        }
    }
    return picture;
}

} // namespace tervale::preview::test
