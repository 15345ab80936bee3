/*
 * Connects the player unit to the events of world input, the HUD, the character and the save
 * record, and carries out what the player agrees with another character. Talk, OpenTrade and
 * OpenExchange each store the other side in partner, which the later handlers read, so one deal is
 * under way at a time. The panels answer through handlers bound by method name, and these move
 * items between the two characters. A chosen dialogue option can lead to another node, or close
 * the dialogue first and then pass the same partner on to trade, exchange or battle.
 */
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/Screens/CharacterScreen.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/ExchangeScreen.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/MapScreen.h"
#include "Game/Interface/Screens/PagedTextScreen.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Items/ExchangeInfo.h"
#include "Game/Items/Inventory.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/PlayerTexts.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Player/PlayerUnitWiring.h"
#include "Game/Player/TradeDeal.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/HintGiver.h"
#include "Game/World/TargetRegistry.h"
#include "Game/Interface/TextLines.h"

#include <utility>

// The player unit's wiring and the flows between the character and a partner: trade, exchange and
// dialogue.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Carried items are copies of the required one, so they match it by kind, not by identity.
bool IsRequired(const ExchangeInfo& e, Ref<Item> item)
{
    // With no required item set nothing matches, so OpenExchange counts 0 held and Exchange hands
    // over an empty list.
    return Exists(e.requireItem) && Exists(item) && e.requireItem->IsSameKind(item);
}
} // namespace

