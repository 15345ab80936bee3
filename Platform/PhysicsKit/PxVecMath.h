/*
 * Inline helpers that compute new vectors and quaternions from their arguments, with the non-const
 * At alone handing back a reference into its argument. Rotate is built from Cross, Mul and Add.
 * Nothing here normalizes, so the quaternion functions describe rotations just for unit input.
 */
#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <cmath>

// Kit-internal: the vector and quaternion arithmetic of the geometry queries and cooking.
namespace physx
{
namespace kit
{
inline PxVec3 Add(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline PxVec3 Sub(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline PxVec3 Mul(const PxVec3& a, PxReal s)
{
    return PxVec3(a.x * s, a.y * s, a.z * s);
}

inline PxReal Dot(const PxVec3& a, const PxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline PxVec3 Cross(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline PxVec3 Abs(const PxVec3& v)
{
    return PxVec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Axis 0 is x, 1 is y, and every other value lands on z.
inline PxReal& At(PxVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

inline PxReal At(const PxVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Computes v + w t + u x t with t = 2 (u x v), which equals q v q* for a unit q. With z = w =
// sqrt(0.5), (1, 0, 0) becomes (0, 1, 0).
inline PxVec3 Rotate(const PxQuat& q, const PxVec3& v)
{
    const PxVec3 u(q.x, q.y, q.z);
    const PxVec3 t = Mul(Cross(u, v), 2.0f);
    return Add(Add(v, Mul(t, q.w)), Cross(u, t));
}

// For a unit quaternion this is the inverse rotation.
inline PxQuat Conjugate(const PxQuat& q)
{
    PxQuat c;
    c.x = -q.x;
    c.y = -q.y;
    c.z = -q.z;
    c.w = q.w;
    return c;
}

// Hamilton product: rotating by the result applies b first and then a, so swapping the arguments
// changes the rotation.
inline PxQuat Multiply(const PxQuat& a, const PxQuat& b)
{
    PxQuat r;
    r.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    r.y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    r.z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    r.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    return r;
}
} // namespace kit
} // namespace physx
