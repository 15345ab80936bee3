/*
 * Walks an index over a list of offsets and answers each one as a world point by adding the
 * route's own position. SnapToNearest only sets the index and NextPoint moves it before reading,
 * so the first point handed out after a snap is the one following the nearest. Both share index
 * and direction, which is the only state a walk keeps; two walkers on one route would therefore
 * advance each other.
 */
#include "Game/World/PatrolRoute.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// A missing array counts as an empty one, so the loops below need no null test of their own.
int32_t PointCount(const brenic::Ref<PatrolRoute::PointArray>& points)
{
    return points ? points->GetLength() : 0;
}
} // namespace

void PatrolRoute::SnapToNearest(PE::Vector3 point)
{
    const int32_t count = PointCount(points);
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float distance = PE::Vector3::op_Subtraction((*points)[i], point).get_magnitude();
        // best starts at 0, which no distance could beat, so the first point is taken
        // unconditionally.
        if (i == 0 || distance < best)
        {
            best = distance;
            index = i;
        }
    }
}

PE::Vector3 PatrolRoute::NextPoint()
{
    const int32_t count = PointCount(points);
    if (count == 0)
        return get_Position();
    if (loop)
    {
        // The counter itself is never wrapped; only the lookup is. Kept non-negative for the lookup.
        ++index;
        // The second modulo brings a negative remainder into range: with 4 points, index -1 gives
        // -1, then 3, the last point.
        const int32_t at = ((index % count) + count) % count;
        return PE::Vector3::op_Addition(get_Position(), (*points)[at]);
    }
    // Back and forth over 4 points from index 0 the answers are 1, 2, 3, 2, 1, 0, 1: each end is
    // handed out once per turn.
    index += direction;
    if (index >= count)
    {
        // Stepping past the end lands on the last point but one, since the last was just visited.
        // With a single point, Max keeps the index at 0 instead of -1.
        index = PE::Mathf::Max(count - 2, 0);
        direction = -1;
    }
    else if (index < 0)
    {
        index = count > 1 ? 1 : 0;
        direction = 1;
    }
    return PE::Vector3::op_Addition(get_Position(), (*points)[index]);
}

void PatrolRoute::OnDrawGizmos()
{
    PE::Gizmos::set_color(GetGizmoColor());
    const PE::Vector3 origin = get_Position();
    PE::Gizmos::DrawWireSphere(origin, gizmoRadius);
    const int32_t count = PointCount(points);
    for (int32_t i = 0; i < count; ++i)
    {
        const PE::Vector3 at = PE::Vector3::op_Addition(origin, (*points)[i]);
        PE::Gizmos::DrawSphere(at, 0.25f);
        // Each point is joined to the one before it; the first closes the ring only for a loop.
        if (i > 0)
            PE::Gizmos::DrawLine(at, PE::Vector3::op_Addition(origin, (*points)[i - 1]));
        else if (loop && count > 1)
            PE::Gizmos::DrawLine(at, PE::Vector3::op_Addition(origin, (*points)[count - 1]));
    }
}
} // namespace Marrowtide

using Marrowtide::PatrolRoute;
PLIMO_DESCRIBE(PatrolRoute, kMarrowtideImage, "", "PatrolRoute")
{
    d.Field("loop", &PatrolRoute::loop, brenic::kFieldPublic)
        .Field("points", &PatrolRoute::points, brenic::kFieldPublic)
        .Field("index", &PatrolRoute::index)
        .Field("direction", &PatrolRoute::direction);
    d.Method("SnapToNearest", &PatrolRoute::SnapToNearest);
    d.Method("NextPoint", &PatrolRoute::NextPoint);
    d.Method("OnDrawGizmos", &PatrolRoute::OnDrawGizmos);
}
