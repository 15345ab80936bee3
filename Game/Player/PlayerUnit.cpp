/*
 * Connects the player's character, save record, HUD and current mode. Start finds the flow and the
 * HUD and gets the character spawned; after that, taps and turns go to the current mode, while
 * button and panel handlers open screens, move items or leave the scene. Events of the character
 * and the record come back here and refresh the HUD. Handlers and delayed calls are found by
 * method name, so their strings must match the description at the end. The character and the
 * record have to be set before their events are bound.
 */
#include "Game/Player/PlayerUnit.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/Screens/CharacterScreen.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/ExchangeScreen.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/MapScreen.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/Screens/SmallDialogs.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Audio/MusicPlayer.h"
#include "Game/Effects/StatusEffect.h"
#include "Game/Effects/StatusIcon.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Menu/GameSettings.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerTexts.h"
#include "Game/Player/PlayerUnitWiring.h"
#include "Game/World/CameraRig.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ItemHolder.h"
#include "Game/World/TargetRegistry.h"
#include "Game/World/TurnToken.h"
#include "Game/Interface/TextLines.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Seconds between the defeat and the next life.
constexpr float kDefeatDelay = 3.0f;
// Seconds between the end of the scene and leaving it.
constexpr float kEndDelay = 2.0f;
} // namespace

void PlayerUnit::Ctor()
{
    // OnStandingChanged adds to this list without checking it, so it has to exist from
    // construction on.
    pendingLines = brenic::New<StringList>();
}

Ref<PlayerCharacter> PlayerUnit::get_Character()
{
    return character;
}

Ref<MarkerPool> PlayerUnit::get_Markers()
{
    return markers;
}

void PlayerUnit::Start()
{
    sceneDirector = GameFlow::get_Instance();
    hud = HubScreen::get_Instance();
    Bind(true);
    // The flow's start may come before or after this one.
    if (Exists(sceneDirector))
    {
        // If the player is already placed, the character is spawned directly instead of waiting
        // for an event that has already been raised. Otherwise SpawnCharacter runs as the event's
        // handler.
        if (sceneDirector->get_Placed())
            SpawnCharacter(sceneDirector);
        else
            sceneDirector->add_PlayerPlaced(
                PlayerUnitHandler<GameFlow::FlowHandler>(Ref<PlayerUnit>(this), "SpawnCharacter", 1));
    }
    if (Ref<TargetRegistry> registry = TargetRegistry::get_Instance(); Exists(registry) && Exists(cameraRig))
        cameraRig->Bind(registry);
    // A scene without a flow brings its character along.
    if (Exists(character))
    {
        BindCharacter(true);
        if (Exists(saveData))
            BindRecord(true);
    }
}

void PlayerUnit::OnDestroy()
{
    Bind(false);
    // The checks skip whichever of the two was destroyed before this unit.
    if (Exists(character))
        BindCharacter(false);
    if (Exists(saveData))
        BindRecord(false);
    // The prefab never woke, so it is never told it goes: what it holds (a speech line's curve) goes with
    // the last reference to it.
    characterPrefab = nullptr;
}

void PlayerUnit::SpawnCharacter(Ref<GameFlow> director)
{
    // The handler comes off first, so a later placement event does not spawn a second character.
    // When Start called this directly there is no handler to take off, and the removal changes
    // nothing.
    director->remove_PlayerPlaced(PlayerUnitHandler<GameFlow::FlowHandler>(Ref<PlayerUnit>(this), "SpawnCharacter", 1));
    if (Exists(markersPrefab))
    {
        markers = CopyOf(markersPrefab);
        markers->HideAll();
    }
    PE::Vector3 position = director->get_Position();
    PE::Quaternion rotation = director->get_Rotation();
    director->GetPlayerPlacement(position, rotation);
    // Without a prefab, a character already assigned to the field is used where it stands. With
    // neither, the method ends below, before the camera, the record and the HUD are set up.
    if (Exists(characterPrefab))
        character = CopyAt(characterPrefab, position, rotation);
    if (!Exists(character))
        return;
    // A scene keeps its prefab switched off, so that only the copy plays.
    character->get_gameObject()->SetActive(true);
    // Its unit controls it, which also registers it among the targets: blasts find it there, and the
    // people who hail or follow the leader find its unit through it.
    character->SetController(Ref<System::Object>(this));
    BindCharacter(true);
    if (Exists(cameraRig))
    {
        cameraRig->MoveTo(character->get_Position());
        cameraRig->CenterOn(false, character->get_Position());
    }
    if (Ref<EncounterManager> manager = get_Manager(); Exists(manager))
        manager->SetLeader(Ref<Unit>(this));
    if (Exists(saveData))
    {
        // The record gets its character before its events are bound, so that a handler called by
        // them finds the two already joined.
        saveData->SetCharacter(character);
        BindRecord(true);
    }
    UpdateStatisticsButton();
    if (Exists(hud))
    {
        hud->SetOpen(false);
        hud->Open();
    }
}

