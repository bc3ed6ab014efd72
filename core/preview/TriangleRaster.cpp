#include "preview/TriangleRaster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tervale::preview {
namespace {

constexpr int SubPixelBits = RasterVertex::SubPixelBits;
constexpr std::int64_t SubPixel = std::int64_t{1} << SubPixelBits;

// The edge function of the edge from p to q at a point: positive on the side
// where the third corner of a clockwise (on the picture) triangle lies.
struct Edge {
    std::int64_t stepX; // change per pixel to the right
    std::int64_t stepY; // change per pixel down
    std::int64_t value; // at the first pixel of the box
    std::int64_t bias;  // 0, or −1 to leave pixel centres on the edge out

    Edge(const RasterVertex& p, const RasterVertex& q, std::int64_t startX, std::int64_t startY)
    {
        const std::int64_t dx = std::int64_t{q.X} - p.X;
        const std::int64_t dy = std::int64_t{q.Y} - p.Y;
        stepX = -dy * SubPixel;
        stepY = dx * SubPixel;
        value = dx * (startY - p.Y) - dy * (startX - p.X);
        // A pixel centre exactly on the edge belongs to the triangle on one
        // side only: the shared edge runs the other way in the neighbour.
        bias = dy > 0 || (dy == 0 && dx < 0) ? 0 : -1;
    }
};

// Rounds to the nearest whole number, halves away from zero, without a call
// into the maths library.
std::int64_t Round(double value)
{
    return static_cast<std::int64_t>(value + (value < 0.0 ? -0.5 : 0.5));
}

// A quantity that varies linearly over the triangle: its value at the first
// pixel of the box and its change per pixel right and down.
struct Gradient {
    double atStart;
    double stepX;
    double stepY;
};

// From the corners' values, weighted by the edge functions (each edge value is
// its corner's weight times the area).
inline Gradient Interpolate(const double (&start)[3], const double (&stepsX)[3], const double (&stepsY)[3], double va,
                            double vb, double vc)
{
    return {start[0] * va + start[1] * vb + start[2] * vc, stepsX[0] * va + stepsX[1] * vb + stepsX[2] * vc,
            stepsY[0] * va + stepsY[1] * vb + stepsY[2] * vc};
}

// A fixed point colour component stepped in whole numbers. The values outside
// the triangle may be anything; the arithmetic wraps, and inside the triangle
// they are back in range.
std::uint32_t Wrapped(double value)
{
    return static_cast<std::uint32_t>(Round(value));
}

// A fixed point colour component: its value at the box's first pixel and its
// change per pixel right and down.
struct FixedStep {
    std::uint32_t atStart;
    std::uint32_t stepX;
    std::uint32_t stepY;
};

// What a triangle's rows are drawn from.
struct Spans {
    Edge edges[3];
    Gradient depth;
    FixedStep colour[3];
};

struct Target {
    std::uint32_t* pixels;
    float* depth;
    std::size_t width;
};

// A triangle whose box holds no more pixels than this is drawn in one colour.
constexpr int FlatBoxPixels = 20;

template <bool Smooth>
void FillSpans(const Spans& spans, const Target& target, int minX, int maxX, int minY, int maxY)
{
    const Edge& e0 = spans.edges[0];
    const Edge& e1 = spans.edges[1];
    const Edge& e2 = spans.edges[2];
    const auto depthStepX = static_cast<float>(spans.depth.stepX);
    const FixedStep red = spans.colour[0];
    const FixedStep green = spans.colour[1];
    const FixedStep blue = spans.colour[2];
    const std::uint32_t flat =
        0xFF000000U | (red.atStart >> 16U) << 16U | (green.atStart >> 16U) << 8U | blue.atStart >> 16U;

    // Everything steps from the box's first pixel, row by row.
    std::int64_t row0 = e0.value + e0.bias;
    std::int64_t row1 = e1.value + e1.bias;
    std::int64_t row2 = e2.value + e2.bias;
    std::uint32_t rowRed = red.atStart;
    std::uint32_t rowGreen = green.atStart;
    std::uint32_t rowBlue = blue.atStart;
    const std::size_t width = target.width;
    for (int py = minY; py <= maxY; ++py) {
        std::int64_t w0 = row0;
        std::int64_t w1 = row1;
        std::int64_t w2 = row2;
        // The pixels a triangle covers in a row are one run: skip to its start...
        int px = minX;
        while (px <= maxX && (w0 | w1 | w2) < 0) {
            w0 += e0.stepX;
            w1 += e1.stepX;
            w2 += e2.stepX;
            ++px;
        }
        const auto skipped = static_cast<std::uint32_t>(px - minX);
        // The depth is worked out afresh on each row, so its rounding does not pile up.
        float z = static_cast<float>(spans.depth.atStart + spans.depth.stepY * static_cast<double>(py - minY) +
                                     spans.depth.stepX * static_cast<double>(skipped));
        std::uint32_t r = rowRed + red.stepX * skipped;
        std::uint32_t g = rowGreen + green.stepX * skipped;
        std::uint32_t bl = rowBlue + blue.stepX * skipped;
        const std::size_t rowStart = static_cast<std::size_t>(py) * width;
        float* depthRow = target.depth + rowStart;
        std::uint32_t* pixelRow = target.pixels + rowStart;
        // ...and draw it to its end. The depth test goes without a branch: on
        // a relief, near and far surfaces alternate in no pattern.
        for (; px <= maxX && (w0 | w1 | w2) >= 0; ++px) {
            const auto x = static_cast<std::size_t>(px);
            const float stored = depthRow[x];
            const bool nearer = z > stored;
            std::uint32_t colour = flat;
            if constexpr (Smooth) {
                colour = 0xFF000000U | (r >> 16U) << 16U | (g >> 16U) << 8U | bl >> 16U;
                r += red.stepX;
                g += green.stepX;
                bl += blue.stepX;
            }
            depthRow[x] = nearer ? z : stored;
            pixelRow[x] = nearer ? colour : pixelRow[x];
            w0 += e0.stepX;
            w1 += e1.stepX;
            w2 += e2.stepX;
            z += depthStepX;
        }
        row0 += e0.stepY;
        row1 += e1.stepY;
        row2 += e2.stepY;
        rowRed += red.stepY;
        rowGreen += green.stepY;
        rowBlue += blue.stepY;
    }
}

} // namespace

