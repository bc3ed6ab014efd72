#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "preview/PreviewData.h"
#include "preview/RasterSurface.h"

namespace tervale::test {
namespace {

using mapview::Colour;
using mapview::Rgb;
using namespace tervale::preview;

// Keeps what the preview draws, in order.
class RecordingSurface : public PreviewSurface {
public:
    struct Line {
        double x1, y1, x2, y2;
        Colour colour;
    };
    struct Circle {
        double x, y, radius;
        Colour colour;
    };

    void Clear() override
    {
        ++clears;
        lines.clear();
        circles.clear();
    }
    void DrawLine(double x1, double y1, double x2, double y2, Colour colour) override
    {
        lines.push_back({x1, y1, x2, y2, colour});
    }
    void DrawCircle(double x, double y, double radius, Colour colour) override
    {
        circles.push_back({x, y, radius, colour});
    }

    int clears = 0;
    std::vector<Line> lines;
    std::vector<Circle> circles;
};

constexpr Colour SeaLevel = Rgb(96, 64, 0);
constexpr Colour AxisRed = Rgb(255, 0, 0);
constexpr int BorderSegments = 4 * 126;

// Draws a level with the window's picture size.
class PreviewTest : public ::testing::Test {
protected:
    void Draw()
    {
        CreatePreviewData(data, level, PreviewPictureWidth, PreviewPictureHeight);
        DrawSurface(data, surface);
    }
    // Where DrawSurface puts grid point (i, j).
    std::pair<double, double> Screen(int i, int j) const
    {
        const PreviewPoint& point = data.Grid(i, j);
        return {data.PreviewScale * point.Transformed(1) + 308.0F, data.PreviewScale * point.Transformed(2) + 168.0F};
    }
    std::vector<RecordingSurface::Line> GridLines() const { return {surface.lines.begin(), surface.lines.end() - 3}; }
    void AddObject(int slot, std::uint8_t player, std::uint8_t kind, std::uint8_t cls, std::uint8_t x, std::uint8_t y)
    {
        level::ObjectRecord& record = level.Objects.Record(slot);
        record.Player = player;
        record.UnitId1 = kind;
        record.UnitId2 = cls;
        record.PosX = x;
        record.PosY = y;
    }

    level::Level level;
    PreviewData data;
    RecordingSurface surface;
};

TEST(PreviewMatrixTest, MultiplyAndTransformFollowRowVectors)
{
    Matrix4 a;
    Matrix4 b;
    for (int r = 1; r <= 4; ++r) {
        for (int n = 1; n <= 4; ++n) {
            a(r, n) = static_cast<float>(r * 10 + n);
            b(r, n) = static_cast<float>(r == n ? 2 : (r == 1 && n == 4 ? 1 : 0));
        }
    }
    Matrix4 identity;
    MatIdentity(identity);
    Matrix4 r;
    MatMultiply(r, a, identity);
    MatMultiply(r, r, b); // the result may be an argument
    EXPECT_EQ(r(2, 1), 42.0F);
    EXPECT_EQ(r(2, 4), 21.0F + 2.0F * 24.0F); // column 4 takes A(r, 1) × B(1, 4)
    EXPECT_EQ(r(4, 4), 41.0F + 2.0F * 44.0F);

    // A w of 2 halves x, y and z, and w comes out as 1.
    Matrix4 scale;
    MatIdentity(scale);
    scale(4, 4) = 2.0F;
    scale(1, 2) = 1.0F; // y' gains x
    Vector4 out;
    TransformPoint(out, Vector4(4.0F, 6.0F, 8.0F, 1.0F), scale);
    EXPECT_EQ(out(1), 2.0F);
    EXPECT_EQ(out(2), 5.0F);
    EXPECT_EQ(out(3), 4.0F);
    EXPECT_EQ(out(4), 1.0F);
}

TEST(PreviewMatrixTest, TheViewIsParallelSoWStaysOne)
{
    Matrix4 view;
    BuildViewMatrix(view, EyePoint{});
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(view(r, 4), 0.0F);
    }
    EXPECT_EQ(view(4, 4), 1.0F);
    for (const Vector4& point : {Vector4(-63, -63, 0, 1), Vector4(63, 17, -10.6F, 1), Vector4(0, 0, 10, 1)}) {
        Vector4 out;
        TransformPoint(out, point, view);
        Vector4 unscaled;
        for (int n = 1; n <= 4; ++n) {
            for (int k = 1; k <= 4; ++k) {
                unscaled(n) += point(k) * view(k, n);
            }
        }
        EXPECT_EQ(unscaled(4), 1.0F);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(out(n), unscaled(n)); // the division by w changes nothing
        }
    }
    // The eye looks along its own direction: the eye point itself lands on the screen's centre.
    Vector4 eye;
    TransformPoint(eye, Vector4(-31, -47, 30, 1), view);
    EXPECT_NEAR(eye(1), 0.0F, 1e-4F);
    EXPECT_NEAR(eye(2), 0.0F, 1e-4F);
}