void PlayerUnit::ShowDefeat()
{
    if (Exists(hud))
        hud->SetOpen(false);
    Say(brenic::Strings::FromUtf8(PlayerTexts::kDefeatLine));
    // Invoke finds the method by this name, so renaming Defeat means changing the string here, the
    // one in PlayerTexts and the description. The restart follows 3 seconds later.
    Invoke(brenic::Strings::FromUtf8("Defeat"), kDefeatDelay);
}

void PlayerUnit::Defeat()
{
    SaveData::RestartScene();
}

void PlayerUnit::ShowEnd()
{
    if (Exists(hud))
        hud->SetOpen(false);
    // The end comes from the world's return to play, which the level's music also hears and answers with
    // the playlist: the fade waits until every listener has had it.
    Invoke(brenic::Strings::FromUtf8("FadeOutMusic"), 0.0f);
    // The scene is left after 2 seconds, while the music fade begun just before takes 5, so about
    // 3 seconds of it are left to run over the menu.
    Invoke(brenic::Strings::FromUtf8("LeaveScene"), kEndDelay);
}

void PlayerUnit::LeaveScene()
{
    GameSettings::LoadMenuScene();
}

// The music player outlives the scene, so its fade goes on over the next one. The run is over: in the
// playlist's mode the player would start its next track once the fade ended, so it keeps no mode of its
// own until the next scene sets one.
void PlayerUnit::FadeOutMusic()
{
    if (Ref<MusicPlayer> music = MusicPlayer::get_Instance(); Exists(music))
    {
        music->SetMode(MusicPlayer::kModeNone, false);
        music->FadeOut(PlayerTexts::kLeaveFadeSeconds);
    }
}

void PlayerUnit::SaveAndLeave()
{
    // Saving comes before anything that leaves the scene, while the flow and its state are still
    // there to be saved.
    if (Exists(sceneDirector))
        sceneDirector->Save();
    if (Exists(endPanel))
        UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(endPanel));
    FadeOutMusic();
    GameSettings::LoadMenuScene();
}

void PlayerUnit::Restart()
{
    if (Exists(endPanel))
        UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(endPanel));
    // Nothing is saved on this path: the run starts over through the same call that Defeat makes,
    // but with the music faded first.
    FadeOutMusic();
    SaveData::RestartScene();
}

void PlayerUnit::LeaveConfirmed()
{
    // Leaves for the menu without saving, unlike SaveAndLeave.
    FadeOutMusic();
    GameSettings::LoadMenuScene();
}

void PlayerUnit::OnMapFirstButton(Ref<UiScreen>)
{
    SaveAndLeave();
}

void PlayerUnit::OnMapSecondButton(Ref<UiScreen>)
{
    Restart();
}

void PlayerUnit::OnLeaveConfirmed(Ref<UiScreen> panel)
{
    Ref<ConfirmDialog> dialog = brenic::As<ConfirmDialog>(Ref<System::Object>(panel));
    // The handler is taken off once it has answered, so a later use of the same dialog does not
    // also leave the scene. A panel of another type skips this step but still leaves.
    if (Exists(dialog))
        dialog->remove_Accepted(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<PlayerUnit>(this), "OnLeaveConfirmed", 1));
    LeaveConfirmed();
}

void PlayerUnit::OnRestartConfirmed(Ref<UiScreen> panel)
{
    Ref<YesNoDialog> dialog = brenic::As<YesNoDialog>(Ref<System::Object>(panel));
    if (Exists(dialog))
        dialog->remove_Yes(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<PlayerUnit>(this), "OnRestartConfirmed", 1));
    Restart();
}

void PlayerUnit::OnLeaveButton(Ref<System::Object> button)
{
    // A button's place in leaveButtons decides what it does: 0 saves and leaves, 1 restarts, 2
    // leaves without saving. A button at another index does nothing.
    switch (IndexOfButton(leaveButtons, button))
    {
    case 0:
        SaveAndLeave();
        break;
    case 1:
        Restart();
        break;
    case 2:
        // This button leaves without going through the dialog's own acceptance, so a dialog still
        // open is closed first.
        if (Ref<ConfirmDialog> dialog = HudPanel<ConfirmDialog>(hud); Exists(dialog) && dialog->IsOpen())
            UiPanel::Close(Ref<UiPanel>(dialog), false);
        LeaveConfirmed();
        break;
    default:
        break;
    }
}

