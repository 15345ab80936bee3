#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A guard who walks to his post and holds it, glancing left and right at random intervals, and attacks
// a player he sees while he is hostile.

namespace Marrowtide
{
class GuardPostBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(GuardPostBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kStart = 0,
        kWalking = 1,
        kHolding = 2,
    };

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    void OnPausedChanged(bool paused) override { StopWhileWalking(paused); }
    void OnDormantChanged(bool dormant) override { StopWhileWalking(dormant); }
    bool IsHostile() override;

    int32_t get_State() { return state; }
    void set_State(int32_t value) { state = value; }

    brenic::Ref<FloatRange> lookAngle;
    brenic::Ref<FloatRange> lookInterval;
    brenic::Ref<GizmoMarker> post;
    int32_t state;
    float timer;

private:
    void StopWhileWalking(bool flag);

    friend struct brenic::Describe<GuardPostBehaviour>;
};
} // namespace Marrowtide