// One body serves both directions, so a subscription added here is also removed here. Each call
// builds new handler objects; removal therefore depends on a handler being recognised by its
// target and method name, not by its identity. The names are strings, which the compiler does not
// check against the methods, and the number after each is that method's parameter count: 1 for
// OnGroundTapped, 3 for OnTradeConfirmed. Rename or change a method and its entry together.
void PlayerUnit::Bind(bool add)
{
    Ref<PlayerUnit> self(this);
    using Point = TargetRegistry::PointHandler;
    using Target = TargetRegistry::TargetHandler;
    using Screen = UiScreen::ScreenHandler;
    Ref<TargetRegistry> registry = TargetRegistry::get_Instance();
    Toggle(add, registry, &TargetRegistry::add_GroundTapped, &TargetRegistry::remove_GroundTapped,
           PlayerUnitHandler<Point>(self, "OnGroundTapped", 1));
    Toggle(add, registry, &TargetRegistry::add_TargetTapped, &TargetRegistry::remove_TargetTapped,
           PlayerUnitHandler<Target>(self, "OnObjectTapped", 1));
    Toggle(add, registry, &TargetRegistry::add_TargetPressed, &TargetRegistry::remove_TargetPressed,
           PlayerUnitHandler<Target>(self, "OnTargetPressed", 1));
    // Everything below needs the HUD, the three button arrays included; without one only the
    // world's tap and press events are toggled.
    if (!Exists(hud))
        return;
    Toggle(add, hud->GetButton(2), &UiButton::add_Clicked, &UiButton::remove_Clicked,
           PlayerUnitHandler<UiButton::ButtonHandler>(self, "OnEndTurn", 1));
    Toggle(add, hud, &HubScreen::add_APressed, &HubScreen::remove_APressed,
           PlayerUnitHandler<Screen>(self, "OnInventoryButton", 1));
    Toggle(add, hud, &HubScreen::add_BPressed, &HubScreen::remove_BPressed,
           PlayerUnitHandler<Screen>(self, "OnMapButton", 1));
    Toggle(add, hud, &HubScreen::add_StatsPressed, &HubScreen::remove_StatsPressed,
           PlayerUnitHandler<Screen>(self, "OnStatisticsButton", 1));

    using InventoryItem = InventoryScreen::ItemHandler;
    Ref<InventoryScreen> inventory = HudPanel<InventoryScreen>(hud);
    Toggle(add, inventory, &InventoryScreen::add_SelectionChanged, &InventoryScreen::remove_SelectionChanged,
           PlayerUnitHandler<InventoryItem>(self, "OnItemChosen", 2));
    Toggle(add, inventory, &InventoryScreen::add_SecondaryAction, &InventoryScreen::remove_SecondaryAction,
           PlayerUnitHandler<InventoryItem>(self, "OnItemDiscarded", 2));
    Toggle(add, inventory, &InventoryScreen::add_PrimaryAction, &InventoryScreen::remove_PrimaryAction,
           PlayerUnitHandler<InventoryItem>(self, "OnItemUsed", 2));
    using TransferItem = TransferScreen::ItemHandler;
    Ref<TransferScreen> transfer = HudPanel<TransferScreen>(hud);
    Toggle(add, transfer, &TransferScreen::add_OwnItemChosen, &TransferScreen::remove_OwnItemChosen,
           PlayerUnitHandler<TransferItem>(self, "OnItemGiven", 2));
    Toggle(add, transfer, &TransferScreen::add_ContainerItemChosen, &TransferScreen::remove_ContainerItemChosen,
           PlayerUnitHandler<TransferItem>(self, "OnItemTaken", 2));
    Ref<TradeScreen> trade = HudPanel<TradeScreen>(hud);
    Toggle(add, trade, &TradeScreen::add_TradeConfirmed, &TradeScreen::remove_TradeConfirmed,
           PlayerUnitHandler<TradeHandler>(self, "OnTradeConfirmed", 3));
    // Closed belongs to the base class UiScreen, so the panel is converted to that type to match
    // the event's accessors. Trade has its own close handler because abandoned splits must be
    // undone; the map and the exchange share OnPanelClosed.
    Toggle(add, Ref<UiScreen>(trade), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<Screen>(self, "OnTradeClosed", 1));
    Ref<MapScreen> map = HudPanel<MapScreen>(hud);
    Toggle(add, Ref<UiScreen>(map), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<Screen>(self, "OnPanelClosed", 1));
    Toggle(add, map, &MapScreen::add_FirstPressed, &MapScreen::remove_FirstPressed,
           PlayerUnitHandler<Screen>(self, "OnMapFirstButton", 1));
    Toggle(add, map, &MapScreen::add_SecondPressed, &MapScreen::remove_SecondPressed,
           PlayerUnitHandler<Screen>(self, "OnMapSecondButton", 1));
    // All buttons of one array share a handler, so that handler has to tell them apart by the
    // sender it receives. An array that is not set is skipped.
    for (const auto& [buttons, method] : {std::pair{leaveButtons, "OnLeaveButton"}, std::pair{delayedButtons, "OnDelayedButton"},
                                          std::pair{furtherButtons, "OnFurtherButton"}})
        for (int32_t i = 0; buttons && i < buttons->GetLength(); ++i)
            Toggle(add, (*buttons)[i], &UiButton::add_Clicked, &UiButton::remove_Clicked,
                   PlayerUnitHandler<UiButton::ButtonHandler>(self, method, 1));
    Ref<ExchangeScreen> exchange = HudPanel<ExchangeScreen>(hud);
    Toggle(add, exchange, &ExchangeScreen::add_Confirmed, &ExchangeScreen::remove_Confirmed,
           PlayerUnitHandler<Screen>(self, "OnExchangeConfirmed", 1));
    Toggle(add, Ref<UiScreen>(exchange), &UiScreen::add_Closed, &UiScreen::remove_Closed,
           PlayerUnitHandler<Screen>(self, "OnPanelClosed", 1));
    Toggle(add, HudPanel<CharacterScreen>(hud), &CharacterScreen::add_AttributesAccepted,
           &CharacterScreen::remove_AttributesAccepted, PlayerUnitHandler<Screen>(self, "OnAttributesAccepted", 1));
    if (Exists(LocalizedTable::get_Instance()))
        Toggle(add, listButton, &UiButton::add_Clicked, &UiButton::remove_Clicked,
               PlayerUnitHandler<UiButton::ButtonHandler>(self, "OnListButton", 1));
}