bool RasterVertex::Set(float x, float y, float depth, float red, float green, float blue)
{
    if (!(std::fabs(x) < GuardPixels && std::fabs(y) < GuardPixels)) {
        return false; // also refuses NaN
    }
    constexpr float scale = static_cast<float>(SubPixel);
    // Pixel centres are the sample points.
    X = static_cast<std::int32_t>(Round((x - 0.5F) * scale));
    Y = static_cast<std::int32_t>(Round((y - 0.5F) * scale));
    Depth = depth;
    const auto component = [](float value) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0F, 255.0F) * ColourScale + ColourScale / 2.0F);
    };
    Red = component(red);
    Green = component(green);
    Blue = component(blue);
    return true;
}

TriangleRaster::TriangleRaster(ShadedPicture& picture)
    : m_pixels(picture.Pixels()), m_depth(picture.Depth()), m_width(picture.Width()), m_height(picture.Height())
{
}

void TriangleRaster::Draw(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    const std::int64_t area =
        (std::int64_t{b.X} - a.X) * (std::int64_t{c.Y} - a.Y) - (std::int64_t{b.Y} - a.Y) * (std::int64_t{c.X} - a.X);
    if (area <= 0) {
        return;
    }
    // The pixels whose centres the triangle's box holds, cut to the picture.
    const auto firstPixel = [](std::int32_t fixed) {
        return static_cast<int>((std::int64_t{fixed} + SubPixel - 1) >> SubPixelBits);
    };
    const auto lastPixel = [](std::int32_t fixed) { return static_cast<int>(std::int64_t{fixed} >> SubPixelBits); };
    const int minX = std::max(firstPixel(std::min({a.X, b.X, c.X})), 0);
    const int maxX = std::min(lastPixel(std::max({a.X, b.X, c.X})), m_width - 1);
    const int minY = std::max(firstPixel(std::min({a.Y, b.Y, c.Y})), 0);
    const int maxY = std::min(lastPixel(std::max({a.Y, b.Y, c.Y})), m_height - 1);
    if (minX > maxX || minY > maxY) {
        return;
    }

    const std::int64_t startX = std::int64_t{minX} * SubPixel;
    const std::int64_t startY = std::int64_t{minY} * SubPixel;
    const Edge e0(b, c, startX, startY); // weighs corner a
    const Edge e1(c, a, startX, startY); // weighs corner b
    const Edge e2(a, b, startX, startY); // weighs corner c

    const double inverse = 1.0 / static_cast<double>(area);
    const double weights[3] = {static_cast<double>(e0.value) * inverse, static_cast<double>(e1.value) * inverse,
                               static_cast<double>(e2.value) * inverse};
    const double stepsX[3] = {static_cast<double>(e0.stepX) * inverse, static_cast<double>(e1.stepX) * inverse,
                              static_cast<double>(e2.stepX) * inverse};
    const double stepsY[3] = {static_cast<double>(e0.stepY) * inverse, static_cast<double>(e1.stepY) * inverse,
                              static_cast<double>(e2.stepY) * inverse};
    Spans spans{{e0, e1, e2}, Interpolate(weights, stepsX, stepsY, a.Depth, b.Depth, c.Depth), {}};
    const auto [columns, rows] = std::pair{maxX - minX + 1, maxY - minY + 1};
    if (columns * rows <= FlatBoxPixels) {
        // Too small for a change of colour across it to show: one colour, the corners' mean.
        const auto mean = [](std::uint32_t p, std::uint32_t q, std::uint32_t r) { return (p + q + r) / 3; };
        spans.colour[0] = {mean(a.Red, b.Red, c.Red), 0, 0};
        spans.colour[1] = {mean(a.Green, b.Green, c.Green), 0, 0};
        spans.colour[2] = {mean(a.Blue, b.Blue, c.Blue), 0, 0};
        FillSpans<false>(spans, {m_pixels, m_depth, static_cast<std::size_t>(m_width)}, minX, maxX, minY, maxY);
        return;
    }
    const auto smooth = [&](std::uint32_t va, std::uint32_t vb, std::uint32_t vc) {
        const Gradient g = Interpolate(weights, stepsX, stepsY, va, vb, vc);
        return FixedStep{Wrapped(g.atStart), Wrapped(g.stepX), Wrapped(g.stepY)};
    };
    spans.colour[0] = smooth(a.Red, b.Red, c.Red);
    spans.colour[1] = smooth(a.Green, b.Green, c.Green);
    spans.colour[2] = smooth(a.Blue, b.Blue, c.Blue);
    FillSpans<true>(spans, {m_pixels, m_depth, static_cast<std::size_t>(m_width)}, minX, maxX, minY, maxY);
}

void TriangleRaster::DrawBox(const Box& box)
{
    const int shadeFrom = box.x1 - std::max((box.x1 - box.x0) / 3, 1);
    const auto width = static_cast<std::size_t>(m_width);
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, m_height); ++y) {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, m_width); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            if (box.depth <= m_depth[at]) {
                continue;
            }
            const bool onRim = x == box.x0 || y == box.y0 || x == box.x1 - 1 || y == box.y1 - 1;
            m_depth[at] = box.depth;
            m_pixels[at] = onRim ? box.rim : x >= shadeFrom ? box.shade : box.body;
        }
    }
}

} // namespace tervale::preview
