/*
 * Keeps one shared set of points and scores them for a fighter's position and line of sight. Both
 * public pickers hand their own offsets to PickPoint, which makes one pass and keeps the best
 * point so far. Nothing is reserved, so equal arguments give equal answers while the set stays
 * unchanged.
 */
#include "Game/Combat/CoverPointSet.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<CoverPointSet> CoverPointSet::instance;

Ref<CoverPointSet> CoverPointSet::get_Instance()
{
    // Looked up on first use and again whenever the kept one compares equal to null; the result
    // can still be null if the search finds none.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<CoverPointSet>();
    return instance;
}

PE::Vector3 CoverPointSet::PickCoverPoint(PE::Vector3 from, PE::Vector3 towards, float minDistance)
{
    return PickPoint(coverOffsets, from, towards, minDistance);
}

PE::Vector3 CoverPointSet::PickFlankPoint(PE::Vector3 from, PE::Vector3 towards, float minDistance)
{
    return PickPoint(flankOffsets, from, towards, minDistance);
}

PE::Vector3 CoverPointSet::PickPoint(Ref<Offsets> offsets, PE::Vector3 from, PE::Vector3 towards,
                                     float minDistance)
{
    PE::Vector3 best = from;
    float bestAngle = 0.0f;
    const PE::Vector3 origin = get_Position();
    const PE::Vector3 ahead = PE::Vector3::op_Subtraction(towards, from);
    for (int32_t i = 0; i < offsets->GetLength(); ++i)
    {
        // Offsets are added unrotated, so turning this object does not turn its points.
        const PE::Vector3 point = PE::Vector3::op_Addition(origin, (*offsets)[i]);
        if (!VectorUtil::IsOutOfRangeXZ(point, from, minDistance))
            continue;
        const float angle = PE::Vector3::Angle(ahead, PE::Vector3::op_Subtraction(point, from));
        // A point straight behind (180 degrees) beats one at the side (90). The strict test keeps
        // the first of equals and passes over a point dead ahead at 0.
        if (angle > bestAngle)
        {
            best = point;
            bestAngle = angle;
        }
    }
    return best;
}
} // namespace Marrowtide

using Marrowtide::CoverPointSet;
PLIMO_DESCRIBE(CoverPointSet, kMarrowtideImage, "", "CoverPointSet")
{
    d.Field("coverOffsets", &CoverPointSet::coverOffsets, brenic::kFieldPublic)
        .Field("flankOffsets", &CoverPointSet::flankOffsets, brenic::kFieldPublic);
    d.StaticField("instance", &CoverPointSet::instance);
    d.Method("get_Instance", &CoverPointSet::get_Instance);
    d.Method("PickCoverPoint", &CoverPointSet::PickCoverPoint);
    d.Method("PickFlankPoint", &CoverPointSet::PickFlankPoint);
    d.Method("PickPoint", &CoverPointSet::PickPoint);
}
