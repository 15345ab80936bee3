#pragma once

#include "Game/AI/Unit.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The player's unit: the leader of the scene's encounter. It spawns the player's character where the
// game flow placed it, binds the save record to it, wires the HUD and the touch input, and keeps one input
// mode per encounter mode (none, exploration, battle), to which it hands the player's turns, taps and
// item actions. It runs the flows the HUD panels start: containers, trade, exchange and dialogue.

namespace Marrowtide
{
class CameraRig;
class Character;
class ChoiceScreen;
class Combatant;
class Creature;
class DialogueAsset;
class DialogueNode;
class ExchangeScreen;
class GameFlow;
class GameMode;
class GameSounds;
class HubScreen;
class Interactable;
class InventoryScreen;
class Item;
class MarkerPool;
class NpcCharacter;
class NpcUnit;
class PlayerCharacter;
class SaveData;
class StatusEffect;
class StorageContainer;
class TradeScreen;
class TransferScreen;
class UiScreen;
class UiButton;
class ValuePairReadout;

class PlayerUnit : public Unit
{
    PLIMO_CLASS(PlayerUnit, Unit)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using StringList = System::Collections::Generic::List<brenic::Ref<System::String>>;

    void Ctor();
    // The old mode's Exit always comes before the new one's Enter; the same mode is not entered again.
    void SetMode(brenic::Ref<GameMode> mode);
    brenic::Ref<GameMode> get_CurrentMode();
    void TakeTurn(brenic::Ref<TurnToken> token) override;
    // The character's, else the own.
    PlimoEngine::Vector3 GetPosition() override;
    // Modes outside the table leave the current one in place.
    void OnModeChanged(int32_t mode) override;
    // The mode hears of it first; then the statistics panel opens on the save record.
    void RefreshStatistics();
    brenic::Ref<PlayerCharacter> get_Character();
    brenic::Ref<MarkerPool> get_Markers();

    void OnGroundTapped(PlimoEngine::Vector3 point);
    void OnObjectTapped(brenic::Ref<Interactable> tapped);
    void OnTargetPressed(brenic::Ref<Interactable> pressed);
    void OnEndTurn(brenic::Ref<System::Object> sender);

    // The character turns hostile first; the battle starts with its unit as initiator.
    void StartBattleWith(brenic::Ref<NpcCharacter> other);
    void StartBattleWith(brenic::Ref<Creature> creature);
    // The first text, then each further one through the separator format, on the flash label.
    void ShowMessage(brenic::Ref<brenic::Array<brenic::Ref<System::String>>> texts);
    void ShowMarker(brenic::Ref<brenic::Array<brenic::Ref<System::String>>> texts, PlimoEngine::Vector3 point);
    void HideMarker();
    // Handler of the game flow's placement: the character and its markers come to life there.
    void SpawnCharacter(brenic::Ref<GameFlow> director);
    // Hides the HUD, and after a short delay starts the next life.
    void ShowDefeat();
    void Defeat();
    // Hides the HUD and fades the music out over 5 s, and after a short delay leaves for the menu.
    void ShowEnd();
    void LeaveScene();
    // The leave buttons: saved, the end panel, the music fading over 5 s and the menu; the end panel, the
    // fading music and the scene again; an answered confirmation, the fading music and the menu.
    void SaveAndLeave();
    void Restart();
    void LeaveConfirmed();

    // The container panel opens when the mode agrees for the container's position.
    void OpenContainer(brenic::Ref<StorageContainer> container);
    void OpenTrade(brenic::Ref<NpcCharacter> other);
    void OpenExchange(brenic::Ref<NpcCharacter> other);
    // Asks the partner's unit for its dialogue; the panel opens when there is one and the mode agrees.
    void Talk(brenic::Ref<NpcCharacter> other);
    // The given items go to the partner and the received ones to the character: all leave, then all
    // are added, so neither side's merge sees the other's goods half-moved.
    void Trade(brenic::Ref<ItemList> given, brenic::Ref<ItemList> received);
    // Hands over up to the partner's required count of the required item and takes the reward.
    void Exchange();
    void ChooseOption(int32_t index);
    // The most valuable eligible items worth the amount; one is taken even for an amount of 0 or less.
    brenic::Ref<ItemList> SelectWorth(int32_t amount);
    float get_CarryCapacity();

