/*
 * Puts a character into the scene and plays it through a script with no input from the player.
 * Start makes the character, gives it its gear and, after a delay, hands this unit to the step
 * sequence, whose steps call back through the actor methods to walk, talk or loot. A talk or a
 * loot opens a real panel, binds handlers to it and schedules taps on its buttons, so items move
 * only when the panel raises its events. What a step stores (partner, offered and wanted slots,
 * dialogue, open container) is read later by those handlers, so it must be set before the first
 * tap. Closing the trade or the container panel completes the current step, while nothing here
 * completes a walk.
 */
#include "Game/Tutorial/TutorialPlayerUnit.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Interface/UnitPanel.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/PlayerUnitWiring.h"
#include "Game/Player/TradeDeal.h"
#include "Game/Tutorial/StepSequence.h"
#include "Game/Tutorial/TutorialButtons.h"
#include "Game/World/CameraRig.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Synthetic taps follow one another on one running delay: the first comes after a second, the next half
// a second later, and a change of list or the final button leaves one more half second.
constexpr float kFirstTap = 1.0f;
constexpr float kTapStep = 0.5f;
// The close button after a confirmed trade.
constexpr float kCloseAfterTrade = 1.0f;

// Gives null for a missing pane or an index outside its slots. Tap ignores a null button, so a
// wrong slot number in the script costs one tap and nothing else.
Ref<UiButton> SlotButton(Ref<ItemPane> pane, int32_t slot)
{
    if (!Exists(pane) || !pane->slots || slot < 0 || slot >= pane->slots->GetLength())
        return nullptr;
    return Ref<UiButton>((*pane->slots)[slot]);
}

// The script hands its slot lists over as plain objects. Null, or an object of another type,
// becomes an empty array, which simply means no taps on that side of the trade.
Ref<TutorialPlayerUnit::SlotArray> SlotsOf(Ref<PE::Object> holder)
{
    Ref<TradeSlots> slots = brenic::As<TradeSlots>(Ref<System::Object>(holder));
    return Exists(slots) && slots->slots ? slots->slots : brenic::NewArrayOf<int32_t>(0);
}
} // namespace

// The order matters: the character must exist before its handlers are bound, and its gear is in
// place before the sequence is scheduled at the end.
void TutorialPlayerUnit::Start()
{
    hud = HubScreen::get_Instance();
    if (Exists(markersPrefab))
    {
        markers = CopyOf(markersPrefab);
        markers->HideAll();
    }
    // Without a prefab the unit stays idle: no leader is set and the sequence is never scheduled.
    if (!Exists(characterPrefab))
        return;
    // The copy stands where this object stands, turned by kTurnDegrees about the vertical axis.
    character = CopyAt(characterPrefab, get_Position(), PE::Quaternion::Euler(0.0f, kTurnDegrees, 0.0f));
    // A scene keeps its prefab switched off, so that only the copy plays.
    character->get_gameObject()->SetActive(true);
    // Bound before any item is added, so that the events raised by the starting gear already reach
    // the info bar.
    BindCharacter(true);
    if (Exists(saveData))
        saveData->SetCharacter(character);
    // The list holds templates: the character gets what Spawn returns, not the entry itself. Empty
    // entries are skipped.
    if (startItems)
        for (int32_t i = 0; i < startItems->get_Count(); ++i)
            if (Ref<Item> item = startItems->get_Item(i); Exists(item))
                character->AddItem(item->Spawn());
    if (Exists(startWeapon))
    {
        // The same spawned item is added and then equipped. Spawning twice would leave a spare in
        // the inventory and equip an item that was never added.
        Ref<Item> weapon = startWeapon->Spawn();
        character->AddItem(weapon);
        character->Equip(weapon);
    }
    else
        character->RefreshWeapon();
    if (Exists(startArmour))
    {
        Ref<Item> armour = startArmour->Spawn();
        character->AddItem(armour);
        character->Equip(armour);
    }
    if (Ref<EncounterManager> encounter = get_Manager(); Exists(encounter))
    {
        encounter->SetLeader(Ref<Unit>(this));
        encounter->SetMode(1);
    }
    // The method is looked up by its name, so this text must match the name registered for
    // BeginSequence in the description at the end.
    Invoke(brenic::Strings::FromUtf8("BeginSequence"), kStartDelay);
}

