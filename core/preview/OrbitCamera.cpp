/*
 * Turns a camera's angles and distance into the eye point, axes and focal length that map world
 * points to pixels, and the sun's angles into a direction. Angles are worked in double precision
 * and narrowed to float at the end. A ViewProjection keeps no link to its camera, so a later Turn
 * or Zoom needs a new one.
 */
#include "preview/OrbitCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tervale::preview {
namespace {

constexpr double FieldOfView = 40.0;

struct SinCos {
    double sin;
    double cos;
};

// The sine and cosine of an angle in degrees, exact at the quarter turns so
// that views turned by 90 or 180 degrees are exact turns of each other.
SinCos SinCosDegrees(double degrees)
{
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0.0) {
        reduced += 360.0;
    }
    if (reduced == 0.0) {
        return {0.0, 1.0};
    }
    if (reduced == 90.0) {
        return {1.0, 0.0};
    }
    if (reduced == 180.0) {
        return {0.0, -1.0};
    }
    if (reduced == 270.0) {
        return {-1.0, 0.0};
    }
    const double radians = reduced * std::numbers::pi / 180.0;
    return {std::sin(radians), std::cos(radians)};
}

Vec3 ToVec3(double x, double y, double z)
{
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

} // namespace

void OrbitCamera::Turn(float yawDegrees, float pitchDegrees)
{
    // fmod keeps the sign of its first operand: yaw 30 turned by -50 gives -20, which becomes 340.
    float yaw = std::fmod(Yaw + yawDegrees, 360.0F);
    if (yaw < 0.0F) {
        yaw += 360.0F;
    }
    Yaw = yaw;
    Pitch = std::clamp(Pitch + pitchDegrees, MinPitch, MaxPitch);
}

void OrbitCamera::Zoom(float factor)
{
    Distance = std::clamp(Distance * factor, MinDistance, MaxDistance);
}

Vec3 SunDirection::Towards() const
{
    const SinCos azimuth = SinCosDegrees(Azimuth);
    const SinCos elevation = SinCosDegrees(Elevation);
    return ToVec3(azimuth.sin * elevation.cos, -azimuth.cos * elevation.cos, elevation.sin);
}

ViewProjection::ViewProjection(const OrbitCamera& camera, int width, int height)
{
    const SinCos yaw = SinCosDegrees(camera.Yaw);
    // The camera's fields can be set without Turn or Zoom, so pitch is bounded again here, and
    // distance below.
    const SinCos pitch = SinCosDegrees(std::clamp(camera.Pitch, OrbitCamera::MinPitch, OrbitCamera::MaxPitch));
    // Level ahead of the camera, the right-hand side, then the view tilted down.
    const double aheadX = yaw.sin;
    const double aheadY = -yaw.cos;
    m_right = ToVec3(yaw.cos, yaw.sin, 0.0);
    m_forward = ToVec3(aheadX * pitch.cos, aheadY * pitch.cos, -pitch.sin);
    // At pitch 90 this equals the level direction ahead, so looking straight down still has a
    // definite up.
    m_up = ToVec3(aheadX * pitch.sin, aheadY * pitch.sin, pitch.cos);
    const double distance = std::max(static_cast<double>(camera.Distance), 1.0);
    m_eye = ToVec3(-aheadX * pitch.cos * distance, -aheadY * pitch.cos * distance, pitch.sin * distance);
    // Held to at least 1 pixel so that an empty picture keeps a positive focal length; 617 × 337
    // gives 168.5 / tan 20°, about 463.
    const double halfSide = std::max(std::min(width, height), 1) / 2.0;
    m_focal = static_cast<float>(halfSide / std::tan(FieldOfView / 2.0 * std::numbers::pi / 180.0));
    m_centreX = static_cast<float>(width) / 2.0F;
    m_centreY = static_cast<float>(height) / 2.0F;
}

} // namespace tervale::preview
