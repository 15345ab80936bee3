/*
 * Does the box arithmetic that is too long for the header, and registers the type. Growing a box
 * always goes through its corners: the current minimum and maximum are worked out, widened, and
 * turned back into centre and half-size by SetMinMax. Equality, hash and text all treat the box as
 * two vectors, centre first.
 */
#include "Managed/PlimoEngine/Math/Bounds.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstddef>

namespace PlimoEngine
{
// The box has the same size and offsets as the engine's AABB; adding or reordering a field stops
// the build here.
static_assert(sizeof(Bounds) == sizeof(AABB) && offsetof(Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));

void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    // The extents come first because the centre is built from them. On one axis, 2 to 10 gives an
    // extent of 4 and a centre of 6.
    m_Extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
    m_Center = Vector3::op_Addition(min, m_Extents);
}

void Bounds::GrowToInclude(Vector3 point)
{
    // Both corners are read before SetMinMax overwrites the fields. A box from 0 to 4 grown to 10
    // gets extent 5 and centre 5.
    SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
}

void Bounds::GrowToInclude(Bounds other)
{
    // Including two opposite corners is enough to cover the whole of the other box.
    GrowToInclude(Vector3::op_Subtraction(other.m_Center, other.m_Extents));
    GrowToInclude(Vector3::op_Addition(other.m_Center, other.m_Extents));
}

void Bounds::Expand(float amount)
{
    // The amount is added to the full size, so each face moves by half: 2 adds 1 to each extent. A
    // negative amount shrinks the box and can take extents below zero.
    amount *= 0.5f;
    m_Extents = Vector3::op_Addition(m_Extents, Vector3{amount, amount, amount});
}

bool Bounds::Equals(brenic::Ref<System::Object> other) const
{
    const Bounds* value = MathSupport::UnboxExact<Bounds>(other);
    if (value == nullptr)
        return false;
    // The vectors' Equals, centres first; no boxes needed for values already unboxed.
    return m_Center.EqualsValue(value->m_Center) && m_Extents.EqualsValue(value->m_Extents);
}

int32_t Bounds::GetHashCode() const
{
    // The shift keeps equal centre and extent hashes from cancelling out in the exclusive or.
    return m_Center.GetHashCode() ^ MathSupport::ShiftLeft(m_Extents.GetHashCode(), 2);
}

brenic::Ref<System::String> Bounds::ToString() const
{
    // Reads two vectors starting at m_Center, so m_Extents must directly follow it.
    return MathSupport::FormatValues("Center: {0}, Extents: {1}", &m_Center, 2);
}
} // namespace PlimoEngine

using PlimoEngine::Bounds;
using PlimoEngine::Vector3;

PLIMO_DESCRIBE_VALUE_TYPE(Bounds, kPlimoEngineImage, "PlimoEngine", "Bounds")
{
    d.Field("m_Center", &Bounds::m_Center);
    d.Field("m_Extents", &Bounds::m_Extents);
    d.Method(".ctor", &Bounds::Ctor);
    d.Method("get_center", &Bounds::get_center);
    d.Method("set_center", &Bounds::set_center);
    d.Method("get_extents", &Bounds::get_extents);
    d.Method("set_extents", &Bounds::set_extents);
    d.Method("get_size", &Bounds::get_size);
    d.Method("get_min", &Bounds::get_min);
    d.Method("get_max", &Bounds::get_max);
    d.Method("SetMinMax", &Bounds::SetMinMax);
    d.Method("GrowToInclude", static_cast<void (Bounds::*)(Vector3)>(&Bounds::GrowToInclude));
    d.Method("GrowToInclude", static_cast<void (Bounds::*)(Bounds)>(&Bounds::GrowToInclude));
    d.Method("Expand", &Bounds::Expand);
    d.Method("Equals", &Bounds::Equals);
    d.Method("GetHashCode", &Bounds::GetHashCode);
    d.Method("ToString", &Bounds::ToString);
}
