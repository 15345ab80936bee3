/*
 * Pages an item list through the slots of the layout, keeps one slot chosen and turns button
 * presses into events. Open and SetItems store the lists; both end in SetPage, which settles the
 * page and calls RefreshSlots, which fills the slots and ends in Select. Select marks the slot and
 * raises SelectionChanged but writes no item texts: those come from ShowDetails, a separate call
 * that also has the last word on the action buttons. The chosen position counts within the page,
 * so it means an item only together with page.
 */
#include "Game/Interface/Screens/InventoryScreen.h"

#include "Game/Characters/Character.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemDetailsPanel.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void InventoryScreen::Ctor()
{
    // Nothing is chosen yet; the first refresh of a page with items turns -1 into slot 0.
    selected = -1;
}

void InventoryScreen::add_PrimaryAction(Ref<ItemHandler> handler)
{
    AddHandler(PrimaryAction, handler);
}

void InventoryScreen::remove_PrimaryAction(Ref<ItemHandler> handler)
{
    RemoveHandler(PrimaryAction, handler);
}

void InventoryScreen::add_SecondaryAction(Ref<ItemHandler> handler)
{
    AddHandler(SecondaryAction, handler);
}

void InventoryScreen::remove_SecondaryAction(Ref<ItemHandler> handler)
{
    RemoveHandler(SecondaryAction, handler);
}

void InventoryScreen::add_SelectionChanged(Ref<ItemHandler> handler)
{
    AddHandler(SelectionChanged, handler);
}

void InventoryScreen::remove_SelectionChanged(Ref<ItemHandler> handler)
{
    RemoveHandler(SelectionChanged, handler);
}

void InventoryScreen::Start()
{
    // The handlers are given by name, so each string has to match a method registered in the
    // description below.
    Ref<InventoryScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(primaryButton, self, "OnPrimary");
    WireClick(secondaryButton, self, "OnSecondary");
    WireClick(previousButton, self, "OnPrevious");
    WireClick(nextButton, self, "OnNext");
    WireClicks(slots, self, "OnSlot");
}

// The page is as long as the slot array of the layout. Without an array it is 0, and the loops
// over the slots do nothing.
int32_t InventoryScreen::get_PageSize()
{
    return slots ? slots->GetLength() : 0;
}

// The record must not be null, as its character is read at once. Page and choice carry over from
// the last use and are brought within the new list by the refresh.
void InventoryScreen::Open(Ref<SaveData> record)
{
    owner = record;
    Ref<Character> character = record->get_PlayerCharacter();
    items = character->GetItems();
    Ref<PlayerCharacter> player = brenic::As<PlayerCharacter>(character);
    // Only a player character has equipped items to mark; for others an empty list stands in, so
    // no slot gets a marker.
    markedItems = PE::Object::op_Implicit(player) ? player->get_Equipped() : brenic::New<ItemList>();
    Refresh();
}

// Leaves owner alone, so the load label goes on comparing with the capacity of the current owner.
void InventoryScreen::SetItems(Ref<ItemList> shown, Ref<ItemList> marked)
{
    items = shown;
    markedItems = marked;
    const int32_t last = ScreenTexts::PageCount(items->get_Count(), get_PageSize()) - 1;
    // A shorter list can end before the page on view: on page 2 with last at 1, page 1 is shown.
    // The chosen slot position is kept.
    SetPage(page < last ? page : last, selected);
}

void InventoryScreen::Refresh()
{
    SetPage(page, selected);
}

void InventoryScreen::SetPage(int32_t newPage, int32_t newSelected)
{
    const int32_t count = items ? items->get_Count() : 0;
    const int32_t pages = ScreenTexts::PageCount(count, get_PageSize());
    // The page buttons pass page - 1 and page + 1 unchecked, so the bound is applied here, before
    // page is stored. page counts from 0, the label from 1.
    page = ScreenTexts::ClampPage(newPage, pages);
    pageLabel->set_Text(ScreenTexts::Pair(page + 1, pages));
    previousButton->set_Selected(page == 0);
    nextButton->set_Selected(page + 1 == pages);
    selected = newSelected;
    RefreshSlots();
}