void PlayerUnit::OnDelayedButton(Ref<System::Object> button)
{
    const int32_t index = IndexOfButton(delayedButtons, button);
    // Only the first two buttons have a delayed method: 0 runs LeaveScene and 1 runs Defeat, each
    // 2 seconds after the press. The HUD closes at once.
    if (index < 0 || index > 1)
        return;
    if (Exists(hud))
        hud->SetOpen(false);
    Invoke(brenic::Strings::FromUtf8(index == 0 ? PlayerTexts::kFirstDelayedMethod : PlayerTexts::kSecondDelayedMethod),
           PlayerTexts::kDelayedButtonSeconds);
}

// The handler is taken off first, so that pressing twice still answers once.
void PlayerUnit::OnFurtherButton(Ref<System::Object> button)
{
    using Screen = UiScreen::ScreenHandler;
    const int32_t index = IndexOfButton(furtherButtons, button);
    // Button 0 asks whether to leave and button 1 whether to restart. Nothing happens until the
    // dialog answers through OnLeaveConfirmed or OnRestartConfirmed.
    if (index == 0)
    {
        Ref<ConfirmDialog> dialog = HudPanel<ConfirmDialog>(hud);
        if (!Exists(dialog))
            return;
        Ref<Screen> handler = PlayerUnitHandler<Screen>(Ref<PlayerUnit>(this), "OnLeaveConfirmed", 1);
        // Taking off a handler that is not there changes nothing, so the first press goes through
        // the same two steps as later ones.
        dialog->remove_Accepted(handler);
        dialog->add_Accepted(handler);
        UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(dialog));
    }
    else if (index == 1)
    {
        Ref<YesNoDialog> dialog = HudPanel<YesNoDialog>(hud);
        if (!Exists(dialog))
            return;
        Ref<Screen> handler = PlayerUnitHandler<Screen>(Ref<PlayerUnit>(this), "OnRestartConfirmed", 1);
        dialog->remove_Yes(handler);
        dialog->add_Yes(handler);
        UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(dialog));
    }
}

PE::Vector3 PlayerUnit::GetPosition()
{
    // Before the character is spawned, or after it is destroyed, the unit's own position stands in
    // for it.
    return Exists(character) ? character->get_Position() : get_Position();
}

void PlayerUnit::OnGroundTapped(PE::Vector3 point)
{
    // The check for a fallen character sits here and in the two handlers below, so a mode does not
    // have to repeat it for taps.
    if (Exists(currentMode) && IsStanding())
        currentMode->OnGroundTapped(point);
}

void PlayerUnit::OnObjectTapped(Ref<Interactable> tapped)
{
    if (Exists(currentMode) && IsStanding())
        currentMode->OnObjectTapped(tapped);
}

void PlayerUnit::OnTargetPressed(Ref<Interactable>)
{
    if (Exists(currentMode) && IsStanding())
        currentMode->OnTargetPressed();
}

// A fallen warden takes no orders until the scene brings him back.
bool PlayerUnit::IsStanding()
{
    // No character counts as standing. The tap then reaches the mode, which has to cope with a
    // missing character itself, as ExploreMode does by returning early.
    return !Exists(character) || character->IsAlive();
}

void PlayerUnit::OnEndTurn(Ref<System::Object>)
{
    if (Exists(currentMode))
        currentMode->OnEndTurn();
}

void PlayerUnit::SetMode(Ref<GameMode> mode)
{
    // Setting the current mode again must not run Exit and Enter: that would, for instance, drop
    // an approach in ExploreMode.
    if (mode == currentMode)
        return;
    // The old mode leaves while it is still currentMode, and the new one is assigned before its
    // Enter, so a call back into this unit from either one reaches the mode that is running. A
    // null mode leaves the unit with none, and its actions are then ignored.
    if (Exists(currentMode))
        currentMode->Exit(Ref<PlayerUnit>(this));
    currentMode = mode;
    if (Exists(currentMode))
        currentMode->Enter(Ref<PlayerUnit>(this));
}

Ref<GameMode> PlayerUnit::get_CurrentMode()
{
    return currentMode;
}

void PlayerUnit::TakeTurn(Ref<TurnToken> token)
{
    if (Exists(currentMode))
        currentMode->OnTurn(token);
}

