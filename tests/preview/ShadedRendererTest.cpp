#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "preview/ShadedRenderer.h"
#include "preview/TriangleRaster.h"

namespace tervale::test {
namespace {

using mapview::Colour;
using mapview::Rgb;
using namespace tervale::preview;

int Brightness(Colour colour)
{
    return mapview::Red(colour) + mapview::Green(colour) + mapview::Blue(colour);
}

class ShadedRendererTest : public ::testing::Test {
protected:
    ShadedPicture Render(int width = 320, int height = 240)
    {
        ShadedPicture picture(width, height);
        renderer.Render(level, marks, options, picture);
        return picture;
    }
    void AddObject(int slot, std::uint8_t player, std::uint8_t kind, std::uint8_t cls, std::uint8_t x, std::uint8_t y)
    {
        level::ObjectRecord& record = level.Objects.Record(slot);
        record.Player = player;
        record.UnitId1 = kind;
        record.UnitId2 = cls;
        record.PosX = x;
        record.PosY = y;
    }
    // The picture's colours and how often each occurs.
    static std::map<Colour, int> Colours(const ShadedPicture& picture)
    {
        std::map<Colour, int> seen;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                ++seen[picture.Pixel(x, y)];
            }
        }
        return seen;
    }

    level::Level level;
    mapview::MapState marks;
    ShadedOptions options;
    ShadedRenderer renderer;
};

TEST_F(ShadedRendererTest, AFlatLevelAtHeightZeroIsWaterOnly)
{
    for (const float pitch : {OrbitCamera::DefaultPitch, 90.0F, 5.0F}) {
        options.Camera.Pitch = pitch;
        const ShadedPicture picture = Render();
        const auto colours = Colours(picture);
        ASSERT_EQ(colours.size(), 2U) << pitch;
        EXPECT_TRUE(colours.count(ShadedBackground));
        const Colour water = picture.Pixel(160, 120); // the map's centre
        EXPECT_NE(water, ShadedBackground);
        EXPECT_GT(mapview::Blue(water), mapview::Red(water));
        EXPECT_GT(mapview::Blue(water), mapview::Green(water));
    }
}

TEST_F(ShadedRendererTest, ARaisedCellIsBrighterOnItsSunSide)
{
    level.Map.Heights(64, 64) = 400;
    options.Camera = {0.0F, 90.0F, 40.0F}; // straight down from close by
    // Sun from the east, west, north and south: the slope facing it is
    // brighter than the one turned away.
    const struct {
        float azimuth;
        float towardsX, towardsY;
    } suns[] = {{90.0F, 1.0F, 0.0F}, {270.0F, -1.0F, 0.0F}, {0.0F, 0.0F, -1.0F}, {180.0F, 0.0F, 1.0F}};
    for (const auto& sun : suns) {
        options.Sun = {sun.azimuth, 50.0F};
        const ShadedPicture picture = Render();
        const ViewProjection view(options.Camera, picture.Width(), picture.Height());
        const float peak = 400.0F * ShadedRenderer::HeightUnit;
        const auto at = [&](float side) {
            // Halfway down the slope from the peak (the centre of cell 64, 64) on one side.
            const Vec3 p =
                view.Project({-0.5F + 0.5F * side * sun.towardsX, -0.5F + 0.5F * side * sun.towardsY, peak / 2.0F});
            return picture.Pixel(static_cast<int>(p.X), static_cast<int>(p.Y));
        };
        EXPECT_GT(Brightness(at(1.0F)), Brightness(at(-1.0F)) + 30) << sun.azimuth;
    }
}

TEST_F(ShadedRendererTest, AnObjectShowsItsMarkerColourWhereItStands)
{
    level.Map.Fill(300); // green land all over
    const struct {
        std::uint8_t player, kind, cls, x, y;
        int selected;
        Colour colour;
    } cases[] = {
        {1, 7, 1, 130, 130, 0, Rgb(255, 0, 0)},      // a red shaman
        {2, 2, 1, 60, 200, 0, Rgb(255, 255, 0)},     // a yellow warrior
        {255, 1, 5, 200, 40, 0, Rgb(128, 128, 128)}, // a tree
        {0, 1, 1, 100, 90, 4, Rgb(255, 255, 255)},   // the selected object
    };
    for (const auto& c : cases) {
        level.Objects.Clear();
        marks.SelectedObject = c.selected;
        const auto count = [&] {
            const ShadedPicture picture = Render(400, 300);
            const ViewProjection view(options.Camera, picture.Width(), picture.Height());
            const Vec3 foot = view.Project(ShadedRenderer::ObjectFoot(level, level.Objects.Record(4), 1.0F));
            int found = 0;
            for (int dy = -12; dy <= 1; ++dy) {
                for (int dx = -4; dx <= 4; ++dx) {
                    found += picture.Pixel(static_cast<int>(foot.X) + dx, static_cast<int>(foot.Y) + dy) == c.colour;
                }
            }
            return found;
        };
        level::ObjectRecord& record = level.Objects.Record(4);
        record.PosX = c.x;
        record.PosY = c.y;
        EXPECT_EQ(count(), 0) << "before the object is there";
        AddObject(4, c.player, c.kind, c.cls, c.x, c.y);
        EXPECT_GE(count(), 4) << int(c.player);
    }
}

