#include "preview/PreviewData.h"

#include <algorithm>
#include <cmath>

#include "shell/NumberText.h"

namespace tervale::preview {
namespace {

using mapview::Colour;
using mapview::Rgb;

constexpr int Extent = PreviewData::Extent;
constexpr float HeightPerUnit = 96.0F;
constexpr std::uint8_t ShamanKind = 7;
constexpr std::uint8_t ShamanClass = 1;
// Player 0 Blue, 1 Red, 2 Yellow, 3 Green.
constexpr std::array<Colour, 4> PlayerColours = {Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 255, 0)};
constexpr Colour AxisColour = Rgb(255, 0, 0);
constexpr Colour MarkerRimColour = Rgb(255, 255, 255);
// The axes stand this many pixels in from the picture's bottom right corner.
constexpr int AxisInset = 50;

int WholeNumber(double value)
{
    return static_cast<int>(shell::RoundHalfEven(value));
}

// A marker's grid coordinate from an object position in half cells: positions
// 0 and 1 fold over to the far edge, and 254 and 255 stay on it.
int MarkerCoordinate(std::uint8_t position)
{
    int value = position / 2 - 64;
    if (value < -Extent) {
        value += 128;
    }
    return value == 64 ? 63 : value;
}

std::uint32_t Component(float value)
{
    return static_cast<std::uint32_t>(std::clamp(WholeNumber(value), 0, 255));
}

// The height at a grid point, in grid units (the world z turned upwards).
float Rise(const PreviewData& data, int i, int j)
{
    return -data.Grid(i, j).World(3);
}

// Whether any land lies in the 3 × 3 block around (i, j), counting only the
// points that lie within -62..62 both ways.
bool LandAround(const PreviewData& data, int i, int j)
{
    float sum = 0.0F;
    for (int a = std::max(i - 1, -Extent + 1); a <= std::min(i + 1, Extent - 1); ++a) {
        for (int b = std::max(j - 1, -Extent + 1); b <= std::min(j + 1, Extent - 1); ++b) {
            sum += Rise(data, a, b);
        }
    }
    return sum > 0.0F;
}

struct ScreenMapping {
    float scale;
    int cx;
    int cy;

    float X(const PreviewPoint& point) const { return scale * point.Transformed(1) + static_cast<float>(cx); }
    float Y(const PreviewPoint& point) const { return scale * point.Transformed(2) + static_cast<float>(cy); }
};

// One family of grid lines: along j for each i when alongJ is set, else along i
// for each j. A step is drawn when land lies around its end or the line is an
// outer row or column; the pen moves on either way.
void DrawGridLines(const PreviewData& data, const ScreenMapping& screen, bool alongJ, PreviewSurface& surface)
{
    const auto at = [&data, alongJ](int line, int step) -> const PreviewPoint& {
        return alongJ ? data.Grid(line, step) : data.Grid(step, line);
    };
    for (int line = -Extent; line <= Extent; ++line) {
        const bool edge = line == -Extent || line == Extent;
        int previousX = WholeNumber(screen.X(at(line, -Extent)));
        int previousY = WholeNumber(screen.Y(at(line, -Extent)));
        for (int step = -Extent + 1; step <= Extent; ++step) {
            const int i = alongJ ? line : step;
            const int j = alongJ ? step : line;
            const PreviewPoint& point = at(line, step);
            const float x = screen.X(point);
            const float y = screen.Y(point);
            if (edge || LandAround(data, i, j)) {
                const float t = Rise(data, i, j);
                const Colour colour = Rgb(Component(96.0F - 8.0F * t), Component(16.0F * t + 64.0F), 0);
                surface.DrawLine(previousX, previousY, x, y, colour);
            }
            previousX = WholeNumber(x);
            previousY = WholeNumber(y);
        }
    }
}

} // namespace

PreviewData::PreviewData()
    : m_grid(static_cast<std::size_t>(Side) * Side), m_markers(static_cast<std::size_t>(Side) * Side, 0)
{
}

