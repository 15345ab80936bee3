#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// The route a zone's patrol walks and the restricted area it keeps the player out of.

namespace Marrowtide
{
class PatrolRoute;
class StandingMarker;

class PatrolZone : public GameBehaviour
{
    PLIMO_CLASS(PatrolZone, GameBehaviour)
public:
    // False without an area.
    bool Contains(float x, float z);
    // 0 without an area.
    int32_t GetRequiredReputation();
    // The zone's own position without a route.
    PlimoEngine::Vector3 NextSpot();
    // The area's key in the saved progress; empty without an area.
    brenic::Ref<System::String> GetAreaName();

    brenic::Ref<PatrolRoute> route;
    brenic::Ref<StandingMarker> area;
};
} // namespace Marrowtide