void PlayerUnit::OnModeChanged(int32_t mode)
{
    // With three modes the numbers 0 to 2 switch; -1 or 3 keeps the current mode. An empty entry
    // within the range ends the current mode without starting another.
    if (modes && mode >= 0 && mode < modes->GetLength())
        SetMode((*modes)[mode]);
}

void PlayerUnit::RefreshStatistics()
{
    // The mode hears of it before the sheet opens, so that it can end what it is doing;
    // ExploreMode stops its walk and clears its marks.
    if (Exists(currentMode))
        currentMode->OnStatisticsChanged();
    if (Ref<CharacterScreen> panel = HudPanel<CharacterScreen>(hud); Exists(panel) && Exists(saveData))
    {
        panel->Open(saveData);
        // Filling the sheet does not show it: the hub owns it, as it does the inventory.
        if (!panel->IsOpen())
            UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(panel));
    }
}

void PlayerUnit::StartBattleWith(Ref<NpcCharacter> other)
{
    // Written before the battle starts, so that whatever reads the attitude during StartBattle
    // finds the new value. The overload for creatures has no such step.
    other->attitude = -1;
    if (Ref<EncounterManager> manager = get_Manager(); Exists(manager))
        manager->StartBattle(other->get_Controller());
}

void PlayerUnit::StartBattleWith(Ref<Creature> creature)
{
    if (Ref<EncounterManager> manager = get_Manager(); Exists(manager))
        manager->StartBattle(creature->get_Controller());
}

void PlayerUnit::ShowMessage(Ref<brenic::Array<Ref<System::String>>> texts)
{
    if (!texts || texts->GetLength() == 0)
        return;
    // The first text stands alone and each further one goes through the separator format: "A", "B"
    // and "C" become "A, B, C". A null or empty array has already returned, so element 0 exists.
    Ref<System::String> text = (*texts)[0];
    for (int32_t i = 1; i < texts->GetLength(); ++i)
        text = brenic::Strings::Concat(text, FormatOne(PlayerTexts::kSeparator, Ref<System::Object>((*texts)[i])));
    text = FormatOne(PlayerTexts::kMessage, Ref<System::Object>(text));
    if (Exists(hud) && Exists(hud->flashLabel))
        hud->flashLabel->Show(text, false);
}

void PlayerUnit::ShowMarker(Ref<brenic::Array<Ref<System::String>>> texts, PE::Vector3 point)
{
    // The mode can veto the marker, and without a mode none is shown. HideMarker asks in the same
    // way, so a mode may also keep one up.
    if (Exists(currentMode) && currentMode->CanShowMarker(texts, point) && Exists(hud) && Exists(hud->worldMarker))
        hud->worldMarker->ShowAt(texts, point.x, point.y, point.z);
}

void PlayerUnit::HideMarker()
{
    if (Exists(currentMode) && currentMode->CanHideMarker() && Exists(hud) && Exists(hud->worldMarker))
        hud->worldMarker->HideMarker();
}

float PlayerUnit::get_CarryCapacity()
{
    // Without a record the capacity is 0, which is also what the transfer panel then receives.
    return Exists(saveData) ? saveData->get_CarryCapacity() : 0.0f;
}

void PlayerUnit::Pause(bool paused)
{
    if (Ref<EncounterManager> manager = get_Manager(); Exists(manager))
        manager->SetPaused(paused);
}

void PlayerUnit::UpdateStatisticsButton()
{
    if (!Exists(hud) || !Exists(saveData))
        return;
    // Lit while points wait to be spent. Selecting it, as for a spent record, would disable it: the sheet
    // could then never be opened, and its taps would go through to the world behind it.
    if (Ref<UiButton> button = hud->GetButton(3); Exists(button))
    {
        button->set_Selected(false);
        button->SetHighlighted(saveData->get_FreePoints() > 0);
    }
}

void PlayerUnit::Say(Ref<System::String> line)
{
    // The line is queued rather than shown directly, so several in a row do not have to replace
    // each other. Without a character or its status text the line is dropped.
    if (Exists(character) && Exists(character->statusText))
        character->statusText->Enqueue(line, PlayerTexts::kReputationStyle);
}

// HUD buttons.

void PlayerUnit::OnInventoryButton(Ref<UiScreen>)
{
    if (Exists(currentMode))
        currentMode->OnInventoryOpened();
    if (Ref<InventoryScreen> panel = HudPanel<InventoryScreen>(hud); Exists(panel) && Exists(saveData))
    {
        panel->Open(saveData);
        // Filled is not shown: the hub owns the open panel until its back button.
        if (!panel->IsOpen())
            UiPanel::OpenBy(Ref<PE::Object>(hud), Ref<UiPanel>(panel));
    }
}

