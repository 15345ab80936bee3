/*
 * Answers cover questions for a flat rectangle around a blocking collider. The rectangle test in
 * the zone's own frame decides both the cover value and the first half of the covered check, while
 * the blocker supplies bounds and a ray test.
 */
#include "Game/World/CoverZone.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void CoverZone::Ctor()
{
    coverValue = 1.0f;
    size = PE::Vector2{2.0f, 2.0f};
}

float CoverZone::GetCoverValue(PE::Vector3 a, PE::Vector3 b)
{
    // The exemption runs one way: a shot into the zone, or between two points inside it, still
    // meets the full value.
    return Contains(a) && !Contains(b) ? 0.0f : coverValue;
}

bool CoverZone::Contains(PE::Vector3 point)
{
    const PE::Vector3 local = get_CachedTransform()->InverseTransformPoint(point);
    const float halfWidth = size.x / 2.0f;
    const float halfDepth = size.y / 2.0f;
    return -halfWidth < local.x && local.x < halfWidth && -halfDepth < local.z && local.z < halfDepth;
}

PE::Vector3 CoverZone::GetCoverPoint(PE::Vector3 threat)
{
    const PE::Vector3 closest = blocker->ClosestPointOnBounds(threat);
    // The push is as long as the size's diagonal, about 2.83 for 2 by 2, before the second bounds
    // query pulls the point back to the blocker.
    const PE::Vector3 away = PE::Vector3::op_Multiply(
        PE::Vector3::op_Subtraction(closest, threat).get_normalized(), size.get_magnitude());
    PE::Vector3 point = blocker->ClosestPointOnBounds(PE::Vector3::op_Addition(closest, away));
    point.y = 0.0f;
    return point;
}

bool CoverZone::IsCovered(PE::Vector3 point, PE::Vector3 threat)
{
    if (!Contains(point))
        return false;
    // The ray's length ends at the point, so a blocker standing behind it does not count.
    PE::RaycastHit hit{};
    return blocker->Raycast(PE::Ray::New(threat, PE::Vector3::op_Subtraction(point, threat)), hit,
                            PE::Vector3::Distance(point, threat));
}
} // namespace Marrowtide

using Marrowtide::CoverZone;
PLIMO_DESCRIBE(CoverZone, kMarrowtideImage, "", "CoverZone")
{
    d.Field("blocker", &CoverZone::blocker, brenic::kFieldPublic)
        .Field("coverValue", &CoverZone::coverValue, brenic::kFieldPublic)
        .Field("size", &CoverZone::size, brenic::kFieldPublic);
    d.Method("GetCoverValue", &CoverZone::GetCoverValue);
    d.Method("get_CoverValue", &CoverZone::get_CoverValue);
    d.Method("Contains", &CoverZone::Contains);
    d.Method("GetCoverPoint", &CoverZone::GetCoverPoint);
    d.Method("IsCovered", &CoverZone::IsCovered);
}
