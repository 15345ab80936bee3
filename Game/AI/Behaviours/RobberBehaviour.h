#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A roamer who idles at the spots of his zone and confronts a player who is rich enough and, by his own
// estimate, weak enough: he demands the surplus in a conversation, or fights once already hostile.

namespace Marrowtide
{
class RobberBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(RobberBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kChoose = 0,
        kWalking = 1,
        kIdling = 2,
        kWatching = 3,
        kResting = 4,
    };

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    // Rich enough for him, and a fight he expects to win by his courage; an already hostile robber still
    // has to expect that.
    bool IsHostile() override;
    int32_t GetDemandedAmount() override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    void OnPausedChanged(bool paused) override { StopWhileWalking(paused); }
    void OnDormantChanged(bool dormant) override { StopWhileWalking(dormant); }

    int32_t get_State() { return state; }
    int32_t get_WealthThreshold() { return wealthThreshold; }
    float get_Courage() { return courage; }
    brenic::Ref<GizmoMarker> get_Spot() { return spot; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    int32_t state;
    brenic::Ref<FloatRange> idleTime;
    brenic::Ref<FloatRange> lookInterval;
    brenic::Ref<FloatRange> lookAngle;
    brenic::Ref<DialogueAsset> friendlyDialogue;
    brenic::Ref<DialogueAsset> hostileDialogue;
    brenic::Ref<FloatRange> wealthThresholdRange;
    brenic::Ref<FloatRange> courageRange;

private:
    bool IsAt(brenic::Ref<GizmoMarker> target);
    int32_t PlayerWealth();
    void StartIdling();
    void StopWhileWalking(bool flag);
    void Watch(brenic::Ref<Character> player_);

    brenic::Ref<GizmoMarker> spot;
    brenic::Ref<ActivityZone> zone;
    float courage;
    int32_t wealthThreshold;
    float idleTimer;
    float lookTimer;
    PlimoEngine::Vector3 watchedPoint;
    int32_t previousState;

    friend struct brenic::Describe<RobberBehaviour>;
};
} // namespace Marrowtide
