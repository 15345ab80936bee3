#pragma once

#include "Game/AI/IActor.h"
#include "Game/AI/Unit.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The leader of a scene that plays itself: a fresh character with its starting kit is walked by the
// scene's steps to points and objects, talks, trades and empties a container, and where the HUD is needed
// the unit taps it itself a little later, so the player can watch or follow along. It has no input modes.

namespace Marrowtide
{
class CameraRig;
class ChoiceScreen;
class Combatant;
class DialogueAsset;
class DialogueNode;
class HubScreen;
class Item;
class ItemStore;
class MarkerPool;
class NpcCharacter;
class PlayerCharacter;
class SaveData;
class StackItem;
class StepSequence;
class StorageContainer;
class TradeScreen;
class TransferScreen;
class UiButton;
class UiScreen;
class UiTapSimulator;
class UnitPanel;

// The item slots a scripted trade taps, placed beside a step as the step's extra objects.
class TradeSlots : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TradeSlots, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<brenic::Array<int32_t>> slots;
};

class TutorialPlayerUnit : public Unit, public IActor
{
    PLIMO_CLASS(TutorialPlayerUnit, Unit)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using SlotArray = brenic::Array<int32_t>;

    static constexpr float kStartDelay = 1.0f;
    static constexpr float kTurnDegrees = 205.0f;
    // How far before an object the character stops when walking up to it.
    static constexpr float kApproachGap = 0.5f;
    static constexpr int32_t kTradeOption = 2;

    PlimoEngine::Vector3 GetPosition() override;
    void OnModeChanged(int32_t mode) override;

    // The steps' operations.
    void WalkTo(PlimoEngine::Vector3 point);
    void WalkUpTo(brenic::Ref<PlimoEngine::Component> target);
    void TalkTo(brenic::Ref<NpcCharacter> other, brenic::Ref<SlotArray> offered, brenic::Ref<SlotArray> wanted);
    void LootContainer(brenic::Ref<StorageContainer> container);
    void ClearHighlights();

    // What a step asks of its actor, in the operations above.
    void GoTo(PlimoEngine::Vector3 point) override { WalkTo(point); }
    void GoTo(brenic::Ref<PlimoEngine::Object> target) override;
    void Interact(brenic::Ref<PlimoEngine::Object> target) override;
    void Interact(brenic::Ref<PlimoEngine::Object> target, brenic::Ref<PlimoEngine::Object> a,
                  brenic::Ref<PlimoEngine::Object> b) override;
    PlimoEngine::Vector3 Position() override { return GetPosition(); }

    brenic::Ref<SaveData> saveData;
    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<PlayerCharacter> characterPrefab;
    brenic::Ref<MarkerPool> markersPrefab;
    brenic::Ref<Item> startWeapon;
    brenic::Ref<Item> startArmour;
    brenic::Ref<ItemList> startItems;
    brenic::Ref<UiTapSimulator> tapSimulator;
    brenic::Ref<StepSequence> sequence;
    // The HUD's two numbers and its weapon line.
    brenic::Ref<UnitPanel> infoBar;
    brenic::Ref<HubScreen> hud;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<MarkerPool> markers;
    brenic::Ref<PlimoEngine::Component> openContainer;
    brenic::Ref<SlotArray> offeredSlots;
    brenic::Ref<SlotArray> wantedSlots;
    brenic::Ref<NpcCharacter> partner;
    brenic::Ref<DialogueAsset> dialogueAsset;
    brenic::Ref<DialogueNode> dialogue;

private:
    void Start();
    void OnDestroy();
    void BeginSequence();
    void BindCharacter(bool add);
    void BindDialogue(brenic::Ref<ChoiceScreen> panel, bool add);
    void BindTrade(brenic::Ref<TradeScreen> panel, bool add);
    void BindTransfer(brenic::Ref<TransferScreen> panel, bool add);
    void FollowCharacter();
    void Tap(brenic::Ref<UiButton> button, float delay);
    void CompleteStep();
    void SetSelected(int32_t button, bool selected);
    void CollapseBar();
    // The load limit the trade and the chest screens show, as the player unit gives them.
    float CarryCapacity();

    void OnOptionChosen(brenic::Ref<ChoiceScreen> panel, int32_t index);
    void OnDialogueClosed(brenic::Ref<UiScreen> panel);
    void OnTradeConfirmed(brenic::Ref<TradeScreen> panel, brenic::Ref<ItemList> given, brenic::Ref<ItemList> received);
    void OnTradeClosed(brenic::Ref<UiScreen> panel);
    void OnItemTaken(brenic::Ref<TransferScreen> panel, brenic::Ref<Item> item);
    void OnContainerClosed(brenic::Ref<UiScreen> panel);
    void OnCharacterHealthChanged(brenic::Ref<Combatant> sender, float health);
    void OnCharacterArmourChanged(brenic::Ref<PlayerCharacter> sender);
    void OnCharacterWeaponChanged(brenic::Ref<PlayerCharacter> sender);
    void OnStockChanged(brenic::Ref<ItemStore> store, brenic::Ref<StackItem> stack);

    friend struct brenic::Describe<TutorialPlayerUnit>;
};
} // namespace Marrowtide