void PlayerUnit::OnListButton(Ref<System::Object>)
{
    Ref<PagedTextScreen> panel = HudPanel<PagedTextScreen>(hud);
    Ref<LocalizedTable> hints = LocalizedTable::get_Instance();
    if (!Exists(panel) || !Exists(hints))
        return;
    if (Exists(listButton))
        listButton->set_Selected(true);
    Ref<StringList> pages = brenic::New<StringList>();
    // Each pair fills two neighbouring pages: pair n lands at indices 2n and 2n + 1, so pair 3
    // gives pages 6 and 7, counted from 0.
    for (int32_t n = 0; n < LocalizedTable::kPairCount; ++n)
    {
        const TextPair pair = hints->GetPair(n);
        pages->Add(pair.first);
        pages->Add(pair.second);
    }
    // Subscribed for this one showing and removed again in OnListClosed; otherwise each opening
    // would add another call to the next close.
    panel->add_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<PlayerUnit>(this), "OnListClosed", 1));
    panel->ShowPages(pages);
    Pause(true);
}

void PlayerUnit::OnListClosed(Ref<UiScreen> panel)
{
    panel->remove_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<PlayerUnit>(this), "OnListClosed", 1));
    if (Exists(listButton))
        listButton->set_Selected(false);
    Pause(false);
}

// Works on whatever character holds at the time of the call. Unbind before the field is given
// another character, or the old one keeps its handlers and goes on reporting to this unit.
void PlayerUnit::BindCharacter(bool add)
{
    Ref<PlayerUnit> self(this);
    Toggle(add, Ref<Character>(character), &Character::add_ItemRemoved, &Character::remove_ItemRemoved,
           PlayerUnitHandler<Character::ItemHandler>(self, "OnCharacterItemRemoved", 2));
    ToggleReadouts(add, character, self);
    Toggle(add, Ref<Character>(character), &Character::add_EffectAdded, &Character::remove_EffectAdded,
           PlayerUnitHandler<Character::EffectHandler>(self, "OnCharacterEffectAdded", 2));
    Toggle(add, Ref<Character>(character), &Character::add_EffectRemoved, &Character::remove_EffectRemoved,
           PlayerUnitHandler<Character::EffectHandler>(self, "OnCharacterEffectRemoved", 2));
    Toggle(add, Ref<Combatant>(character), &Combatant::add_Died, &Combatant::remove_Died,
           PlayerUnitHandler<Combatant::CombatantHandler>(self, "OnCharacterDied", 1));
}

// The same rule holds for saveData: the record that was bound must still be in the field when it
// is unbound.
void PlayerUnit::BindRecord(bool add)
{
    Ref<PlayerUnit> self(this);
    Toggle(add, saveData, &SaveData::add_AttributesChanged, &SaveData::remove_AttributesChanged,
           PlayerUnitHandler<SaveData::RecordHandler>(self, "OnAttributesChanged", 1));
    Toggle(add, saveData, &SaveData::add_LevelUp, &SaveData::remove_LevelUp,
           PlayerUnitHandler<SaveData::RecordHandler>(self, "OnLevelUp", 1));
    Toggle(add, saveData, &SaveData::add_StandingChanged, &SaveData::remove_StandingChanged,
           PlayerUnitHandler<SaveData::ChangeHandler>(self, "OnStandingChanged", 2));
}

// Looked up afresh at each use, so a partner whose controller changes is followed. The result is
// null without a partner and also when the controller is not an NpcUnit; callers have to test it.
Ref<NpcUnit> PlayerUnit::PartnerUnit()
{
    if (!Exists(partner))
        return nullptr;
    return brenic::As<NpcUnit>(partner->get_Controller());
}

Ref<System::String> PlayerUnit::PartnerName()
{
    return DisplayNameOf(Ref<Character>(partner));
}

// Returns the first match in the order of the character's list, or null when nothing of the kind
// is held. The character must exist; ChooseOption tests that before it gets here.
Ref<Item> PlayerUnit::HeldOfKind(int32_t kind)
{
    Ref<ItemList> held = character->GetItems();
    for (int32_t i = 0; i < held->get_Count(); ++i)
        if (Ref<Item> item = held->get_Item(i); Exists(item) && item->kind == kind)
            return item;
    return nullptr;
}

