/*
 * Defines the two value types as plain blocks of floats with their short arithmetic inline, so
 * those products need no call into the engine. A Quaternion combines with another or turns a
 * Vector3 directly; a Matrix4x4 maps points and vectors. Field order is part of the contract,
 * since the implementation indexes the members from the first one and passes whole values to the
 * engine by address.
 */
#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Rotations and 4x4 matrices. Products and comparisons run here; construction, interpolation and
// inversion are the engine's.

namespace PlimoEngine
{
// The inline code does not normalise, so turning a point, Angle and op_Equality are meaningful as
// rotations only for unit quaternions.
struct Quaternion
{
    PLIMO_VALUE_TYPE(Quaternion)
public:
    static void Cctor();
    static Quaternion New(float x, float y, float z, float w) { return Quaternion{x, y, z, w}; }
    void Ctor(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }

    static Quaternion get_identity();
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    Vector3 get_eulerAngles() const;
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 Internal_MakePositive(Vector3 euler);

    // Applies rhs first, then lhs, so the order matters. Two quarter turns about z, (0, 0, 0.7071,
    // 0.7071), give z = 0.5 + 0.5 = 1 and w = 0.5 - 0.5 = 0, a half turn.
    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs)
    {
        return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
    }
    // Rotates the point; the quaternion is used as it is, not normalised.
    static Vector3 op_Multiply(Quaternion rotation, Vector3 point)
    {
        // The doubled products are the terms of the rotation matrix, each computed once. A quarter
        // turn about z has zz = 1 and wz = 1, so (1, 0, 0) becomes (0, 1, 0).
        const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
        const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
        const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
        const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
        return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
    }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    // Tolerant: for unit quaternions the dot is the cosine of half the angle, so turns less than
    // about 0.16 degrees apart count as equal. For such q, q and -q give -1 and compare unequal,
    // though Angle gives 0.
    static bool op_Equality(Quaternion lhs, Quaternion rhs) { return Dot(lhs, rhs) > 0.999998987f; }
    static bool op_Inequality(Quaternion lhs, Quaternion rhs) { return !op_Equality(lhs, rhs); }
    static float Angle(Quaternion a, Quaternion b);

    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    float x;
    float y;
    float z;
    float w;

    static Quaternion identityQuaternion;
};

// Column-major: m00 m10 m20 m30 is column 0; mRC is row R, column C.
struct Matrix4x4
{
    PLIMO_VALUE_TYPE(Matrix4x4)
public:
    static void Cctor();
    void Ctor(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);
    static Matrix4x4 New(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
    {
        Matrix4x4 m;
        m.Ctor(column0, column1, column2, column3);
        return m;
    }

    Vector4 GetColumn(int32_t index) const;
    static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs);
    Vector3 MultiplyPoint(Vector3 point) const
    {
        // With a bottom row of 0 0 0 1, w is 1 and the scaling by s changes nothing. With any
        // other bottom row the caller must keep w away from 0.
        const float w = ((m30 * point.x + m31 * point.y) + m32 * point.z) + m33;
        const float s = 1.0f / w;
        return {((m00 * point.x + m01 * point.y + m02 * point.z) + m03) * s,
                ((m10 * point.x + m11 * point.y + m12 * point.z) + m13) * s,
                ((m20 * point.x + m21 * point.y + m22 * point.z) + m23) * s};
    }
    // Column 3 and the bottom row are left out, so a direction is rotated and scaled but not
    // moved.
    Vector3 MultiplyVector(Vector3 vector) const
    {
        return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
                m10 * vector.x + m11 * vector.y + m12 * vector.z,
                m20 * vector.x + m21 * vector.y + m22 * vector.z};
    }
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    // Ctor, GetColumn and op_Multiply index all 16 from &m00, so nothing may be put between them.
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    static Matrix4x4 zeroMatrix;
    static Matrix4x4 identityMatrix;
};
} // namespace PlimoEngine