// The character is null when Start found no prefab, and BindCharacter uses it unchecked, hence the
// test here.
void TutorialPlayerUnit::OnDestroy()
{
    if (Exists(character))
        BindCharacter(false);
}

void TutorialPlayerUnit::BeginSequence()
{
    // The unit passes itself as the actor, so the steps reach it through GoTo and the two Interact
    // overloads.
    if (Exists(sequence))
        sequence->Run(Ref<IActor>(Ref<TutorialPlayerUnit>(this)));
}

// Only the character walks, while this object is left where it was placed. Its own position is
// therefore just the answer for the time before the character exists.
PE::Vector3 TutorialPlayerUnit::GetPosition()
{
    return Exists(character) ? character->get_Position() : get_Position();
}

void TutorialPlayerUnit::OnModeChanged(int32_t mode)
{
    // Mode 2 leaves the buttons and the bar as they are. Any other mode selects both buttons and
    // collapses the action point bar.
    if (mode == 2)
        return;
    SetSelected(kTutorialEndTurnButton, true);
    SetSelected(kTutorialStatisticsButton, true);
    CollapseBar();
}

void TutorialPlayerUnit::ClearHighlights()
{
    SetSelected(kTutorialEndTurnButton, false);
    CollapseBar();
}

void TutorialPlayerUnit::SetSelected(int32_t index, bool selected)
{
    if (!Exists(hud))
        return;
    if (Ref<UiButton> button = hud->GetButton(index); Exists(button))
        button->set_Selected(selected);
}

void TutorialPlayerUnit::CollapseBar()
{
    if (Exists(hud) && Exists(hud->actionPoints))
        hud->actionPoints->SetCollapsed(true);
}

// Without save data the panels are given a capacity of zero.
float TutorialPlayerUnit::CarryCapacity()
{
    return Exists(saveData) ? saveData->get_CarryCapacity() : 0.0f;
}

void TutorialPlayerUnit::FollowCharacter()
{
    if (!Exists(cameraRig))
        return;
    // A fresh list with one entry replaces the former targets, so the camera follows the character
    // alone. Both callers have already checked that the character exists.
    Ref<CameraRig::TargetList> targets = brenic::New<CameraRig::TargetList>();
    targets->Add(Ref<GameBehaviour>(character));
    cameraRig->SetFollowTargets(targets);
}

// The button's position is read now, not when the tap falls due. The panel must therefore be shown
// before its taps are scheduled, and a button that moves in the meantime is missed.
void TutorialPlayerUnit::Tap(Ref<UiButton> button, float delay)
{
    if (Exists(tapSimulator) && Exists(button))
        tapSimulator->ScheduleTap(button->GetPosition(), delay);
}

void TutorialPlayerUnit::CompleteStep()
{
    if (!Exists(sequence))
        return;
    if (Ref<ScriptStep> step = sequence->get_Current(); Exists(step))
        step->Complete();
}

// The steps' operations.

void TutorialPlayerUnit::WalkTo(PE::Vector3 point)
{
    if (!Exists(character))
        return;
    Ref<EncounterManager> encounter = get_Manager();
    // In encounter mode 2 no goal marker is placed, but the walk below still goes ahead.
    if (Exists(markers) && (!Exists(encounter) || encounter->get_Mode() != 2))
        markers->PlaceGoalMarker(true, point);
    FollowCharacter();
    if (Exists(character->mover))
        character->mover->MoveTo(point);
}

