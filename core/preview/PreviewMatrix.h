#pragma once

#include <array>
#include <cstddef>

namespace tervale::preview {

// A 4 × 4 matrix of single-precision numbers, rows and columns numbered 1..4.
class Matrix4 {
public:
    float& operator()(int row, int column) { return m_cells[Index(row, column)]; }
    float operator()(int row, int column) const { return m_cells[Index(row, column)]; }

private:
    static constexpr std::size_t Index(int row, int column)
    {
        return static_cast<std::size_t>((row - 1) * 4 + (column - 1));
    }
    std::array<float, 16> m_cells{};
};

// A point (x, y, z, w) used as a row vector, components numbered 1..4.
class Vector4 {
public:
    Vector4() = default;
    Vector4(float x, float y, float z, float w) : m_components{x, y, z, w} {}

    float& operator()(int component) { return m_components[Index(component)]; }
    float operator()(int component) const { return m_components[Index(component)]; }

private:
    static constexpr std::size_t Index(int component) { return static_cast<std::size_t>(component - 1); }
    std::array<float, 4> m_components{};
};

// M(r, n) = 1 where r = n, else 0.
void MatIdentity(Matrix4& m);

// R = A × B. R may be A or B.
void MatMultiply(Matrix4& r, const Matrix4& a, const Matrix4& b);

// out = v × M, then x, y and z divided by w and w set to 1. out may be v.
void TransformPoint(Vector4& out, const Vector4& v, const Matrix4& m);

} // namespace tervale::preview