Ref<PlayerUnit::ItemList> PlayerUnit::SelectWorth(int32_t amount)
{
    return character->get_Inventory()->SelectByValue(amount, true);
}

// Trade.

void PlayerUnit::OpenTrade(Ref<NpcCharacter> other)
{
    // Set before anything else, since PartnerName reads it for the title and OnTradeConfirmed
    // later trades with it.
    partner = other;
    Pause(true);
    if (Ref<TradeScreen> panel = HudPanel<TradeScreen>(hud); Exists(panel))
        panel->Show(PartnerName(), character->GetItems(), partner->GetItems(), character->get_Equipped(),
                    get_CarryCapacity());
}

void PlayerUnit::Trade(Ref<ItemList> given, Ref<ItemList> received)
{
    TradeItems(Ref<Character>(character), Ref<Character>(partner), given, received);
}

void PlayerUnit::OnTradeConfirmed(Ref<TradeScreen> panel, Ref<ItemList> given, Ref<ItemList> received)
{
    if (!Exists(partner) || !Exists(character))
        return;
    Trade(given, received);
    // The goods have just changed sides, so the still open panel gets both lists anew.
    panel->SetSources(character->GetUnequippedItems(), partner->GetItems(), character->get_Equipped());
    // Tells OnTradeClosed that the deal went through, so it does not put split-off stacks back to
    // sources they have already left.
    tradeConfirmed = true;
}

// Split-off stacks of an abandoned trade go back to their sources before play goes on.
void PlayerUnit::OnTradeClosed(Ref<UiScreen> panel)
{
    Ref<TradeScreen> trade = brenic::As<TradeScreen>(Ref<System::Object>(panel));
    if (!tradeConfirmed && Exists(trade))
        trade->RestoreSplits();
    tradeConfirmed = false;
    Pause(false);
}

// Exchange.

void PlayerUnit::OpenExchange(Ref<NpcCharacter> other)
{
    partner = other;
    Pause(true);
    Ref<NpcUnit> unit = PartnerUnit();
    if (!Exists(unit))
        return;
    const ExchangeInfo e = unit->GetExchangeInfo();
    // Counts matching entries of the list, not the pieces within a stack.
    int32_t held = 0;
    Ref<ItemList> items = character->GetItems();
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (IsRequired(e, items->get_Item(i)))
            ++held;
    // The last argument says whether the requirement is met: with 3 required, 2 held gives false
    // and 3 held gives true.
    if (Ref<ExchangeScreen> panel = HudPanel<ExchangeScreen>(hud); Exists(panel))
        panel->Show(e.requireItem, held, e.requireCount, e.offerItem, e.offerCount, held >= e.requireCount);
}

void PlayerUnit::Exchange()
{
    Ref<NpcUnit> unit = PartnerUnit();
    if (!Exists(unit) || !Exists(character))
        return;
    const ExchangeInfo e = unit->GetExchangeInfo();
    int32_t n = e.requireCount;
    // The matching items are gathered before any is removed, so that removals cannot disturb the
    // walk over the character's items.
    Ref<ItemList> listed = brenic::New<ItemList>();
    Ref<ItemList> items = character->GetItems();
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (IsRequired(e, items->get_Item(i)))
            listed->Add(items->get_Item(i));
    Ref<ItemList> handed = brenic::New<ItemList>();
    // Stops at the required count or when the matches run out. With 3 required and 5 listed, three
    // are handed over and two stay with the character; with 2 listed, both go. The partner's unit
    // receives the shorter list all the same and decides on the reward.
    while (n > 0 && listed->get_Count() > 0)
    {
        Ref<Item> first = listed->get_Item(0);
        character->RemoveItem(first);
        handed->Add(first);
        listed->RemoveAt(0);
        --n;
    }
    // No reward means nothing is added and no message appears.
    Ref<Item> reward = unit->CompleteExchange(handed);
    if (Exists(reward))
    {
        character->AddItem(reward);
        if (Exists(hud) && Exists(hud->flashLabel))
            hud->flashLabel->Show(FormatOne(TextLines::Get("Received"), Ref<System::Object>(reward->get_name())),
                                  false);
    }
}