void TutorialPlayerUnit::WalkUpTo(Ref<PE::Component> target)
{
    if (!Exists(character) || !Exists(target))
        return;
    openContainer = target;
    Ref<GameBehaviour> shown = brenic::As<GameBehaviour>(Ref<System::Object>(target));
    Ref<UnitBounds> bounds = target->GetComponent<UnitBounds>();
    // The marker needs a target that is a behaviour and has bounds. Without them the character
    // still walks, only unmarked.
    if (Exists(markers) && Exists(shown) && Exists(bounds))
        markers->ShowNeutralTarget(shown, bounds->get_DisplayName(), false, bounds->get_CenterOffset(),
                                   bounds->GetViewSize());
    FollowCharacter();
    const PE::Vector3 at = target->get_transform()->get_position();
    // The direction runs from the target to the character, so the walk ends kApproachGap short of
    // the target on the near side. With the target at x = 0 and the character at x = 10, the
    // direction is +1 and the goal is x = kApproachGap.
    const PE::Vector3 towards = PE::Vector3::op_Subtraction(character->get_Position(), at).get_normalized();
    if (Exists(character->mover))
        character->mover->MoveTo(PE::Vector3::op_Addition(at, PE::Vector3::op_Multiply(towards, kApproachGap)));
}

void TutorialPlayerUnit::TalkTo(Ref<NpcCharacter> other, Ref<SlotArray> offered, Ref<SlotArray> wanted)
{
    if (Exists(character) && Exists(character->mover))
        character->mover->Stop();
    if (Exists(markers))
        markers->HideAll();
    // Kept for OnOptionChosen, which turns them into taps once the trade panel is open.
    offeredSlots = offered;
    wantedSlots = wanted;
    partner = other;
    Ref<NpcUnit> unit = Exists(partner) ? brenic::As<NpcUnit>(partner->get_Controller()) : nullptr;
    dialogueAsset = Exists(unit) && Exists(saveData)
                        ? brenic::As<DialogueAsset>(Ref<System::Object>(unit->GetDialogue(saveData)))
                        : nullptr;
    dialogue = Exists(dialogueAsset) ? dialogueAsset->Resolve() : nullptr;
    Ref<ChoiceScreen> panel = HudPanel<ChoiceScreen>(hud);
    if (!dialogue || !Exists(panel))
        return;
    panel->Show(DisplayNameOf(Ref<Character>(partner)), dialogue->text, dialogue->OptionTexts());
    BindDialogue(panel, true);
    // Index 1 is the second option, and a dialogue with fewer than two gets no tap. The trade
    // follows only if that option is of the trade kind, which OnOptionChosen checks.
    if (panel->optionButtons && panel->optionButtons->GetLength() > 1)
        Tap((*panel->optionButtons)[1], kFirstTap);
}

void TutorialPlayerUnit::LootContainer(Ref<StorageContainer> container)
{
    if (Exists(character) && Exists(character->mover))
        character->mover->Stop();
    if (Exists(markers))
        markers->HideAll();
    if (!Exists(container) || !Exists(character))
        return;
    // OnItemTaken finds the container again through this field, so it is set before any tap can
    // take an item.
    openContainer = container;
    container->Open();
    Ref<TransferScreen> panel = HudPanel<TransferScreen>(hud);
    if (!Exists(panel))
        return;
    panel->Show(container->get_name(), container->items, character->GetItems(), character->get_Equipped(),
                CarryCapacity());
    BindTransfer(panel, true);
    // From the last slot to the first, so that each tap finds its item still in place.
    float delay = kFirstTap;
    Ref<ItemPane> pane = panel->containerPane;
    // With three unselected slots the taps fall at 1.0, 1.5 and 2.0 seconds on slots 2, 1 and 0,
    // and the close button follows at 3.0. With no pane or no slots the loop is skipped and the
    // close comes at 1.5.
    for (int32_t i = Exists(pane) && pane->slots ? pane->slots->GetLength() - 1 : -1; i >= 0; --i)
    {
        Ref<UiButton> slot = SlotButton(pane, i);
        // A skipped slot uses up no time, since the delay grows only after a tap.
        if (!Exists(slot) || slot->get_Selected())
            continue;
        Tap(slot, delay);
        delay += kTapStep;
    }
    Tap(panel->closeButton, delay + kTapStep);
}

