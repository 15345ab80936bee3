#pragma once

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct Matrix4x4f;

// Euler rotation orders: the axis applied first, second and third.
enum RotationOrder : int
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kDefaultRotationOrder = kOrderZXY,
};

// q need not be normalised; it is used as given.
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// The result is normalised.
void Matrix3x3ToQuaternion(const float m[9], Quaternionf& q);
void Matrix4x4RotationToQuaternion(const Matrix4x4f& m, Quaternionf& q);

Quaternionf EulerToQuaternion(const Vector3f& angles, int order);
// Angles (X, Y, Z) in radians; q is expected normalised.
Vector3f QuaternionToEuler(const Quaternionf& q, int order);

Quaternionf FromToRotationQuaternion(const Vector3f& from, const Vector3f& to);
// Maps +Z onto view and keeps +Y on the side of up.
bool LookRotationToMatrix3x3(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// q is written only on success.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q);

// t is not clamped.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
float QuaternionAngleBetween(const Quaternionf& a, const Quaternionf& b);
Vector3f Vector3Slerp(const Vector3f& from, const Vector3f& to, float t);

Vector3f AnyPerpendicularVector(const Vector3f& unitVector);
// v / |v| through the largest component, robust for very small and very large vectors.
Vector3f NormalizeByLargestComponent(const Vector3f& v, float& inverseLength);