void PlayerUnit::OnExchangeConfirmed(Ref<UiScreen> panel)
{
    Exchange();
    // Raises the close only after the goods have moved; Bind has tied it to OnPanelClosed.
    panel->NotifyClosed();
}

// Dialogue.

void PlayerUnit::Talk(Ref<NpcCharacter> other)
{
    partner = other;
    Ref<NpcUnit> unit = PartnerUnit();
    if (!Exists(unit) || !Exists(saveData))
        return;
    dialogueAsset = brenic::As<DialogueAsset>(Ref<System::Object>(unit->GetDialogue(saveData)));
    // Resolve without a number gives the node to begin with; a unit without a dialogue asset
    // leaves the node null.
    dialogue = Exists(dialogueAsset) ? dialogueAsset->Resolve() : nullptr;
    // Someone with no conversation of his own who knows where things lie tells it instead.
    if (!dialogue)
    {
        Ref<HintGiver> giver = partner->GetComponent<HintGiver>();
        if (Exists(giver) && Exists(currentMode) && currentMode->CanTalk(Ref<Character>(partner)))
            giver->Talk(Ref<Character>(character));
        return;
    }
    if (!Exists(currentMode) || !currentMode->CanTalk(Ref<Character>(partner)))
        return;
    // Reached only once there is a node and the mode has agreed, so a refused talk never pauses
    // play.
    Pause(true);
    dialogueOpen = true;
    partner->ShowSpeech(dialogue->text);
    Ref<ChoiceScreen> panel = HudPanel<ChoiceScreen>(hud);
    if (!Exists(panel))
        return;
    Ref<PlayerUnit> self(this);
    // These two last for a single conversation; OnDialogueClosed takes them off again, so an
    // option is not handled twice in the next one.
    panel->add_OptionChosen(PlayerUnitHandler<ChoiceScreen::OptionHandler>(self, "OnOptionChosen", 2));
    panel->add_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnDialogueClosed", 1));
    panel->Show(PartnerName(), dialogue->text, dialogue->OptionTexts());
}

// The field changes before the panel does, because ChooseOption looks up the index in the current
// node. The handlers added by Talk stay in place, so the panel is only filled anew.
void PlayerUnit::ShowNode(Ref<DialogueNode> node)
{
    dialogue = node;
    if (Exists(partner))
        partner->ShowSpeech(node->text);
    if (Ref<ChoiceScreen> panel = HudPanel<ChoiceScreen>(hud); Exists(panel))
        panel->Show(PartnerName(), node->text, node->OptionTexts());
}

// Clearing the node first makes ChooseOption ignore an option that still arrives while the panel
// closes. If the close reaches OnDialogueClosed at once, that handler has already cleared
// dialogueOpen, and the last test keeps FinishDialogue from running a second time.
void PlayerUnit::CloseDialogue()
{
    dialogue = nullptr;
    if (Ref<ChoiceScreen> panel = HudPanel<ChoiceScreen>(hud); Exists(panel) && dialogueOpen)
        panel->CloseThroughNavigator();
    // Without a panel nobody hears the close.
    if (dialogueOpen)
        FinishDialogue();
}

void PlayerUnit::FinishDialogue()
{
    // Cleared before the held lines are said, so that Say runs with the dialogue already over.
    dialogueOpen = false;
    if (Exists(partner))
        partner->ShowSpeech(brenic::Strings::Empty());
    for (int32_t i = 0; i < pendingLines->get_Count(); ++i)
        Say(pendingLines->get_Item(i));
    pendingLines->Clear();
}

void PlayerUnit::OnOptionChosen(Ref<ChoiceScreen>, int32_t index)
{
    ChooseOption(index);
}

