#pragma once

namespace tervale::preview {

// A point or direction in the shaded view's world: x along the map's columns
// (east), y along its rows (south, down the map picture), z up. The map's
// centre is the origin and one grid cell is one unit.
struct Vec3 {
    float X = 0.0F;
    float Y = 0.0F;
    float Z = 0.0F;
};

inline float Dot(const Vec3& a, const Vec3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// A camera that circles the map's centre. At yaw 0 it stands south of the map
// and looks north, so the map's columns run left to right as in the map
// picture; the yaw turns it clockwise seen from above. The pitch is the angle
// of its view below the horizon (90 looks straight down on the map picture).
struct OrbitCamera {
    static constexpr float DefaultYaw = 30.0F;
    static constexpr float DefaultPitch = 42.0F;
    static constexpr float DefaultDistance = 275.0F;
    static constexpr float MinPitch = 5.0F;
    static constexpr float MaxPitch = 90.0F;
    static constexpr float MinDistance = 30.0F;
    static constexpr float MaxDistance = 800.0F;

    float Yaw = DefaultYaw;           // degrees
    float Pitch = DefaultPitch;       // degrees
    float Distance = DefaultDistance; // grid units from the centre

    // Turns the camera by the given degrees: the yaw wraps into 0..360, the
    // pitch is held in MinPitch..MaxPitch.
    void Turn(float yawDegrees, float pitchDegrees);
    // Moves the camera nearer (factor below 1) or farther, held in MinDistance..MaxDistance.
    void Zoom(float factor);
    void Reset() { *this = OrbitCamera{}; }
};

// The sun as seen from the map: its azimuth in degrees clockwise from north
// (the top of the map picture) and its height above the horizon in degrees.
struct SunDirection {
    float Azimuth = 315.0F;
    float Elevation = 45.0F;

    // The unit vector pointing towards the sun.
    Vec3 Towards() const;
};

// Where the camera stands and how it maps world points to a picture's pixels:
// a perspective projection with a vertical field of view of 40 degrees over
// the picture's shorter side.
class ViewProjection {
public:
    // Points nearer to the eye than this (in grid units along the view) are not drawn.
    static constexpr float NearPlane = 0.5F;

    ViewProjection(const OrbitCamera& camera, int width, int height);

    // The point in view space: x to the right, y up, z the distance along the view.
    Vec3 ToView(const Vec3& world) const
    {
        const Vec3 offset{world.X - m_eye.X, world.Y - m_eye.Y, world.Z - m_eye.Z};
        return {Dot(offset, m_right), Dot(offset, m_up), Dot(offset, m_forward)};
    }
    // A view-space point on the picture: x and y in pixels (pixel (px, py)
    // covers px..px + 1), z the inverse distance 1 / view z (larger is nearer).
    Vec3 ToScreen(const Vec3& view) const
    {
        const float inverse = 1.0F / view.Z;
        return {m_centreX + m_focal * view.X * inverse, m_centreY - m_focal * view.Y * inverse, inverse};
    }
    // ToView then ToScreen of several points at once, Real being a vector of
    // floats: each lane is worked by the same operations in the same order
    // as one point, so it gets the same bits. Always inlined, so that a loop
    // compiled for several processors takes it in.
    template <typename Real>
    __attribute__((always_inline)) void ProjectLanes(Real x, Real y, Real z, Real& viewZ, Real& screenX, Real& screenY,
                                                     Real& inverse) const
    {
        const Real offsetX = x - m_eye.X;
        const Real offsetY = y - m_eye.Y;
        const Real offsetZ = z - m_eye.Z;
        const Real viewX = offsetX * m_right.X + offsetY * m_right.Y + offsetZ * m_right.Z;
        const Real viewY = offsetX * m_up.X + offsetY * m_up.Y + offsetZ * m_up.Z;
        viewZ = offsetX * m_forward.X + offsetY * m_forward.Y + offsetZ * m_forward.Z;
        inverse = 1.0F / viewZ;
        screenX = m_centreX + m_focal * viewX * inverse;
        screenY = m_centreY - m_focal * viewY * inverse;
    }
    // ToScreen(ToView(world)); meaningful only in front of the near plane.
    Vec3 Project(const Vec3& world) const { return ToScreen(ToView(world)); }
    float Focal() const { return m_focal; }

private:
    Vec3 m_eye;
    Vec3 m_right;
    Vec3 m_up;
    Vec3 m_forward;
    float m_focal;
    float m_centreX;
    float m_centreY;
};

} // namespace tervale::preview