void InventoryScreen::RefreshSlots()
{
    const int32_t size = get_PageSize();
    const int32_t count = items ? items->get_Count() : 0;
    for (int32_t i = 0; i < size; ++i)
    {
        Ref<InventorySlot> slot = (*slots)[i];
        // With 6 slots, slot 2 of page 1 shows item 2 + 1 * 6 = 8.
        const int32_t k = i + page * size;
        if (k >= count)
        {
            slot->SetEmpty(true);
            continue;
        }
        Ref<Item> item = items->get_Item(k);
        // An entry that no longer exists leaves its slot empty instead of moving later items up,
        // which keeps slot positions and list indices in step for the events.
        if (!Exists(item))
        {
            slot->SetEmpty(true);
            continue;
        }
        slot->ShowItem(item, markedItems && markedItems->Contains(item));
        slot->SetChosen(i == selected);
        slot->SetEmpty(false);
    }
    // A page without items has nothing to choose.
    const int32_t onPage = count - page * size;
    // The kept position may lie past the items of a short page. With 14 items and 6 slots, page 2
    // holds 14 - 12 = 2, so position 5 becomes 1, while -1 becomes 0.
    if (onPage <= 0)
        Select(-1);
    else
        Select(selected < 0 ? 0 : (selected > onPage - 1 ? onPage - 1 : selected));
    // The load covers the whole list, not just the page on view.
    float carried = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item))
            carried += item->get_Weight();
    if (PE::Object::op_Implicit(owner))
        loadLabel->set_Text(ScreenTexts::Format(ScreenTexts::kPairFormat, ScreenTexts::FormatTenths(carried),
                                                ScreenTexts::FormatTenths(owner->get_CarryCapacity())));
}

// The buttons are set before the event goes out, so a listener that answers with ShowDetails can
// still disable either of them.
void InventoryScreen::Select(int32_t index)
{
    selected = index;
    secondaryButton->set_Selected(selected < 0);
    primaryButton->set_Selected(selected < 0);
    const int32_t count = items ? items->get_Count() : 0;
    // A screen laid out without a details panel shows the slots alone.
    if ((count == 0 || selected < 0) && PE::Object::op_Implicit(details))
        details->Clear();
    const int32_t size = get_PageSize();
    // An index of -1 matches no slot, so the loop then only removes marks and raises no event. An
    // empty list skips it altogether.
    for (int32_t i = 0; i < size && i < count; ++i)
    {
        Ref<InventorySlot> slot = (*slots)[i];
        if (i == selected)
        {
            slot->SetChosen(true);
            RaiseEvent(SelectionChanged, Ref<InventoryScreen>(this), i + page * size);
        }
        else
            slot->SetChosen(false);
    }
}

// The item must not be null. The buttons and the action label are set even on a screen without a
// details panel.
void InventoryScreen::ShowDetails(Ref<Item> item, bool allowed, int32_t bonus)
{
    secondaryButton->set_Selected(item->important);
    const char* action = "Use";
    const char* bonusFormat = nullptr;
    bool disabled = !allowed;
    // Kind 2 is used; kind 1 is put on or taken off, depending on whether it is among the marked
    // items. Any other kind keeps the label "Use" with its button disabled, whatever allowed says.
    if (item->kind == 2)
        bonusFormat = "UseBonus";
    else if (item->kind == 1)
    {
        const bool marked = markedItems && markedItems->Contains(item);
        bonusFormat = marked ? "EquippedBonus" : "WearBonus";
        action = marked ? "Unequip" : "Equip";
    }
    else
        disabled = true;
    // A bonus of 0 or less gives an empty text, for which the panel leaves out its extra line.
    Ref<System::String> bonusText =
        bonusFormat && bonus > 0 ? ScreenTexts::Format(TextLines::Get(bonusFormat), bonus) : brenic::Strings::Empty();
    actionLabel->set_Text(TextLines::Get(action));
    primaryButton->set_Selected(disabled);

    if (!PE::Object::op_Implicit(details))
        return;
    // The cast gives null for an item that is no weapon, which picks the description form. A
    // weapon's range is shown doubled and rounded, so 1.5 appears as 3.
    Ref<Weapon> weapon = brenic::As<Weapon>(item);
    if (weapon)
        details->ShowStats(item->title, weapon->GetDamageText(), PE::Mathf::RoundToInt(2.0f * weapon->range),
                           bonusText, item->get_Weight());
    else
        details->ShowItem(item->title, item->description, bonusText, item->get_Weight());
}

