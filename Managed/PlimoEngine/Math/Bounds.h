#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// An axis-aligned box as centre and half-size, the engine's own layout. Nothing keeps the extents
// non-negative and nothing reorders a minimum above its maximum.

namespace PlimoEngine
{
struct Bounds
{
    PLIMO_VALUE_TYPE(Bounds)
public:
    static Bounds New(Vector3 center, Vector3 size)
    {
        Bounds bounds;
        bounds.Ctor(center, size);
        return bounds;
    }
    void Ctor(Vector3 center, Vector3 size)
    {
        m_Center = center;
        m_Extents = Vector3::op_Multiply(size, 0.5f);
    }

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return Vector3::op_Multiply(m_Extents, 2.0f); }
    Vector3 get_min() const { return Vector3::op_Subtraction(m_Center, m_Extents); }
    Vector3 get_max() const { return Vector3::op_Addition(m_Center, m_Extents); }
    void SetMinMax(Vector3 min, Vector3 max);
    void GrowToInclude(Vector3 point);
    void GrowToInclude(Bounds other);
    void Expand(float amount);

    bool Equals(brenic::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    brenic::Ref<System::String> ToString() const;

    Vector3 m_Center;
    Vector3 m_Extents;
};
} // namespace PlimoEngine