void PlayerUnit::OnMapButton(Ref<UiScreen>)
{
    if (Exists(currentMode))
        currentMode->OnMapOpened();
    if (Ref<MapScreen> panel = HudPanel<MapScreen>(hud); Exists(panel))
        panel->Open(Ref<GameBehaviour>(character));
    // OnPanelClosed is the handler that lifts this pause again.
    Pause(true);
}

void PlayerUnit::OnStatisticsButton(Ref<UiScreen>)
{
    RefreshStatistics();
}

// The inventory panel.

void PlayerUnit::RefreshInventory()
{
    // The list and the equipped item are passed together, so the panel cannot mark an item from an
    // older list.
    if (Ref<InventoryScreen> panel = HudPanel<InventoryScreen>(hud); Exists(panel) && Exists(character))
        panel->SetItems(character->GetItems(), character->get_Equipped());
}

// The modes describe the item on the screen's use readout, which sits beside it.
void PlayerUnit::OnItemChosen(Ref<InventoryScreen> panel, int32_t index)
{
    // The index counts through the character's items and means the same item only while the panel
    // shows the current list. Handlers that change the items therefore have to refresh the panel.
    Ref<Item> item = Exists(character) ? character->GetItemAt(index) : nullptr;
    Ref<InventoryPanel> readout = panel->GetComponent<InventoryPanel>();
    if (Exists(currentMode) && Exists(item) && Exists(readout))
        currentMode->DescribeItem(readout, item);
}

void PlayerUnit::OnItemDiscarded(Ref<InventoryScreen>, int32_t index)
{
    Ref<Item> item = Exists(character) ? character->GetItemAt(index) : nullptr;
    // The mode is asked before anything changes, so a refusal leaves the item where it was.
    if (!Exists(item) || !Exists(currentMode) || !currentMode->CanDiscardItem(item))
        return;
    // The item leaves the character before it is discarded, so the list never holds a discarded
    // one, and the panel is refilled only after both steps.
    character->RemoveItem(item);
    item->Discard();
    RefreshInventory();
    if (Exists(sounds))
        sounds->PlayCue(0);
}

void PlayerUnit::OnItemUsed(Ref<InventoryScreen> panel, int32_t index)
{
    Ref<Item> item = Exists(character) ? character->GetItemAt(index) : nullptr;
    if (!Exists(item) || !Exists(currentMode))
        return;
    auto playUseSound = [&] {
        if (Exists(sounds) && Exists(item->useSound))
            sounds->PlayClip(item->useSound);
    };
    // Throwables are sorted out before kind is looked at and go through BeginItemUse instead of
    // CanUseItem. True closes the panel, whether or not the mode throws anything; false leaves it
    // open with no sound.
    if (Exists(brenic::As<ThrownExplosive>(Ref<System::Object>(item))))
    {
        if (!currentMode->BeginItemUse(item))
            return;
        playUseSound();
        panel->Close();
        return;
    }
    if (!currentMode->CanUseItem(item))
        return;
    // Kind 2 is used once and closes the panel. Kind 1 switches between equipped and not, with a
    // sound only when equipping, and the panel stays open. Other kinds do nothing.
    if (item->kind == 2)
    {
        // The sound is played first, while the item is certain not to have been used up.
        playUseSound();
        character->UseItem(item, 1);
        panel->Close();
    }
    else if (item->kind == 1)
    {
        if (character->IsEquipped(item))
            character->Unequip(item);
        else
        {
            playUseSound();
            character->Equip(item);
        }
        RefreshInventory();
    }
}

// Containers.

void PlayerUnit::OpenContainer(Ref<StorageContainer> container)
{
    // OnItemGiven and OnItemTaken move items to and from this container. Opening null clears it,
    // and both then return without doing anything.
    openContainer = container;
    if (!Exists(container))
        return;
    container->DropGone();
    // The mode can refuse here, before the container opens or its contents change hands.
    if (!Exists(currentMode) || !currentMode->OnContainerTapped(container, container->get_Position()))
        return;
    container->Open();
    // What the run hid in it is his as it opens, before the panel lists his things.
    if (Ref<ItemHolder> cache = container->GetComponentInChildren<ItemHolder>(); Exists(cache) && Exists(character))
        cache->TouchedBy(Ref<Character>(character));
    if (Ref<TransferScreen> panel = HudPanel<TransferScreen>(hud); Exists(panel) && Exists(character))
        panel->Show(container->get_name(), container->items, character->GetItems(), character->get_Equipped(),
                    get_CarryCapacity());
}

