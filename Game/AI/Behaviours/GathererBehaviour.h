#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Core/FloatRange.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/World/GizmoMarker.h"

#include <cstdint>

// A gatherer of a zone: he collects finds at its gather spots until he carries a drawn number of goods,
// sells them at its market or throws the surplus away, and rests when tired or wounded. He never fights.

namespace Marrowtide
{
class PersistentFlags;
class Stash;

class GathererBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(GathererBehaviour, NpcBehaviour)
public:
    enum : int32_t
    {
        kChoose = 0,
        kWalking = 1,
        kGathering = 2,
        kSelling = 3,
        kResting = 4,
        kWatching = 5,
    };

    void Ctor();

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void Tick(float elapsed) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData> progress) override;
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    void OnPausedChanged(bool paused) override;
    void OnDormantChanged(bool dormant) override;
    // Weapons he gathers are goods: they do not arm him.
    void OfferWeapon(brenic::Ref<Item>) override {}

    // What he would sell: his items but the equipped ones, the weapon he would arm himself with, its
    // ammunition and important items. A new list each time.
    brenic::Ref<ItemList> GetGoods();
    void ResetRoutine();
    // Decided once until the next pause: on a coin toss the scene director's nearest free entry.
    brenic::Ref<PersistentFlags> GetHome();

    int32_t get_State() { return state; }
    float get_Timer() { return timer; }
    brenic::Ref<GizmoMarker> get_Spot() { return spot; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }

    int32_t state;
    brenic::Ref<FloatRange> gatherTime;
    brenic::Ref<FloatRange> sellTime;
    brenic::Ref<FloatRange> restTime;
    brenic::Ref<GizmoMarker> spot;
    int32_t minGoods;
    int32_t maxGoods;
    int32_t carryLimit;
    int32_t reputationThreshold;
    int32_t earnings;
    brenic::Ref<DialogueAsset> friendlyDialogue;
    brenic::Ref<DialogueAsset> unfriendlyDialogue;
    brenic::Ref<ActivityZone> zone;
    float fatigue;
    float timer;
    PlimoEngine::Vector3 watchedPoint;
    int32_t previousState;
    bool homeChosen;
    brenic::Ref<PersistentFlags> home;

private:
    bool IsAt(brenic::Ref<GizmoMarker> target);
    void End();
    void WalkTo(brenic::Ref<GizmoMarker> target);
    void StartActivity(brenic::Ref<GizmoMarker> target);
    void StartGathering(brenic::Ref<GizmoMarker> target);
    void Sell(brenic::Ref<Stash> market);
    void StartResting(brenic::Ref<GizmoMarker> target);
    // Rests at the nearest rest spot, at once when he stands at it; without one he starts over.
    void GoToRest();
    void FinishGathering();
    void LeavePose();
    void Watch(brenic::Ref<Character> player_);

    friend struct brenic::Describe<GathererBehaviour>;
};
} // namespace Marrowtide