void CreatePreviewData(PreviewData& data, const level::Level& level, int pictureWidth, int pictureHeight)
{
    data.Width = pictureWidth;
    data.Height = pictureHeight;
    data.PreviewScale = static_cast<std::int16_t>(WholeNumber(pictureWidth / 192.0));
    data.Eye = EyePoint{};

    for (int i = -Extent; i <= Extent; ++i) {
        for (int j = -Extent; j <= Extent; ++j) {
            const float height = level.Map.Heights(i + 64, j + 64);
            data.Grid(i, j).World =
                Vector4(static_cast<float>(i), static_cast<float>(j), -height / HeightPerUnit, 1.0F);
            data.Marker(i, j) = 0;
        }
    }

    // The last shaman of each player is the one marked.
    struct Mark {
        bool found = false;
        int i = 0;
        int j = 0;
    };
    std::array<Mark, 4> marks{};
    for (const level::ObjectRecord& record : level.Objects) {
        if (record.Player < 4 && record.UnitId1 == ShamanKind && record.UnitId2 == ShamanClass) {
            marks[record.Player] = {true, MarkerCoordinate(record.PosX), MarkerCoordinate(record.PosY)};
        }
    }
    for (std::size_t player = 0; player < marks.size(); ++player) {
        if (marks[player].found) {
            data.Marker(marks[player].i, marks[player].j) = PlayerColours[player];
        }
    }

    data.Axes[0].World = Vector4(10.0F, 0.0F, 0.0F, 1.0F);
    data.Axes[1].World = Vector4(0.0F, 10.0F, 0.0F, 1.0F);
    data.Axes[2].World = Vector4(0.0F, 0.0F, 10.0F, 1.0F);
}

void BuildViewMatrix(Matrix4& m, const EyePoint& eye)
{
    const float d1 = std::sqrt(eye.X * eye.X + eye.Y * eye.Y);
    Matrix4 turn;
    MatIdentity(turn);
    turn(1, 1) = eye.Y / d1;
    turn(1, 2) = eye.X / d1;
    turn(2, 1) = -eye.X / d1;
    turn(2, 2) = eye.Y / d1;

    const float d2 = std::sqrt(eye.X * eye.X + eye.Y * eye.Y + eye.Z * eye.Z);
    Matrix4 tilt;
    MatIdentity(tilt);
    tilt(2, 2) = -eye.Z / d2;
    tilt(2, 3) = -d1 / d2;
    tilt(3, 2) = d1 / d2;
    tilt(3, 3) = -eye.Z / d2;

    MatMultiply(m, turn, tilt);
}

void DrawSurface(PreviewData& data, PreviewSurface& surface)
{
    surface.Clear();
    Matrix4 view;
    BuildViewMatrix(view, data.Eye);
    for (int i = -Extent; i <= Extent; ++i) {
        for (int j = -Extent; j <= Extent; ++j) {
            PreviewPoint& point = data.Grid(i, j);
            TransformPoint(point.Transformed, point.World, view);
        }
    }

    const ScreenMapping screen{static_cast<float>(data.PreviewScale), WholeNumber(data.Width / 2.0),
                               WholeNumber(data.Height / 2.0)};
    DrawGridLines(data, screen, true, surface);
    DrawGridLines(data, screen, false, surface);

    for (int i = -Extent + 1; i <= Extent; ++i) {
        for (int j = -Extent + 1; j <= Extent; ++j) {
            const Colour colour = data.Marker(i, j);
            if (colour == 0) {
                continue;
            }
            const PreviewPoint& point = data.Grid(i, j);
            for (int radius = 1; radius <= 3; ++radius) {
                surface.DrawCircle(screen.X(point), screen.Y(point), radius, colour);
            }
            surface.DrawCircle(screen.X(point), screen.Y(point), 4, MarkerRimColour);
        }
    }

    const double originX = data.Width - AxisInset;
    const double originY = data.Height - AxisInset;
    for (PreviewPoint& axis : data.Axes) {
        TransformPoint(axis.Transformed, axis.World, view);
        surface.DrawLine(originX, originY, screen.scale * axis.Transformed(1) + originX,
                         screen.scale * axis.Transformed(2) + originY, AxisColour);
    }
}

} // namespace tervale::preview