TEST_F(ShadedRendererTest, TurningHalfWayRoundMirrorsAMirrorSymmetricLevel)
{
    // Symmetric from north to south, not from east to west: a ridge west of
    // the centre, a hill east of it and a lake across the middle.
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 64; ++y) {
            const int ridge = std::max(0, 600 - 40 * std::abs(x - 30));
            const int hill = std::max(0, 900 - 30 * (std::abs(x - 95) + std::abs(y - 40)));
            const auto h = static_cast<std::int16_t>(y > 56 ? 0 : std::max(ridge, hill) + 20);
            level.Map.Heights(x, y) = h;
            level.Map.Heights(x, 129 - y) = h;
        }
    }
    options.Camera = {0.0F, 35.0F, 180.0F};
    options.Sun = {90.0F, 40.0F}; // from the east: the sun too is symmetric from north to south
    const ShadedPicture north = Render();
    options.Camera.Yaw = 180.0F;
    const ShadedPicture south = Render();
    // Colours apart by more than a shade: a cell's two triangles are split
    // along the same diagonal both ways where its corners give no preference,
    // and a small triangle takes its corners' mean colour, so the mirrored
    // pictures may differ by a shade here and there.
    const auto apart = [](Colour a, Colour b) {
        return std::abs(mapview::Red(a) - mapview::Red(b)) > 8 || std::abs(mapview::Green(a) - mapview::Green(b)) > 8 ||
               std::abs(mapview::Blue(a) - mapview::Blue(b)) > 8;
    };
    int mirrored = 0;
    int same = 0;
    for (int y = 0; y < north.Height(); ++y) {
        for (int x = 0; x < north.Width(); ++x) {
            mirrored += apart(north.Pixel(x, y), south.Pixel(north.Width() - 1 - x, y));
            same += apart(north.Pixel(x, y), south.Pixel(x, y));
        }
    }
    const int total = north.Width() * north.Height();
    // Pixels on the edges between triangles may fall to the other side.
    EXPECT_LT(mirrored, total / 100);
    EXPECT_GT(same, total / 10);
}

TEST_F(ShadedRendererTest, TheSameInputsGiveTheSameBytes)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 91) % 700 - 50);
        }
    }
    AddObject(1, 1, 7, 1, 30, 60);
    AddObject(2, 255, 1, 5, 200, 100);
    const struct {
        OrbitCamera camera;
        float exaggeration;
        int width, height;
    } cases[] = {
        {{}, 1.0F, 320, 240},
        {{123.0F, 12.0F, 30.0F}, 20.0F, 200, 300}, // the eye inside the mountains: clipped at the near plane
        {{300.0F, 90.0F, 800.0F}, 0.1F, 1, 1},
        {{45.0F, 60.0F, 30.0F}, 5.0F, 3, 700},
    };
    for (const auto& c : cases) {
        options.Camera = c.camera;
        options.Exaggeration = c.exaggeration;
        const std::vector<std::uint8_t> first = Render(c.width, c.height).RgbBytes();
        ShadedRenderer fresh;
        ShadedPicture again(c.width, c.height);
        fresh.Render(level, marks, options, again);
        EXPECT_EQ(again.RgbBytes(), first) << c.camera.Yaw;
        EXPECT_EQ(Render(c.width, c.height).RgbBytes(), first) << "a renderer used before";
        // Drawn in bands on several threads, more bands than rows included;
        // the bands' bounds follow their times from frame to frame.
        for (const int bands : {1, 2, 3, 7}) {
            ShadedRenderer banded(bands);
            ShadedPicture picture(c.width, c.height);
            for (int frame = 0; frame < 3; ++frame) {
                banded.Render(level, marks, options, picture);
                EXPECT_EQ(picture.RgbBytes(), first) << c.camera.Yaw << " in " << bands << " bands";
            }
        }
    }
    options = {};
    const auto start = Render().RgbBytes();
    options.Camera.Turn(1.0F, 0.0F);
    EXPECT_NE(Render().RgbBytes(), start);

    // The renderer keeps the lit mesh between frames: after an edit it draws
    // what a fresh renderer draws.
    const struct {
        const char* edit;
        void (*apply)(level::Level&, ShadedOptions&);
    } edits[] = {
        {"a height", [](level::Level& l, ShadedOptions&) { l.Map.Heights(64, 64) = 900; }},
        {"a shore", [](level::Level& l, ShadedOptions&) { l.Map.Heights(70, 60) = 0; }},
        {"the sun", [](level::Level&, ShadedOptions& o) { o.Sun.Azimuth = 90.0F; }},
        {"the exaggeration", [](level::Level&, ShadedOptions& o) { o.Exaggeration = 3.0F; }},
    };
    for (const auto& e : edits) {
        const auto before = Render().RgbBytes();
        e.apply(level, options);
        ShadedRenderer fresh;
        ShadedPicture expected(320, 240);
        fresh.Render(level, marks, options, expected);
        const auto after = Render().RgbBytes();
        EXPECT_EQ(after, expected.RgbBytes()) << e.edit;
        EXPECT_NE(after, before) << e.edit;
    }
}

