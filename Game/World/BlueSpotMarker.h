#pragma once

#include "Game/World/GizmoMarker.h"

// A spot whose colour query answers blue and whose editor sphere is drawn in magenta.

namespace Marrowtide
{
class BlueSpotMarker : public GizmoMarker
{
    PLIMO_CLASS(BlueSpotMarker, GizmoMarker)
public:
    PlimoEngine::Color GetGizmoColor() override { return PlimoEngine::Color::get_blue(); }

private:
    void OnDrawGizmos();

    friend struct brenic::Describe<BlueSpotMarker>;
};
} // namespace Marrowtide
