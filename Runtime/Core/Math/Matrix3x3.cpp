/*
 * Implements the 3x3 matrix operations, among them inversion and building rotations. Inversion
 * borrows the 4x4 elimination by widening the matrix and cutting the result back. Operations work
 * in place, and those that cannot fail return the matrix for chaining.
 */
#include "Runtime/Core/Math/Matrix3x3.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix3x4Padded(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

// Computes this * other. The local result keeps the inputs intact while they are still being read,
// also when other is this matrix.
Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& other)
{
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) =
                Get(r, 0) * other.Get(0, c) + Get(r, 1) * other.Get(1, c) + Get(r, 2) * other.Get(2, c);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

// The added row and column are those of the identity, so the 4x4 is singular exactly when the 3x3
// is. On failure the zeros written by the 4x4 routine are copied back.
bool Matrix3x3f::Invert()
{
    Matrix4x4f expanded;
    expanded.FromMatrix3x3(*this);
    const bool success = InvertMatrix4x4Full(expanded, expanded);
    FromMatrix3x4Padded(expanded);
    return success;
}

// A scale of (2, 1, 1) becomes (0.5, 1, 1), which keeps normals perpendicular to the stretched
// surface.
bool Matrix3x3f::InvertTranspose()
{
    const bool success = Invert();
    Transpose();
    return success;
}

// Rodrigues' formula, with the angle in radians. About z by a quarter turn, element (1, 0) is 1
// and (0, 1) is -1, so x turns to y.
Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(1, 0) = t * x * y + s * z;
    Get(2, 0) = t * x * z - s * y;
    Get(0, 1) = t * x * y - s * z;
    Get(1, 1) = c + t * y * y;
    Get(2, 1) = t * y * z + s * x;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& f, const Vector3f& t)
{
    const float e = Dot(f, t);
    const double bound = 1.0 - static_cast<double>(0.000001f);
    if (e > bound)
        return SetIdentity();

    if (e < -bound)
    {
        // Opposite directions: a half turn about an axis perpendicular to both.
        Vector3f left(0.0f, f.z, -f.y);
        // When f lies almost along x, the first choice is too short to normalise, so a vector
        // perpendicular to f in the xz plane replaces it.
        if (f.y * f.y + f.z * f.z < 0.000001f)
            left = Vector3f(-f.z, 0.0f, f.x);
        left = Normalize(left);
        const Vector3f up = Cross(left, f);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = up[r] * up[c] - f[r] * f[c] - left[r] * left[c];
        return *this;
    }

    // For unit inputs Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e). The two early returns keep
    // this division away from 0 / 0.
    const Vector3f v = Cross(f, t);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(1, 1) = e + h * v.y * v.y;
    Get(2, 2) = e + h * v.z * v.z;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(1, 2) = h * v.y * v.z - v.x;
    return *this;
}
