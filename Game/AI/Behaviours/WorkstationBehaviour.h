#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A worker of a work site: he takes the zone's work spot that waited longest and works there a while.
// While the player's standing is at or below his threshold he is hostile, and a living player coming
// close while he walks or works makes him drop his work and give chase.

namespace Marrowtide
{
class WorkstationBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(WorkstationBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kChoose = 0,
        kWalking = 1,
        kWorking = 2,
        kWatching = 3,
        kChasing = 4,
    };

    bool IsHostile() override;
    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) override { return dialogue; }
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    void OnPausedChanged(bool paused) override;
    void OnDormantChanged(bool dormant) override;

    void OnStandingChanged(brenic::Ref<SaveData> save, int32_t change);
    // Asks the player's unit to talk to him when the player stands within his reach.
    void Greet();
    void StartChase() { state = kChasing; }

    int32_t get_State() { return state; }
    float get_WorkTimer() { return workTimer; }
    bool get_Alerted() { return alerted; }
    brenic::Ref<GizmoMarker> get_Spot() { return spot; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    brenic::Ref<DialogueAsset> dialogue;
    int32_t state;
    int32_t reputationThreshold;
    brenic::Ref<FloatRange> workTime;
    float attackRange;
    float noticeRange;

private:
    bool IsAt(brenic::Ref<GizmoMarker> target);
    bool PlayerNoticed();
    void StartWork(brenic::Ref<GizmoMarker> target);
    void Watch(brenic::Ref<Character> player_);

    bool alerted;
    float workTimer;
    PlimoEngine::Vector3 watchedPoint;
    int32_t previousState;
    brenic::Ref<GizmoMarker> spot;
    brenic::Ref<ActivityZone> zone;

    friend struct brenic::Describe<WorkstationBehaviour>;
};
} // namespace Marrowtide