TEST_F(PreviewTest, ScaleFollowsThePictureWidth)
{
    for (const auto& [width, scale] : {std::pair{617, 3}, {9255, 48}, {96, 0}, {288, 2}, {480, 2}}) {
        CreatePreviewData(data, level, width, 100);
        EXPECT_EQ(data.PreviewScale, scale) << width; // halves go to the even neighbour
    }
}

TEST_F(PreviewTest, AFlatLevelDrawsOnlyTheBorderAndTheAxes)
{
    Draw();
    EXPECT_EQ(surface.clears, 1);
    EXPECT_TRUE(surface.circles.empty());
    ASSERT_EQ(surface.lines.size(), BorderSegments + 3U);
    for (const auto& line : GridLines()) {
        EXPECT_EQ(line.colour, SeaLevel);
        bool onBorder = false;
        for (int k = -63; k <= 63; ++k) {
            for (const auto& [i, j] : {std::pair{k, -63}, {k, 63}, {-63, k}, {63, k}}) {
                const auto [x, y] = Screen(i, j);
                onBorder = onBorder || (std::abs(line.x2 - x) < 1e-3 && std::abs(line.y2 - y) < 1e-3);
            }
        }
        EXPECT_TRUE(onBorder) << line.x2 << ", " << line.y2;
    }
    // Each border line starts where the previous one ended, rounded to whole pixels.
    EXPECT_EQ(surface.lines[1].x1, std::nearbyint(surface.lines[0].x2));
    EXPECT_EQ(surface.lines[1].y1, std::nearbyint(surface.lines[0].y2));

    for (std::size_t axis = 0; axis < 3; ++axis) {
        const auto& line = surface.lines[BorderSegments + axis];
        EXPECT_EQ(line.colour, AxisRed);
        EXPECT_EQ(line.x1, PreviewPictureWidth - 50);
        EXPECT_EQ(line.y1, PreviewPictureHeight - 50);
    }
    // Heights rise towards negative z, so the z axis points straight down the screen.
    EXPECT_NEAR(surface.lines.back().x2, PreviewPictureWidth - 50, 1e-3);
    EXPECT_GT(surface.lines.back().y2, PreviewPictureHeight - 50 + 20);
}

TEST_F(PreviewTest, LandDrawsTheLinesOfTheBlockAroundIt)
{
    level.Map.Heights(64, 64) = 96; // grid point (0, 0), one unit high
    Draw();
    const auto lines = GridLines();
    // Along j and along i, the nine steps that end next to the land.
    ASSERT_EQ(lines.size(), BorderSegments + 18U);
    int raised = 0;
    for (const auto& line : lines) {
        raised += line.colour == Rgb(88, 80, 0) ? 1 : 0;
    }
    EXPECT_EQ(raised, 2); // the two steps that end on the land itself

    // Land on the outer column counts for no block, only for its colour.
    level.Map.Fill(0);
    level.Map.Heights(127, 64) = 1024; // grid point (63, 0)
    Draw();
    ASSERT_EQ(surface.lines.size(), BorderSegments + 3U);
    int green = 0;
    for (const auto& line : GridLines()) {
        green += line.colour == Rgb(11, 235, 0) ? 1 : 0;
    }
    EXPECT_EQ(green, 1);
}

