#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// Rays (the direction kept normalised) and what a physics ray cast reports.

namespace PlimoEngine
{
struct Ray
{
    PLIMO_VALUE_TYPE(Ray)
public:
    static Ray New(Vector3 origin, Vector3 direction)
    {
        Ray ray;
        ray.Ctor(origin, direction);
        return ray;
    }
    void Ctor(Vector3 origin, Vector3 direction)
    {
        m_Origin = origin;
        m_Direction = direction.get_normalized();
    }

    Vector3 get_origin() const { return m_Origin; }
    void set_origin(Vector3 value) { m_Origin = value; }
    Vector3 get_direction() const { return m_Direction; }
    void set_direction(Vector3 value) { m_Direction = value.get_normalized(); }
    brenic::Ref<System::String> ToString() const;

    Vector3 m_Origin;
    Vector3 m_Direction;
};

// Filled by the engine as one block; the collider, set last, is null when nothing was hit.
struct RaycastHit
{
    PLIMO_VALUE_TYPE(RaycastHit)
public:
    Vector3 get_point() const { return m_Point; }
    brenic::Ref<Component> get_collider() const { return m_Collider; }

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    brenic::Ref<Component> m_Collider;
};
} // namespace PlimoEngine