void PlayerUnit::RefreshTransfer()
{
    // The character is not checked, so callers must have done so, as the two handlers below do.
    if (Ref<TransferScreen> panel = HudPanel<TransferScreen>(hud); Exists(panel) && Exists(openContainer))
    {
        openContainer->DropGone();
        panel->SetLists(openContainer->items, character->GetItems(), character->get_Equipped());
    }
}

void PlayerUnit::OnItemGiven(Ref<TransferScreen>, Ref<Item> item)
{
    if (!Exists(openContainer) || !Exists(character))
        return;
    // Removed from one side before it is added to the other, so the item is never in both lists,
    // and the panel is refilled only once it has arrived. OnItemTaken keeps the same order the
    // other way round.
    character->RemoveItem(item);
    openContainer->Add(item);
    RefreshTransfer();
}

void PlayerUnit::OnItemTaken(Ref<TransferScreen>, Ref<Item> item)
{
    if (!Exists(openContainer) || !Exists(character))
        return;
    openContainer->Remove(item);
    character->AddItem(item);
    RefreshTransfer();
}

// Panels that pause the encounter while open.

void PlayerUnit::OnPanelClosed(Ref<UiScreen>)
{
    Pause(false);
}

void PlayerUnit::OnAttributesAccepted(Ref<UiScreen> panel)
{
    Ref<CharacterScreen> screen = brenic::As<CharacterScreen>(Ref<System::Object>(panel));
    if (!Exists(screen) || !Exists(saveData))
        return;
    // All five proposed values are written in one call. Load follows, because earlier there would
    // only have been the old values to work from.
    saveData->SetAttributes(screen->GetProposed(0), screen->GetProposed(1), screen->GetProposed(2),
                            screen->GetProposed(3), screen->GetProposed(4));
    screen->Load();
}

// The character's and the record's events.

void PlayerUnit::OnCharacterDied(Ref<Combatant>)
{
    // Taken off first, so one death is answered once.
    character->remove_Died(PlayerUnitHandler<Combatant::CombatantHandler>(Ref<PlayerUnit>(this), "OnCharacterDied", 1));
    if (Ref<EncounterManager> manager = get_Manager(); Exists(manager))
        manager->EndBattle();
    Pause(true);
    if (Exists(cameraRig))
        cameraRig->CenterOn(true, character->get_Position());
    // The record is told last, so those who hear of the death through it find the battle ended,
    // the encounter paused and the camera on the character.
    if (Exists(saveData))
        saveData->NotifyCharacterDied(Ref<Character>(character));
}

void PlayerUnit::OnCharacterItemRemoved(Ref<Character>, Ref<Item> item)
{
    // An item that is gone must not stay equipped, whichever way it left the character.
    if (character->IsEquipped(item))
        character->Unequip(item);
}

void PlayerUnit::OnCharacterHealthChanged(Ref<Combatant>, float)
{
    // Health and armour are read afresh and set together, so this handler and the one for armour
    // leave the bar in the same state in either order.
    if (Exists(infoBar))
        infoBar->SetValues(character->GetHealthPoints(), character->GetArmourPoints());
}

void PlayerUnit::OnCharacterArmourChanged(Ref<PlayerCharacter>)
{
    if (Exists(infoBar))
        infoBar->SetValues(character->GetHealthPoints(), character->GetArmourPoints());
}

void PlayerUnit::OnCharacterWeaponChanged(Ref<PlayerCharacter>)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    // Without a current weapon the label and the icon keep what they last showed.
    if (!Exists(hud) || !Exists(weapon))
        return;
    if (Exists(hud->weaponLabel))
        hud->weaponLabel->set_Text(weapon->GetAmmoText());
    if (Exists(hud->weaponIcon))
        hud->weaponIcon->SetContent(brenic::As<PE::Texture>(weapon->icon), weapon->GetAmmoText());
}

void PlayerUnit::OnCharacterEffectAdded(Ref<Character>, Ref<StatusEffect> effect)
{
    if (!Exists(hud) || !Exists(hud->iconPool) || !Exists(effect))
        return;
    // Every icon lent out: the effect runs without one.
    Ref<UiElement> element = hud->iconPool->TakeItem();
    if (!Exists(element))
        return;
    // An element without a StatusIcon goes straight back to the pool; kept, it would be lost to
    // later effects.
    if (Ref<StatusIcon> icon = element->GetComponent<StatusIcon>(); Exists(icon))
        effect->SetIcon(icon);
    else
        hud->iconPool->ReturnItem(element);
}

