#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <limits>

struct Matrix4x4f;

// Box by centre and half size per axis.
struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
};
static_assert(sizeof(AABB) == 24);

// Box by its corners.
struct MinMaxAABB
{
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& mn, const Vector3f& mx) : m_Min(mn), m_Max(mx) {}

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // The box nothing was added to yet: a corner still at its starting infinity.
    bool IsEmpty() const
    {
        const float inf = std::numeric_limits<float>::infinity();
        return (m_Min.x == inf && m_Min.y == inf && m_Min.z == inf) ||
               (m_Max.x == -inf && m_Max.y == -inf && m_Max.z == -inf);
    }
};
static_assert(sizeof(MinMaxAABB) == 24);

// Touching boxes intersect.
inline bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y &&
           a.m_Max.y >= b.m_Min.y && a.m_Min.z <= b.m_Max.z && a.m_Max.z >= b.m_Min.z;
}

// The box around the eight corners of the box transformed by the matrix.
MinMaxAABB TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& matrix);
