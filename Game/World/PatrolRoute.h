#pragma once

#include "Game/World/GizmoMarker.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// The waypoints of a walk, as offsets from the route's own position: handed out in a loop, or back and
// forth turning at either end.

namespace Marrowtide
{
class PatrolRoute : public GizmoMarker
{
    PLIMO_CLASS(PatrolRoute, GizmoMarker)
public:
    using PointArray = brenic::Array<PlimoEngine::Vector3>;

    void Ctor() { direction = 1; }

    PlimoEngine::Color GetGizmoColor() override { return PlimoEngine::Color::get_red(); }
    // The offset nearest the point becomes the current one; the first of equals wins.
    void SnapToNearest(PlimoEngine::Vector3 point);
    // A loop without points answers the route's own position.
    PlimoEngine::Vector3 NextPoint();

    bool loop;
    brenic::Ref<PointArray> points;
    int32_t index;
    int32_t direction;

private:
    void OnDrawGizmos();

    friend struct brenic::Describe<PatrolRoute>;
};
} // namespace Marrowtide
