#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/PatrolRoute.h"

#include <cstdint>

// A watchman who walks his route point by point, waits and glances around at each, recovers when
// wounded, turns to a player who taps him or talks to him nearby, and raises the alarm when hostile and
// he sees the player, or when he sees an alarm mark of his zone with the player still close to it.

namespace Marrowtide
{
class PatrolBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(PatrolBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kStart = 0,
        kWalking = 1,
        kWaiting = 2,
        kWatching = 3,
        kRecovering = 4,
    };

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    bool IsHostile() override;
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) override { return dialogue; }
    void OnPausedChanged(bool paused) override { StopWhileWalking(paused); }
    void OnDormantChanged(bool dormant) override { StopWhileWalking(dormant); }
    void OnStandingChanged(brenic::Ref<SaveData> sender, int32_t delta);

    int32_t get_State() { return state; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    brenic::Ref<PatrolRoute> route;
    int32_t state;
    brenic::Ref<FloatRange> waitTime;
    brenic::Ref<FloatRange> lookAngle;
    brenic::Ref<FloatRange> lookInterval;
    brenic::Ref<DialogueAsset> dialogue;
    int32_t reputationThreshold;

private:
    void StopWhileWalking(bool flag);
    void WalkToNextPoint();
    void Watch(PlimoEngine::Vector3 playerAt);
    // Seen marks are used up whether or not they raise the alarm.
    bool SeesAlarmNearPlayer(brenic::Ref<Character> player_);
    void OnDrawGizmos();

    float waitTimer;
    float lookTimer;
    PlimoEngine::Vector3 watchedPoint;
    PlimoEngine::Vector3 destination;
    int32_t previousState;
    brenic::Ref<ActivityZone> zone;

    friend struct brenic::Describe<PatrolBehaviour>;
};
} // namespace Marrowtide
