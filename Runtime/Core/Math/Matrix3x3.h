#pragma once

#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;

// Column-major: element (r, c) at index 3c + r.
struct Matrix3x3f
{
    float m_Data[9];

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // The upper-left 3x3 of a 4x4 matrix.
    Matrix3x3f& FromMatrix3x4Padded(const Matrix4x4f& m);
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& Transpose();

    // On failure every element is 0.
    bool Invert();
    // Inverse then transpose: the normal matrix of a transform.
    bool InvertTranspose();

    Matrix3x3f& SetAxisAngle(const Vector3f& unitAxis, float angle);
    Matrix3x3f& SetFromToRotation(const Vector3f& unitFrom, const Vector3f& unitTo);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z};
    }
};
static_assert(sizeof(Matrix3x3f) == 36);