// Kinds that stay in the conversation set next and leave the switch by break, reaching the node
// lookup at the end. Kinds that end it close the dialogue and return. Closing leaves partner set,
// so it can still be passed on.
void PlayerUnit::ChooseOption(int32_t index)
{
    Ref<DialogueOption> option = dialogue ? dialogue->GetOption(index) : nullptr;
    if (!option || !Exists(character) || !Exists(partner))
        return;
    Ref<NpcUnit> unit = PartnerUnit();
    int32_t next = DialogueNode::End;
    bool moveOn = false;
    switch (option->kind)
    {
    case 0:
        next = option->next;
        moveOn = true;
        break;
    case 1:
        CloseDialogue();
        Pause(false);
        return;
    case 2:
        // Play is not resumed in between, as OpenTrade pauses it again; OnTradeClosed resumes it.
        CloseDialogue();
        OpenTrade(partner);
        return;
    case 3:
        CloseDialogue();
        // The loss of one point of standing is all that sets this kind apart from kind 4.
        if (Exists(saveData))
            saveData->ChangeStanding(-1);
        Pause(false);
        StartBattleWith(partner);
        return;
    case 4:
        CloseDialogue();
        Pause(false);
        StartBattleWith(partner);
        return;
    case 5:
        // Acceptance is asked before the character's items are searched, so a refusal leads to its
        // node even when nothing of the kind is held. A partner without a unit counts as refusing.
        if (Exists(unit) && unit->AcceptsKind(option->itemKind))
        {
            Ref<Item> held = HeldOfKind(option->itemKind);
            // Accepted, but nothing of the kind is held: the dialogue stays where it is.
            if (!Exists(held))
                return;
            Ref<Item> given = held->Split(1);
            character->RemoveItem(given);
            partner->AddItem(given);
            next = option->accepted;
        }
        else
            next = option->refused;
        moveOn = true;
        break;
    case 6:
        if (Ref<Item> held = HeldOfKind(option->itemKind); Exists(held))
        {
            // Uses up one piece. From a stack of 3, one is split off and the rest stays with the
            // character; a single or unstackable item is used whole and must leave the character
            // before it is discarded.
            Ref<Item> used = held->stackable && held->get_Count() >= 2 ? held->Split(1) : held;
            if (used == held)
                character->RemoveItem(held);
            used->Discard();
        }
        // The standing changes and the conversation moves on even when no such item was held.
        if (Exists(saveData))
            saveData->ChangeStanding(option->effect);
        next = option->next;
        moveOn = true;
        break;
    case 7:
    {
        // Without a unit the demand is 0, for which SelectWorth may still pick an item.
        Ref<ItemList> selected = SelectWorth(Exists(unit) ? unit->GetDemandedAmount() : 0);
        for (int32_t i = 0; i < selected->get_Count(); ++i)
        {
            character->RemoveItem(selected->get_Item(i));
            partner->AddItem(selected->get_Item(i));
        }
        CloseDialogue();
        Pause(false);
        return;
    }
    case 9:
        CloseDialogue();
        OpenExchange(partner);
        return;
    // Kinds without a case, such as 8, change nothing and leave the current node open.
    default:
        return;
    }
    if (!moveOn || !Exists(dialogueAsset))
        return;
    // Node numbers belong to the asset the conversation began with, which is why Talk keeps it in
    // dialogueAsset.
    if (Ref<DialogueNode> node = dialogueAsset->Resolve(next))
        ShowNode(node);
}

// Hears the close whether it came from the panel or from CloseDialogue. The handlers come off
// before the held lines are said.
void PlayerUnit::OnDialogueClosed(Ref<UiScreen> panel)
{
    Ref<PlayerUnit> self(this);
    Ref<ChoiceScreen> choice = brenic::As<ChoiceScreen>(Ref<System::Object>(panel));
    if (Exists(choice))
    {
        choice->remove_OptionChosen(PlayerUnitHandler<ChoiceScreen::OptionHandler>(self, "OnOptionChosen", 2));
        choice->remove_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnDialogueClosed", 1));
    }
    FinishDialogue();
}
} // namespace Marrowtide
