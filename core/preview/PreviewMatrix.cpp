/*
 * Builds and multiplies 4 × 4 matrices and applies them to points as row vectors, so in a product
 * A × B the effect of A comes first.
 */
#include "preview/PreviewMatrix.h"

namespace tervale::preview {

void MatIdentity(Matrix4& m)
{
    for (int r = 1; r <= 4; ++r) {
        for (int n = 1; n <= 4; ++n) {
            m(r, n) = r == n ? 1.0F : 0.0F;
        }
    }
}

void MatMultiply(Matrix4& r, const Matrix4& a, const Matrix4& b)
{
    // Collected apart because r may be an operand whose cells are still being read.
    Matrix4 product;
    for (int row = 1; row <= 4; ++row) {
        for (int n = 1; n <= 4; ++n) {
            float sum = 0.0F;
            for (int k = 1; k <= 4; ++k) {
                sum += a(row, k) * b(k, n);
            }
            product(row, n) = sum;
        }
    }
    r = product;
}

void TransformPoint(Vector4& out, const Vector4& v, const Matrix4& m)
{
    Vector4 result;
    for (int n = 1; n <= 4; ++n) {
        float sum = 0.0F;
        for (int k = 1; k <= 4; ++k) {
            sum += v(k) * m(k, n);
        }
        result(n) = sum;
    }
    // BuildViewMatrix leaves w at 1, so its points pass through this division unchanged.
    const float w = result(4);
    for (int n = 1; n <= 3; ++n) {
        result(n) /= w;
    }
    result(4) = 1.0F;
    out = result;
}

} // namespace tervale::preview