void PlayerUnit::OnCharacterEffectRemoved(Ref<Character>, Ref<StatusEffect> effect)
{
    if (!Exists(hud) || !Exists(hud->iconPool) || !Exists(effect))
        return;
    Ref<StatusIcon> icon = effect->get_Icon();
    // An effect that ran without an icon has nothing to give back.
    if (!Exists(icon))
        return;
    if (Ref<UiElement> element = icon->GetComponent<UiElement>(); Exists(element))
        hud->iconPool->ReturnItem(element);
    // The effect lets go of the icon once it is back in the pool, so it cannot go on changing one
    // lent to another effect.
    effect->AttachIcon(nullptr);
}

void PlayerUnit::OnAttributesChanged(Ref<SaveData>)
{
    UpdateStatisticsButton();
}

void PlayerUnit::OnLevelUp(Ref<SaveData>)
{
    // The button is refreshed here too, since its light depends on the free points in the record.
    UpdateStatisticsButton();
    if (Exists(hud) && Exists(hud->flashLabel))
        hud->flashLabel->Show(TextLines::Get("LevelUp"), false);
    if (Exists(sounds))
        sounds->PlayCue(7);
}

void PlayerUnit::OnStandingChanged(Ref<SaveData>, int32_t delta)
{
    Ref<System::String> number = brenic::Strings::FromUtf8(std::to_string(delta).c_str());
    // Only a gain needs its sign added, as a loss already carries one: 5 becomes "+5", -3 stays
    // "-3" and 0 stays "0".
    if (delta > 0)
        number = FormatOne(PlayerTexts::kPlus, Ref<System::Object>(number));
    Ref<System::String> line = FormatOne(TextLines::Get("Reputation"), Ref<System::Object>(number));
    // During a dialogue the line is kept in pendingLines instead of being shown over the
    // character.
    if (dialogueOpen)
        pendingLines->Add(line);
    else
        Say(line);
}
} // namespace Marrowtide