TEST(OrbitCameraTest, TurnsWrapTheYawAndHoldThePitchAndDistance)
{
    const struct {
        float yaw, pitch, zoom;
        float wantYaw, wantPitch, wantDistance;
    } cases[] = {
        {20.0F, 10.0F, 0.5F, OrbitCamera::DefaultYaw + 20.0F, OrbitCamera::DefaultPitch + 10.0F,
         OrbitCamera::DefaultDistance / 2.0F},
        {-OrbitCamera::DefaultYaw - 10.0F, -100.0F, 0.01F, 350.0F, OrbitCamera::MinPitch, OrbitCamera::MinDistance},
        {690.0F - OrbitCamera::DefaultYaw, 100.0F, 100.0F, 330.0F, OrbitCamera::MaxPitch, OrbitCamera::MaxDistance},
    };
    for (const auto& c : cases) {
        OrbitCamera camera;
        camera.Turn(c.yaw, c.pitch);
        camera.Zoom(c.zoom);
        EXPECT_FLOAT_EQ(camera.Yaw, c.wantYaw);
        EXPECT_FLOAT_EQ(camera.Pitch, c.wantPitch);
        EXPECT_FLOAT_EQ(camera.Distance, c.wantDistance);
        camera.Reset();
        EXPECT_EQ(camera.Yaw, OrbitCamera::DefaultYaw);
    }
}

TEST(TriangleRasterTest, TrianglesSharingAnEdgeCoverEachPixelOnce)
{
    // A fan around a centre whose corners lie on pixel centres and between
    // them: every pixel of the covered area belongs to exactly one triangle.
    const float centre[2] = {20.5F, 20.5F};
    const float ring[][2] = {{4.5F, 3.5F},    {30.25F, 5.0F}, {38.5F, 22.5F},
                             {33.0F, 37.75F}, {12.5F, 36.5F}, {2.0F, 20.5F}};
    constexpr int corners = 6;
    std::vector<int> covered(40 * 40, 0);
    for (int k = 0; k < corners; ++k) {
        ShadedPicture picture(40, 40);
        picture.Clear(0);
        TriangleRaster raster(picture);
        RasterVertex a;
        RasterVertex b;
        RasterVertex c;
        ASSERT_TRUE(a.Set(centre[0], centre[1], 1.0F, 255, 255, 255));
        ASSERT_TRUE(b.Set(ring[k][0], ring[k][1], 1.0F, 255, 255, 255));
        ASSERT_TRUE(c.Set(ring[(k + 1) % corners][0], ring[(k + 1) % corners][1], 1.0F, 255, 255, 255));
        raster.Draw(a, b, c);
        raster.Draw(a, c, b); // the back face draws nothing
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                covered[static_cast<std::size_t>(y * 40 + x)] += picture.Pixel(x, y) == Rgb(255, 255, 255);
            }
        }
    }
    int inside = 0;
    for (const int times : covered) {
        EXPECT_LE(times, 1);
        inside += times;
    }
    EXPECT_GT(inside, 700);
    EXPECT_EQ(covered[20 * 40 + 20], 1);
    EXPECT_EQ(covered[0], 0);

    RasterVertex far;
    EXPECT_FALSE(far.Set(NAN, 0, 1, 0, 0, 0));
    EXPECT_FALSE(far.Set(1e9F, 0, 1, 0, 0, 0));
}

} // namespace
} // namespace tervale::test