// IActor.

void TutorialPlayerUnit::GoTo(Ref<PE::Object> target)
{
    // A target that is not a component becomes null here, and WalkUpTo then does nothing.
    WalkUpTo(brenic::As<PE::Component>(Ref<System::Object>(target)));
}

void TutorialPlayerUnit::Interact(Ref<PE::Object> target)
{
    // One object alone means a container to loot. The overload with three means a talk, with the
    // offered slots second and the wanted slots third.
    LootContainer(brenic::As<StorageContainer>(Ref<System::Object>(target)));
}

void TutorialPlayerUnit::Interact(Ref<PE::Object> target, Ref<PE::Object> a, Ref<PE::Object> b)
{
    TalkTo(brenic::As<NpcCharacter>(Ref<System::Object>(target)), SlotsOf(a), SlotsOf(b));
}

// Panels.

void TutorialPlayerUnit::BindDialogue(Ref<ChoiceScreen> panel, bool add)
{
    // Handlers are made from a method name and a number that matches its parameter count. A method
    // that is renamed or gets another parameter must be changed here and in the description too.
    Ref<TutorialPlayerUnit> self(this);
    Toggle(add, panel, &ChoiceScreen::add_OptionChosen, &ChoiceScreen::remove_OptionChosen,
           PlayerUnitHandler<ChoiceScreen::OptionHandler>(self, "OnOptionChosen", 2));
    Toggle(add, Ref<UiScreen>(panel), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnDialogueClosed", 1));
}

void TutorialPlayerUnit::BindTrade(Ref<TradeScreen> panel, bool add)
{
    Ref<TutorialPlayerUnit> self(this);
    Toggle(add, panel, &TradeScreen::add_TradeConfirmed, &TradeScreen::remove_TradeConfirmed,
           PlayerUnitHandler<TradeHandler>(self, "OnTradeConfirmed", 3));
    Toggle(add, Ref<UiScreen>(panel), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnTradeClosed", 1));
}

void TutorialPlayerUnit::BindTransfer(Ref<TransferScreen> panel, bool add)
{
    Ref<TutorialPlayerUnit> self(this);
    Toggle(add, panel, &TransferScreen::add_ContainerItemChosen, &TransferScreen::remove_ContainerItemChosen,
           PlayerUnitHandler<TransferScreen::ItemHandler>(self, "OnItemTaken", 2));
    Toggle(add, Ref<UiScreen>(panel), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnContainerClosed", 1));
}

void TutorialPlayerUnit::OnOptionChosen(Ref<ChoiceScreen> panel, int32_t index)
{
    // A null dialogue gives a null option, so a choice that arrives after the trade has begun is
    // ignored.
    Ref<DialogueOption> option = dialogue ? dialogue->GetOption(index) : nullptr;
    if (!option || option->kind != kTradeOption || !Exists(character) || !Exists(partner))
        return;
    // Cleared before the panel closes, so that a second choice cannot open the trade again.
    dialogue = nullptr;
    panel->CloseThroughNavigator();
    Ref<TradeScreen> trade = HudPanel<TradeScreen>(hud);
    if (!Exists(trade))
        return;
    trade->Show(DisplayNameOf(Ref<Character>(partner)), character->GetItems(), partner->GetItems(),
                character->get_Equipped(), CarryCapacity());
    BindTrade(trade, true);
    float delay = kFirstTap;
    // The wanted items are tapped first, in the trader's pane, then the offered ones in the
    // character's own. With two wanted and one offered, the taps fall at 1.0, 1.5 and 2.5 seconds
    // and the confirm button at 3.5. A slot without a button still uses its half second.
    for (int32_t i = 0; wantedSlots && i < wantedSlots->GetLength(); ++i, delay += kTapStep)
        Tap(SlotButton(trade->traderPane, (*wantedSlots)[i]), delay);
    delay += kTapStep;
    for (int32_t i = 0; offeredSlots && i < offeredSlots->GetLength(); ++i, delay += kTapStep)
        Tap(SlotButton(trade->ownPane, (*offeredSlots)[i]), delay);
    Tap(trade->confirmButton, delay + kTapStep);
}

void TutorialPlayerUnit::OnDialogueClosed(Ref<UiScreen> panel)
{
    // Takes the handlers off so that they do not pile up on a panel used again. The step is not
    // completed here, because the trade that follows belongs to it.
    BindDialogue(brenic::As<ChoiceScreen>(Ref<System::Object>(panel)), false);
}

void TutorialPlayerUnit::OnTradeConfirmed(Ref<TradeScreen> panel, Ref<ItemList> given, Ref<ItemList> received)
{
    if (!Exists(partner) || !Exists(character))
        return;
    // The items change hands before the panel gets its new lists, so that it shows the result of
    // the trade.
    TradeItems(Ref<Character>(character), Ref<Character>(partner), given, received);
    panel->SetSources(character->GetUnequippedItems(), partner->GetItems(), character->get_Equipped());
    Tap(panel->closeButton, kCloseAfterTrade);
}

void TutorialPlayerUnit::OnTradeClosed(Ref<UiScreen> panel)
{
    BindTrade(brenic::As<TradeScreen>(Ref<System::Object>(panel)), false);
    // Closing the panel ends the step, whether or not a trade was confirmed.
    CompleteStep();
}

void TutorialPlayerUnit::OnItemTaken(Ref<TransferScreen> panel, Ref<Item> item)
{
    // The field can hold any component that was walked up to, so the cast gives null when it is
    // not a container.
    Ref<StorageContainer> container = brenic::As<StorageContainer>(Ref<System::Object>(openContainer));
    if (!Exists(container) || !Exists(character))
        return;
    // The item leaves the container before the character gets it, so it is never in both, and the
    // panel is then refreshed from the two changed lists.
    container->Remove(item);
    character->AddItem(item);
    panel->SetLists(container->items, character->GetItems(), character->get_Equipped());
}

void TutorialPlayerUnit::OnContainerClosed(Ref<UiScreen> panel)
{
    BindTransfer(brenic::As<TransferScreen>(Ref<System::Object>(panel)), false);
    CompleteStep();
}

// The character's events, shown on the info bar.

void TutorialPlayerUnit::BindCharacter(bool add)
{
    Ref<TutorialPlayerUnit> self(this);
    Toggle(add, character->get_ItemStore(), &ItemStore::add_Changed, &ItemStore::remove_Changed,
           PlayerUnitHandler<ItemStore::ChangeHandler>(self, "OnStockChanged", 2));
    ToggleReadouts(add, character, self);
}

void TutorialPlayerUnit::OnCharacterHealthChanged(Ref<Combatant>, float)
{
    // The event's own number is unused: the bar shows the points read from the character.
    if (Exists(infoBar))
        infoBar->SetFirstCount(character->GetHealthPoints());
}

void TutorialPlayerUnit::OnCharacterArmourChanged(Ref<PlayerCharacter>)
{
    if (Exists(infoBar))
        infoBar->SetSecondCount(character->GetArmourPoints());
}

void TutorialPlayerUnit::OnCharacterWeaponChanged(Ref<PlayerCharacter>)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    // With no weapon in hand the bar keeps its last icon and text.
    if (Exists(infoBar) && Exists(weapon))
        infoBar->SetStatus(brenic::As<PE::Texture>(Ref<System::Object>(weapon->icon)), weapon->GetAmmoText());
}

void TutorialPlayerUnit::OnStockChanged(Ref<ItemStore>, Ref<StackItem>)
{
    Ref<Weapon> weapon = Exists(character) ? character->GetCurrentWeapon() : nullptr;
    // A change of stock can alter the ammunition text but not the weapon, so the icon is left
    // alone.
    if (Exists(infoBar) && Exists(weapon))
        infoBar->SetStatus(weapon->GetAmmoText());
}
} // namespace Marrowtide

using Marrowtide::TradeSlots;
using Marrowtide::TutorialPlayerUnit;
PLIMO_DESCRIBE(TradeSlots, kMarrowtideImage, "", "TradeSlots")
{
    d.Field("slots", &TradeSlots::slots, brenic::kFieldPublic);
}

// Registers the names by which the delayed call in Start and the panels' handlers find their
// methods. The texts must agree with the ones used there.
PLIMO_DESCRIBE(TutorialPlayerUnit, kMarrowtideImage, "", "TutorialPlayerUnit")
{
    d.Implements<Marrowtide::IActor>();
    // The fields marked public are only read by this code and must be filled from outside. The
    // unmarked ones, from hud on, are working state that the methods above set themselves.
    d.Field("saveData", &TutorialPlayerUnit::saveData, brenic::kFieldPublic)
        .Field("cameraRig", &TutorialPlayerUnit::cameraRig, brenic::kFieldPublic)
        .Field("characterPrefab", &TutorialPlayerUnit::characterPrefab, brenic::kFieldPublic)
        .Field("markersPrefab", &TutorialPlayerUnit::markersPrefab, brenic::kFieldPublic)
        .Field("startWeapon", &TutorialPlayerUnit::startWeapon, brenic::kFieldPublic)
        .Field("startArmour", &TutorialPlayerUnit::startArmour, brenic::kFieldPublic)
        .Field("startItems", &TutorialPlayerUnit::startItems, brenic::kFieldPublic)
        .Field("tapSimulator", &TutorialPlayerUnit::tapSimulator, brenic::kFieldPublic)
        .Field("sequence", &TutorialPlayerUnit::sequence, brenic::kFieldPublic)
        .Field("infoBar", &TutorialPlayerUnit::infoBar, brenic::kFieldPublic)
        .Field("hud", &TutorialPlayerUnit::hud)
        .Field("character", &TutorialPlayerUnit::character)
        .Field("markers", &TutorialPlayerUnit::markers)
        .Field("openContainer", &TutorialPlayerUnit::openContainer)
        .Field("offeredSlots", &TutorialPlayerUnit::offeredSlots)
        .Field("wantedSlots", &TutorialPlayerUnit::wantedSlots)
        .Field("partner", &TutorialPlayerUnit::partner)
        .Field("dialogueAsset", &TutorialPlayerUnit::dialogueAsset)
        .Field("dialogue", &TutorialPlayerUnit::dialogue);
    d.Method("Start", &TutorialPlayerUnit::Start);
    d.Method("OnDestroy", &TutorialPlayerUnit::OnDestroy);
    d.Method("BeginSequence", &TutorialPlayerUnit::BeginSequence);
    d.Method("WalkTo", &TutorialPlayerUnit::WalkTo);
    d.Method("WalkUpTo", &TutorialPlayerUnit::WalkUpTo);
    d.Method("TalkTo", &TutorialPlayerUnit::TalkTo);
    d.Method("LootContainer", &TutorialPlayerUnit::LootContainer);
    d.Method("ClearHighlights", &TutorialPlayerUnit::ClearHighlights);
    d.Method("OnOptionChosen", &TutorialPlayerUnit::OnOptionChosen);
    d.Method("OnDialogueClosed", &TutorialPlayerUnit::OnDialogueClosed);
    d.Method("OnTradeConfirmed", &TutorialPlayerUnit::OnTradeConfirmed);
    d.Method("OnTradeClosed", &TutorialPlayerUnit::OnTradeClosed);
    d.Method("OnItemTaken", &TutorialPlayerUnit::OnItemTaken);
    d.Method("OnContainerClosed", &TutorialPlayerUnit::OnContainerClosed);
    d.Method("OnCharacterHealthChanged", &TutorialPlayerUnit::OnCharacterHealthChanged);
    d.Method("OnCharacterArmourChanged", &TutorialPlayerUnit::OnCharacterArmourChanged);
    d.Method("OnCharacterWeaponChanged", &TutorialPlayerUnit::OnCharacterWeaponChanged);
    d.Method("OnStockChanged", &TutorialPlayerUnit::OnStockChanged);
}
