#pragma once

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>

// Column-major: element (r, c) at index 4c + r, the translation in elements 12, 13, 14. Points are
// column vectors, so A * B applies B first.
struct Matrix4x4f
{
    float m_Data[16];

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    float Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }

    Vector3f GetAxisX() const { return {m_Data[0], m_Data[1], m_Data[2]}; }
    Vector3f GetAxisY() const { return {m_Data[4], m_Data[5], m_Data[6]}; }
    Vector3f GetAxisZ() const { return {m_Data[8], m_Data[9], m_Data[10]}; }
    Vector3f GetPosition() const { return {m_Data[12], m_Data[13], m_Data[14]}; }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetBasisColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisColumnsAndPosition(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                           const Vector3f& z);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);

    // OpenGL clip convention: looks along -Z, near and far map to clip depth -1 and +1.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveFromCotangent(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the order: the third argument is the top edge.
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& RebuildForDepthRange(float origNear, float newNear, float newFar);

    // this = this * S(s)
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this * T(t)
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& TransposeInPlace();

    float Determinant() const;

    // 0 no scale, 1 uniform scale, 2 non-uniform scale.
    int ClassifyAxisScale(float eps) const;

    bool IsAffine() const
    {
        return m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && m_Data[15] == 1.0f;
    }

    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return {m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]};
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return {m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z};
    }
};
static_assert(sizeof(Matrix4x4f) == 64);

bool MatricesNearlyEqual4x4(const Matrix4x4f& a, const Matrix4x4f& b, float eps);

// Both write 16 zeros and answer false for a singular matrix; in and out may be the same object.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out);
bool InvertAffineMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out);

// Rows 0..2 of the product; the bottom row is written as (0, 0, 0, 1).
void MultiplyAffineMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// Strided (in bytes) so that they work on interleaved vertex data, in place if wanted.
void TransformPointArrayAffine(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                               size_t outStride, size_t count);
void TransformDirectionArray3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out,
                                size_t outStride, size_t count);
