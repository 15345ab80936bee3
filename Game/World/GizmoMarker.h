#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"

#include <cstdint>

// A marked point of the level with a radius, the base of the game's markers; spots count how often they
// were passed over so that people spread over them.

namespace Marrowtide
{
class GizmoMarker : public GameBehaviour
{
    PLIMO_CLASS(GizmoMarker, GameBehaviour)
public:
    void ResetCounter() { useCount = 0; }
    // The colour the editor marker is drawn in.
    virtual PlimoEngine::Color GetGizmoColor() { return PlimoEngine::Color::get_yellow(); }

    float gizmoRadius;
    int32_t useCount;

private:
    void OnDrawGizmos();

    friend struct brenic::Describe<GizmoMarker>;
};
} // namespace Marrowtide
