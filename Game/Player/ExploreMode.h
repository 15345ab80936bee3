#pragma once

#include "Game/Characters/Interactable.h"
#include "Game/Player/GameMode.h"

#include <cstdint>

// Free exploration in real time. A ground tap walks the character there unless it carries more than it
// can; a first tap on an object or a unit selects it and shows its mark, a second walks up to it and
// interacts: a container opens, a hostile unit is fought, a friendly one talked to, a creature fought.
// A target that moves away during the approach is followed.

namespace Marrowtide
{
class CameraRig;
class HubScreen;
class ItemStore;
class MarkerPool;
class PlayerCharacter;
class StackItem;

class ExploreMode : public GameMode
{
    PLIMO_CLASS(ExploreMode, GameMode)
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kWalking = 1;
    static constexpr int32_t kApproaching = 2;

    void Enter(brenic::Ref<PlayerUnit> unit) override;
    void Exit(brenic::Ref<PlayerUnit> unit) override;
    void OnGroundTapped(PlimoEngine::Vector3 point) override;
    void OnObjectTapped(brenic::Ref<Interactable> tapped) override;
    bool CanTalk(brenic::Ref<Character> partner) override;
    // Stops the walk when a finger goes down on a target.
    void OnTargetPressed() override;
    void OnInventoryOpened() override { Cancel(); }
    void OnMapOpened() override { Cancel(); }
    void OnStatisticsChanged() override { Cancel(); }
    // A throwable outside battle: refused aloud, yet allowed, so the panel closes and nothing is thrown.
    bool BeginItemUse(brenic::Ref<Item> item) override;
    // Centres the camera on the character.
    void OnEndTurn() override;
    void OnStockChanged(brenic::Ref<ItemStore> store, brenic::Ref<StackItem> item);
    void Cancel();
    // The distance within which the character interacts with the object, and the one it stops at when
    // walking up to it (inside the first, so that arriving interacts).
    static float InteractionRadius(brenic::Ref<Interactable> object);
    static float ApproachDistance(brenic::Ref<Interactable> object);
    int32_t get_State() { return state; }
    brenic::Ref<Interactable> get_Target() { return target; }

    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<Interactable> target;
    int32_t state;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<HubScreen> hud;

private:
    void Update();
    void Interact(brenic::Ref<Interactable> object);
    void Approach(brenic::Ref<Interactable> object);
    void ShowMarks(brenic::Ref<Interactable> object);
    void HideMarks();
    void FollowCharacter();
    bool IsOverloaded();
    // Says the line of the key from the scene's text table over the character.
    void Say(const char* key);
    void PlayCue(int32_t cue);
    bool WithinReach(brenic::Ref<Interactable> object);
};
} // namespace Marrowtide
