/*
 * Pins the memory layout of rays and ray hits, formats a ray as text and describes both types to
 * the Brenic runtime.
 */
#include "Managed/PlimoEngine/Math/Ray.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"

#include <cstddef>

namespace PlimoEngine
{
// ToString depends on this: the direction has to sit right after the origin, 12 bytes on.
static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);
// The engine writes the hit as one block in this layout, the collider reference last.
static_assert(offsetof(RaycastHit, m_Normal) == 12 && offsetof(RaycastHit, m_FaceID) == 24 &&
              offsetof(RaycastHit, m_Distance) == 28 && offsetof(RaycastHit, m_UV) == 32 &&
              offsetof(RaycastHit, m_Collider) == 40 && sizeof(RaycastHit) == 48);

brenic::Ref<System::String> Ray::ToString() const
{
    // Reads origin and direction as an array of two Vector3 starting at m_Origin; the first fills
    // {0}, the second {1}.
    return MathSupport::FormatValues("Origin: {0}, Dir: {1}", &m_Origin, 2);
}
} // namespace PlimoEngine

using PlimoEngine::Ray;

PLIMO_DESCRIBE_VALUE_TYPE(Ray, kPlimoEngineImage, "PlimoEngine", "Ray")
{
    d.Field("m_Origin", &Ray::m_Origin);
    d.Field("m_Direction", &Ray::m_Direction);
    d.Method(".ctor", &Ray::Ctor);
    d.Method("get_origin", &Ray::get_origin);
    d.Method("set_origin", &Ray::set_origin);
    d.Method("get_direction", &Ray::get_direction);
    d.Method("set_direction", &Ray::set_direction);
    d.Method("ToString", &Ray::ToString);
}

// Only the point and the collider have accessors; the other fields are described without one. The
// fields fill the block with no gap: 12 + 12 + 4 + 4 + 8 + 8 = 48 bytes, so the collider reference
// must be 8 bytes wide.
PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::RaycastHit, kPlimoEngineImage, "PlimoEngine", "RaycastHit")
{
    d.Field("m_Point", &PlimoEngine::RaycastHit::m_Point);
    d.Field("m_Normal", &PlimoEngine::RaycastHit::m_Normal);
    d.Field("m_FaceID", &PlimoEngine::RaycastHit::m_FaceID);
    d.Field("m_Distance", &PlimoEngine::RaycastHit::m_Distance);
    d.Field("m_UV", &PlimoEngine::RaycastHit::m_UV);
    d.Field("m_Collider", &PlimoEngine::RaycastHit::m_Collider);
    d.Method("get_point", &PlimoEngine::RaycastHit::get_point);
    d.Method("get_collider", &PlimoEngine::RaycastHit::get_collider);
}