using Marrowtide::PlayerUnit;
// The strings given to PlayerUnitHandler and Invoke are resolved against these names at run time,
// so a method renamed in only one place still compiles but is no longer found.
PLIMO_DESCRIBE(PlayerUnit, kMarrowtideImage, "", "PlayerUnit")
{
    d.Field("saveData", &PlayerUnit::saveData, brenic::kFieldPublic)
        .Field("cameraRig", &PlayerUnit::cameraRig, brenic::kFieldPublic)
        .Field("characterPrefab", &PlayerUnit::characterPrefab, brenic::kFieldPublic)
        .Field("markersPrefab", &PlayerUnit::markersPrefab, brenic::kFieldPublic)
        .Field("sounds", &PlayerUnit::sounds, brenic::kFieldPublic)
        .Field("modes", &PlayerUnit::modes, brenic::kFieldPublic)
        .Field("currentMode", &PlayerUnit::currentMode)
        .Field("infoBar", &PlayerUnit::infoBar, brenic::kFieldPublic)
        .Field("listButton", &PlayerUnit::listButton, brenic::kFieldPublic)
        .Field("hud", &PlayerUnit::hud)
        .Field("openContainer", &PlayerUnit::openContainer)
        .Field("dialogueAsset", &PlayerUnit::dialogueAsset)
        .Field("dialogue", &PlayerUnit::dialogue)
        .Field("partner", &PlayerUnit::partner)
        .Field("sceneDirector", &PlayerUnit::sceneDirector)
        .Field("pendingLines", &PlayerUnit::pendingLines)
        .Field("character", &PlayerUnit::character, brenic::kFieldPublic)
        .Field("markers", &PlayerUnit::markers)
        .Field("endPanel", &PlayerUnit::endPanel, brenic::kFieldPublic)
        .Field("leaveButtons", &PlayerUnit::leaveButtons, brenic::kFieldPublic)
        .Field("delayedButtons", &PlayerUnit::delayedButtons, brenic::kFieldPublic)
        .Field("furtherButtons", &PlayerUnit::furtherButtons, brenic::kFieldPublic)
        .Field("dialogueOpen", &PlayerUnit::dialogueOpen)
        .Field("tradeConfirmed", &PlayerUnit::tradeConfirmed);
    d.Method("SetMode", &PlayerUnit::SetMode);
    d.Method("get_Character", &PlayerUnit::get_Character);
    d.Method("get_Markers", &PlayerUnit::get_Markers);
    d.Method("RefreshStatistics", &PlayerUnit::RefreshStatistics);
    d.Method("Start", &PlayerUnit::Start);
    d.Method("OnDestroy", &PlayerUnit::OnDestroy);
    d.Method("OnGroundTapped", &PlayerUnit::OnGroundTapped);
    d.Method("OnObjectTapped", &PlayerUnit::OnObjectTapped);
    d.Method("OnTargetPressed", &PlayerUnit::OnTargetPressed);
    d.Method("OnEndTurn", &PlayerUnit::OnEndTurn);
    d.Method("SpawnCharacter", &PlayerUnit::SpawnCharacter);
    d.Method("ShowDefeat", &PlayerUnit::ShowDefeat);
    d.Method("Defeat", &PlayerUnit::Defeat);
    d.Method("ShowEnd", &PlayerUnit::ShowEnd);
    d.Method("LeaveScene", &PlayerUnit::LeaveScene);
    d.Method("FadeOutMusic", &PlayerUnit::FadeOutMusic);
    d.Method("SaveAndLeave", &PlayerUnit::SaveAndLeave);
    d.Method("Restart", &PlayerUnit::Restart);
    d.Method("LeaveConfirmed", &PlayerUnit::LeaveConfirmed);
    d.Method("OnMapFirstButton", &PlayerUnit::OnMapFirstButton);
    d.Method("OnMapSecondButton", &PlayerUnit::OnMapSecondButton);
    d.Method("OnLeaveConfirmed", &PlayerUnit::OnLeaveConfirmed);
    d.Method("OnRestartConfirmed", &PlayerUnit::OnRestartConfirmed);
    d.Method("OnLeaveButton", &PlayerUnit::OnLeaveButton);
    d.Method("OnDelayedButton", &PlayerUnit::OnDelayedButton);
    d.Method("OnFurtherButton", &PlayerUnit::OnFurtherButton);
    d.Method("OnCharacterEffectAdded", &PlayerUnit::OnCharacterEffectAdded);
    d.Method("OnCharacterEffectRemoved", &PlayerUnit::OnCharacterEffectRemoved);
    d.Method("OpenContainer", &PlayerUnit::OpenContainer);
    d.Method("OpenTrade", &PlayerUnit::OpenTrade);
    d.Method("OpenExchange", &PlayerUnit::OpenExchange);
    d.Method("Talk", &PlayerUnit::Talk);
    d.Method("ChooseOption", &PlayerUnit::ChooseOption);
    d.Method("Exchange", &PlayerUnit::Exchange);
    d.Method("OnInventoryButton", &PlayerUnit::OnInventoryButton);
    d.Method("OnMapButton", &PlayerUnit::OnMapButton);
    d.Method("OnStatisticsButton", &PlayerUnit::OnStatisticsButton);
    d.Method("OnListButton", &PlayerUnit::OnListButton);
    d.Method("OnListClosed", &PlayerUnit::OnListClosed);
    d.Method("OnItemChosen", &PlayerUnit::OnItemChosen);
    d.Method("OnItemDiscarded", &PlayerUnit::OnItemDiscarded);
    d.Method("OnItemUsed", &PlayerUnit::OnItemUsed);
    d.Method("OnItemGiven", &PlayerUnit::OnItemGiven);
    d.Method("OnItemTaken", &PlayerUnit::OnItemTaken);
    d.Method("OnTradeConfirmed", &PlayerUnit::OnTradeConfirmed);
    d.Method("OnTradeClosed", &PlayerUnit::OnTradeClosed);
    d.Method("OnExchangeConfirmed", &PlayerUnit::OnExchangeConfirmed);
    d.Method("OnPanelClosed", &PlayerUnit::OnPanelClosed);
    d.Method("OnAttributesAccepted", &PlayerUnit::OnAttributesAccepted);
    d.Method("OnOptionChosen", &PlayerUnit::OnOptionChosen);
    d.Method("OnDialogueClosed", &PlayerUnit::OnDialogueClosed);
    d.Method("OnCharacterDied", &PlayerUnit::OnCharacterDied);
    d.Method("OnCharacterItemRemoved", &PlayerUnit::OnCharacterItemRemoved);
    d.Method("OnCharacterHealthChanged", &PlayerUnit::OnCharacterHealthChanged);
    d.Method("OnCharacterArmourChanged", &PlayerUnit::OnCharacterArmourChanged);
    d.Method("OnCharacterWeaponChanged", &PlayerUnit::OnCharacterWeaponChanged);
    d.Method("OnAttributesChanged", &PlayerUnit::OnAttributesChanged);
    d.Method("OnLevelUp", &PlayerUnit::OnLevelUp);
    d.Method("OnStandingChanged", &PlayerUnit::OnStandingChanged);
}
