#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// A point p is inside when normal . p + distance <= 0.
struct Plane
{
    Vector3f normal;
    float distance;
};

inline float PlaneDistance(const Plane& plane, const Vector3f& p)
{
    return plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z + plane.distance;
}

// Positive for a clockwise corner seen from above (x right, z up).
inline float CarveTurn(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

// Cell coordinate of the weld hashes: towards zero for positive quotients, one below for negative
// ones. Quotients beyond the 32-bit range (coordinates far outside the tile) saturate.
inline int32_t CarveCellFloor(float quotient)
{
    const float f = quotient >= 0.0f ? quotient : quotient - 0.99999994f;
    if (f != f)
        return 0;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(f);
}

// The vertical plane of edge a -> b (x and z), inside to the right of a clockwise outline; the zero
// normal for an edge not longer than 1e-5.
inline Plane CarveEdgePlane(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    Plane plane{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
    if (length > 1e-5f)
        plane.normal = Vector3f(-dz / length, 0.0f, dx / length);
    plane.distance = -(plane.normal.x * a.x + plane.normal.z * a.z);
    return plane;
}
