#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A worker of a zone: he wanders between its idle spots, waiting and glancing around at each, until he
// is bored enough to work a while at the nearest work spot; he talks about a story step of his own
// until its flag is set.

namespace Marrowtide
{
class ZoneBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(ZoneBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kChoose = 0,
        kWalking = 1,
        kWaiting = 2,
        kWorking = 3,
        kWatching = 4,
    };

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    bool IsHostile() override;
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;
    void OnPausedChanged(bool paused) override;
    void OnDormantChanged(bool dormant) override;
    // He put his weapon away: the unit's offers do not arm him.
    void Rearm() override {}

    int32_t get_State() { return state; }
    float get_Timer() { return timer; }
    float get_Boredom() { return boredom; }
    brenic::Ref<GizmoMarker> get_TargetSpot() { return targetSpot; }
    brenic::Ref<StoryEntry> get_StoryEntry() { return storyEntry; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    int32_t state;
    brenic::Ref<FloatRange> waitTime;
    brenic::Ref<FloatRange> workTime;
    brenic::Ref<FloatRange> lookInterval;
    brenic::Ref<FloatRange> lookAngle;
    brenic::Ref<DialogueAsset> dialogue;

private:
    bool IsWounded();
    bool IsAt(brenic::Ref<GizmoMarker> spot);
    // The nearest work spot: worked at once when he is there, else walked to; nothing without one.
    void GoToWork();
    void StartWaiting();
    void StartWork(brenic::Ref<GizmoMarker> spot);
    void WalkTo(brenic::Ref<GizmoMarker> spot);
    void LeavePose();
    void Watch(brenic::Ref<Character> player_);

    brenic::Ref<GizmoMarker> targetSpot;
    brenic::Ref<ActivityZone> zone;
    float timer;
    float lookTimer;
    PlimoEngine::Vector3 watchedPoint;
    float boredom;
    int32_t previousState;
    brenic::Ref<StoryEntry> storyEntry;

    friend struct brenic::Describe<ZoneBehaviour>;
};
} // namespace Marrowtide