void InventoryScreen::Close()
{
    if (IsOpen())
        SetOpen(false);
    // Runs even when the screen was not open.
    NotifyClosed();
}

void InventoryScreen::OnClose(Ref<System::Object>)
{
    Close();
}

void InventoryScreen::OnPrimary(Ref<System::Object>)
{
    RaiseEvent(PrimaryAction, Ref<InventoryScreen>(this), AbsoluteIndex());
}

void InventoryScreen::OnSecondary(Ref<System::Object>)
{
    RaiseEvent(SecondaryAction, Ref<InventoryScreen>(this), AbsoluteIndex());
}

void InventoryScreen::OnPrevious(Ref<System::Object>)
{
    // The choice restarts at the first slot of the other page instead of keeping its position.
    SetPage(page - 1, 0);
}

void InventoryScreen::OnNext(Ref<System::Object>)
{
    SetPage(page + 1, 0);
}

void InventoryScreen::OnSlot(Ref<System::Object> button)
{
    // The page and its contents stay the same, so moving the mark is enough and no slot is filled
    // again.
    Select(IndexOfButton(slots, button));
}
} // namespace Marrowtide

using Marrowtide::InventoryScreen;
// Only the widgets and owner carry the public flag here; the events, the lists, the page and the
// choice are registered without it, although the class declares them public.
PLIMO_DESCRIBE(InventoryScreen, kMarrowtideImage, "", "InventoryScreen")
{
    d.Field("PrimaryAction", &InventoryScreen::PrimaryAction)
        .Field("SecondaryAction", &InventoryScreen::SecondaryAction)
        .Field("SelectionChanged", &InventoryScreen::SelectionChanged)
        .Field("closeButton", &InventoryScreen::closeButton, brenic::kFieldPublic)
        .Field("secondaryButton", &InventoryScreen::secondaryButton, brenic::kFieldPublic)
        .Field("primaryButton", &InventoryScreen::primaryButton, brenic::kFieldPublic)
        .Field("details", &InventoryScreen::details, brenic::kFieldPublic)
        .Field("actionLabel", &InventoryScreen::actionLabel, brenic::kFieldPublic)
        .Field("slots", &InventoryScreen::slots, brenic::kFieldPublic)
        .Field("previousButton", &InventoryScreen::previousButton, brenic::kFieldPublic)
        .Field("nextButton", &InventoryScreen::nextButton, brenic::kFieldPublic)
        .Field("pageLabel", &InventoryScreen::pageLabel, brenic::kFieldPublic)
        .Field("loadLabel", &InventoryScreen::loadLabel, brenic::kFieldPublic)
        .Field("owner", &InventoryScreen::owner, brenic::kFieldPublic)
        .Field("items", &InventoryScreen::items)
        .Field("markedItems", &InventoryScreen::markedItems)
        .Field("selected", &InventoryScreen::selected)
        .Field("page", &InventoryScreen::page);
    d.Method("add_PrimaryAction", &InventoryScreen::add_PrimaryAction);
    d.Method("remove_PrimaryAction", &InventoryScreen::remove_PrimaryAction);
    d.Method("add_SecondaryAction", &InventoryScreen::add_SecondaryAction);
    d.Method("remove_SecondaryAction", &InventoryScreen::remove_SecondaryAction);
    d.Method("add_SelectionChanged", &InventoryScreen::add_SelectionChanged);
    d.Method("remove_SelectionChanged", &InventoryScreen::remove_SelectionChanged);
    d.Method("Open", &InventoryScreen::Open);
    d.Method("SetItems", &InventoryScreen::SetItems);
    d.Method("SetPage", &InventoryScreen::SetPage);
    d.Method("Refresh", &InventoryScreen::Refresh);
    d.Method("Select", &InventoryScreen::Select);
    d.Method("ShowDetails", &InventoryScreen::ShowDetails);
    d.Method("Start", &InventoryScreen::Start);
    d.Method("OnClose", &InventoryScreen::OnClose);
    d.Method("OnPrimary", &InventoryScreen::OnPrimary);
    d.Method("OnSecondary", &InventoryScreen::OnSecondary);
    d.Method("OnPrevious", &InventoryScreen::OnPrevious);
    d.Method("OnNext", &InventoryScreen::OnNext);
    d.Method("OnSlot", &InventoryScreen::OnSlot);
}
