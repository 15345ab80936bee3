#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/CreatureBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A creature out of a fight: it walks between the idle spots of its zone, waits a drawn time at each,
// and starts a fight as soon as its unit sees the player.

namespace Marrowtide
{
class CreatureRoamBehaviour : public CreatureBehaviour
{
    PLIMO_CLASS(CreatureRoamBehaviour, CreatureBehaviour)
public:
    enum : int32_t
    {
        kPickSpot = 0,
        kWalking = 1,
        kWaiting = 2,
    };

    void Ctor();

    void Attach(brenic::Ref<StateUnit> unit_) override;
    void Tick(float elapsed) override;

    brenic::Ref<ActivityZone> get_Zone() { return zone; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }
    int32_t get_State() { return state; }
    brenic::Ref<GizmoMarker> get_Spot() { return spot; }
    float get_Timer() { return timer; }

    int32_t state;
    brenic::Ref<FloatRange> waitTime;

private:
    void Roam(float elapsed);
    void WatchForPlayer();

    brenic::Ref<GizmoMarker> spot;
    float timer;
    brenic::Ref<ActivityZone> zone;

    friend struct brenic::Describe<CreatureRoamBehaviour>;
};
} // namespace Marrowtide