    brenic::Ref<SaveData> saveData;
    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<PlayerCharacter> characterPrefab;
    brenic::Ref<MarkerPool> markersPrefab;
    brenic::Ref<GameSounds> sounds;
    brenic::Ref<brenic::Array<brenic::Ref<GameMode>>> modes;
    brenic::Ref<GameMode> currentMode;
    // The HUD's two numbers (health and armour points).
    brenic::Ref<ValuePairReadout> infoBar;
    // Opens the list of hints; only wired when the scene has a text table for them.
    brenic::Ref<UiButton> listButton;
    brenic::Ref<HubScreen> hud;
    brenic::Ref<StorageContainer> openContainer;
    brenic::Ref<DialogueAsset> dialogueAsset;
    brenic::Ref<DialogueNode> dialogue;
    brenic::Ref<NpcCharacter> partner;
    brenic::Ref<GameFlow> sceneDirector;
    brenic::Ref<StringList> pendingLines;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<MarkerPool> markers;
    // Shown while the scene is left.
    brenic::Ref<UiScreen> endPanel;
    // Saving and leaving for the menu, playing the scene again, and leaving once the HUD's confirmation
    // was answered.
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> leaveButtons;
    // Each hides the HUD and invokes its delayed method 2 s later.
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> delayedButtons;
    // The first asks to leave through the HUD's confirmation, the second to start again through its yes/no
    // question.
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> furtherButtons;

private:
    void Start();
    void OnDestroy();
    void Bind(bool add);
    void BindCharacter(bool add);
    void BindRecord(bool add);
    void ShowNode(brenic::Ref<DialogueNode> node);
    void CloseDialogue();
    // The lines held back while the dialogue was open are said, oldest first.
    void FinishDialogue();
    void Pause(bool paused);
    bool IsStanding();
    brenic::Ref<NpcUnit> PartnerUnit();
    // The partner's display name when it has one, else its object's name.
    brenic::Ref<System::String> PartnerName();
    brenic::Ref<Item> HeldOfKind(int32_t kind);
    void RefreshInventory();
    void RefreshTransfer();
    void UpdateStatisticsButton();
    void Say(brenic::Ref<System::String> line);

    // Panel and HUD handlers, bound by name.
    void OnInventoryButton(brenic::Ref<UiScreen> hub);
    void OnMapButton(brenic::Ref<UiScreen> hub);
    void OnStatisticsButton(brenic::Ref<UiScreen> hub);
    void OnListButton(brenic::Ref<System::Object> button);
    void OnListClosed(brenic::Ref<UiScreen> panel);
    void OnItemChosen(brenic::Ref<InventoryScreen> panel, int32_t index);
    void OnItemDiscarded(brenic::Ref<InventoryScreen> panel, int32_t index);
    void OnItemUsed(brenic::Ref<InventoryScreen> panel, int32_t index);
    void OnItemGiven(brenic::Ref<TransferScreen> panel, brenic::Ref<Item> item);
    void OnItemTaken(brenic::Ref<TransferScreen> panel, brenic::Ref<Item> item);
    void OnTradeConfirmed(brenic::Ref<TradeScreen> panel, brenic::Ref<ItemList> given, brenic::Ref<ItemList> received);
    void OnTradeClosed(brenic::Ref<UiScreen> panel);
    void OnExchangeConfirmed(brenic::Ref<UiScreen> panel);
    void OnPanelClosed(brenic::Ref<UiScreen> panel);
    void OnAttributesAccepted(brenic::Ref<UiScreen> panel);
    void OnOptionChosen(brenic::Ref<ChoiceScreen> panel, int32_t index);
    void OnDialogueClosed(brenic::Ref<UiScreen> panel);
    void OnCharacterDied(brenic::Ref<Combatant> sender);
    void OnCharacterItemRemoved(brenic::Ref<Character> sender, brenic::Ref<Item> item);
    void OnCharacterHealthChanged(brenic::Ref<Combatant> sender, float health);
    void OnCharacterArmourChanged(brenic::Ref<PlayerCharacter> sender);
    void OnCharacterWeaponChanged(brenic::Ref<PlayerCharacter> sender);
    void OnCharacterEffectAdded(brenic::Ref<Character> sender, brenic::Ref<StatusEffect> effect);
    void OnCharacterEffectRemoved(brenic::Ref<Character> sender, brenic::Ref<StatusEffect> effect);
    void OnMapFirstButton(brenic::Ref<UiScreen> panel);
    void OnMapSecondButton(brenic::Ref<UiScreen> panel);
    void OnLeaveConfirmed(brenic::Ref<UiScreen> panel);
    void OnRestartConfirmed(brenic::Ref<UiScreen> panel);
    void OnLeaveButton(brenic::Ref<System::Object> button);
    void OnDelayedButton(brenic::Ref<System::Object> button);
    void OnFurtherButton(brenic::Ref<System::Object> button);
    void FadeOutMusic();
    void OnAttributesChanged(brenic::Ref<SaveData> record);
    void OnLevelUp(brenic::Ref<SaveData> record);
    void OnStandingChanged(brenic::Ref<SaveData> record, int32_t delta);

    bool dialogueOpen;
    bool tradeConfirmed;

    friend struct brenic::Describe<PlayerUnit>;
};
} // namespace Marrowtide