TEST_F(PreviewTest, ShamansAreMarkedInTheirPlayersColours)
{
    const struct {
        std::uint8_t player, x, y;
        int i, j;
        Colour colour;
    } cases[] = {
        {1, 130, 130, 1, 1, Rgb(255, 0, 0)},   {0, 0, 130, 63, 1, Rgb(0, 0, 255)}, {2, 1, 2, 63, -63, Rgb(255, 255, 0)},
        {3, 255, 254, 63, 63, Rgb(0, 255, 0)}, {1, 128, 1, 0, 63, Rgb(255, 0, 0)},
    };
    for (const auto& c : cases) {
        level.Objects.Clear();
        AddObject(10, c.player, 7, 1, c.x, c.y);
        Draw();
        EXPECT_EQ(data.Marker(c.i, c.j), c.colour) << int(c.x) << ", " << int(c.y);
        if (c.j == -63) {
            EXPECT_TRUE(surface.circles.empty()); // the first row and column are never marked on screen
            continue;
        }
        ASSERT_EQ(surface.circles.size(), 4U);
        const auto [x, y] = Screen(c.i, c.j);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(surface.circles[k].radius, static_cast<double>(k + 1));
            EXPECT_EQ(surface.circles[k].colour, k < 3 ? c.colour : Rgb(255, 255, 255));
            EXPECT_NEAR(surface.circles[k].x, x, 1e-3);
            EXPECT_NEAR(surface.circles[k].y, y, 1e-3);
        }
    }
}

TEST_F(PreviewTest, OnlyTheLastShamanOfAPlayerIsMarked)
{
    AddObject(1, 1, 7, 1, 130, 130);
    AddObject(5, 1, 7, 1, 20, 40);   // replaces slot 1
    AddObject(6, 255, 7, 1, 60, 60); // nature owns no shaman
    AddObject(7, 2, 7, 2, 80, 80);   // another kind
    AddObject(8, 4, 7, 1, 100, 100); // no player
    Draw();
    EXPECT_EQ(data.Marker(1, 1), 0U);
    EXPECT_EQ(data.Marker(-54, -44), Rgb(255, 0, 0));
    EXPECT_EQ(surface.circles.size(), 4U);
    EXPECT_EQ(level.Objects.Record(1).PosX, 130); // the level is only read
}

TEST(RasterSurfaceTest, DrawsOnePixelLinesAndCircleOutlinesCutAtTheEdges)
{
    RasterSurface raster(12, 10);
    const Colour white = Rgb(255, 255, 255);
    raster.DrawLine(1.4, 1, 4.6, 1, white);
    for (int x = 0; x <= 6; ++x) {
        EXPECT_EQ(raster.Pixel(x, 1), x >= 1 && x <= 5 ? white : 0U) << x;
    }
    raster.DrawCircle(6, 6, 2, Rgb(1, 2, 3));
    for (const auto& [x, y] : {std::pair{8, 6}, {4, 6}, {6, 8}, {6, 4}}) {
        EXPECT_EQ(raster.Pixel(x, y), Rgb(1, 2, 3));
    }
    EXPECT_EQ(raster.Pixel(6, 6), 0U);
    EXPECT_EQ(raster.Bytes()[(6 * 12 + 8) * 3 + 2], 3);

    raster.DrawLine(-1e9, 5, 1e9, 5, white); // cut to the picture
    raster.DrawLine(NAN, 0, 3, 3, white);
    raster.DrawCircle(11, 9, 1e12, white);
    EXPECT_EQ(raster.Pixel(0, 5), white);
    EXPECT_EQ(raster.Pixel(11, 5), white);
    raster.Clear();
    EXPECT_EQ(raster.Pixel(0, 5), 0U);
}

// FNV-1a over the picture's bytes.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001B3ULL;
    }
    return hash;
}

// The wire frame of a fixed level, pixel for pixel as it was drawn before the
// shaded view was added beside it: what the preview window and `tervale-cli
// preview` without --shaded show must not move.
TEST_F(PreviewTest, TheWireFrameKeepsItsPixels)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            const int ridge = std::abs(x - 40) + std::abs(y - 70);
            level.Map.Heights(x, y) = static_cast<std::int16_t>(std::max(0, 900 - 12 * ridge) + (x * 7 + y * 13) % 50);
        }
    }
    AddObject(3, 1, 7, 1, 80, 140);
    AddObject(9, 2, 7, 1, 200, 30);
    const struct {
        int width, height;
        std::uint64_t fingerprint;
    } cases[] = {
        {PreviewPictureWidth, PreviewPictureHeight, 6203210308711132553ULL},
        {960, 540, 13257966347624706703ULL},
    };
    for (const auto& c : cases) {
        CreatePreviewData(data, level, c.width, c.height);
        RasterSurface raster(c.width, c.height);
        DrawSurface(data, raster);
        EXPECT_EQ(Fingerprint(raster.Bytes()), c.fingerprint) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace tervale::test
