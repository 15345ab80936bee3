#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/PatrolZone.h"

#include <cstdint>

// A patrol of a restricted area: he walks the zone's route, waits and turns to a player standing close
// beside or behind him, catches a player at a fresh alarm mark, warns a player he sees while the area is
// forbidden to them and fights one he sees inside it.

namespace Marrowtide
{
class ZonePatrolBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(ZonePatrolBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kStart = 0,
        kWalking = 1,
        kWaiting = 2,
        kWatching = 3,
    };

    void Ctor();

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    void OnPausedChanged(bool paused) override { StopWhileWalking(paused); }
    void OnDormantChanged(bool dormant) override { StopWhileWalking(dormant); }
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;

    // A roll for leave to enter: 1 - (required - standing) / |required|, in single precision, so that a
    // required standing of 0 lets any positive standing in and no other. Success makes him friendly and
    // flags the area's name; failure makes him hostile.
    bool RollPermission();
    bool IsUndecided();
    // The area is allowed at the required standing or with its name flagged.
    bool IsAreaAllowed(brenic::Ref<SaveData> save);

    int32_t get_State() { return state; }
    PlimoEngine::Vector3 get_Target() { return target; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    brenic::Ref<PatrolZone> patrolZone;
    int32_t state;
    float sightRange;
    float viewAngle;
    int32_t reputationPenalty;
    brenic::Ref<FloatRange> waitTime;
    brenic::Ref<DialogueAsset> friendlyDialogue;
    brenic::Ref<DialogueAsset> warningDialogue;

private:
    void Start();
    void StopWhileWalking(bool flag);
    void StartWaiting();
    int32_t Required();
    brenic::Ref<System::String> AreaName();
    // Alarm marks he sees are used up; answers whether the player was caught at one.
    bool CaughtAtAlarmMark();
    void Enforce();
    void Watch(brenic::Ref<Character> player_);

    float waitTimer;
    float viewCos;
    PlimoEngine::Vector3 target;
    int32_t previousState;
    PlimoEngine::Vector3 watchedPoint;
    brenic::Ref<ActivityZone> zone;

    friend struct brenic::Describe<ZonePatrolBehaviour>;
};
} // namespace Marrowtide
