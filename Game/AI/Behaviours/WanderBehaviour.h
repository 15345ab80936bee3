#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/World/PatrolRoute.h"

#include <cstdint>

// An always hostile roamer: he walks the points of his route, waits and glances around at each, rests
// until healed when wounded, and attacks the player on sight.

namespace Marrowtide
{
class WanderBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(WanderBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kChoose = 0,
        kWalking = 1,
        kWaiting = 2,
        kResting = 3,
    };

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    bool IsHostile() override { return true; }
    void OnPausedChanged(bool paused) override { StopWhileWalking(paused); }
    void OnDormantChanged(bool dormant) override { StopWhileWalking(dormant); }
    void OnStandingChanged(brenic::Ref<SaveData> save, int32_t change);

    int32_t get_State() { return state; }
    PlimoEngine::Vector3 get_Target() { return target; }

    brenic::Ref<PatrolRoute> route;
    int32_t state;
    brenic::Ref<FloatRange> waitTime;
    brenic::Ref<FloatRange> lookAngle;
    brenic::Ref<FloatRange> lookInterval;

private:
    void StopWhileWalking(bool flag);
    void WalkToNextPoint();
    void OnDrawGizmos();

    float waitTimer;
    float lookTimer;
    PlimoEngine::Vector3 target;
    int32_t previousState;

    friend struct brenic::Describe<WanderBehaviour>;
};
} // namespace Marrowtide
