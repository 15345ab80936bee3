/*
 * Shows the items of one list that are not in another, a page at a time, and reports which slot
 * was tapped. Show stores the lists, and SetPage then redraws the label, the buttons and the slots
 * from them. Positions count the remaining items only, so ItemAt and CountWithout have to filter
 * alike, or the page count would disagree with the slots.
 */
#include "Game/Interface/Screens/ItemPane.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Items/Item.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// A null list excludes nothing.
bool Excludes(Ref<ItemPane::ItemList> excluded, Ref<Item> item)
{
    return excluded && excluded->Contains(item);
}
} // namespace

// Only items that pass the filter use up k. With three items, the second excluded, and k = 1, the
// first lowers k to 0, the second is skipped and the third is returned. A k past the last
// remaining item gives null.
Ref<Item> ItemPane::ItemAt(int32_t k, Ref<ItemList> items, Ref<ItemList> without)
{
    if (!items || k < 0)
        return nullptr;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> item = items->get_Item(i);
        if (!Exists(item) || Excludes(without, item))
            continue;
        if (k-- == 0)
            return item;
    }
    return nullptr;
}

int32_t ItemPane::CountWithout(Ref<ItemList> items, Ref<ItemList> without)
{
    int32_t count = 0;
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Exists(items->get_Item(i)) && !Excludes(without, items->get_Item(i)))
                ++count;
    return count;
}

void ItemPane::add_Tapped(Ref<TapHandler> handler)
{
    AddHandler(Tapped, handler);
}

void ItemPane::remove_Tapped(Ref<TapHandler> handler)
{
    RemoveHandler(Tapped, handler);
}

void ItemPane::Start()
{
    Ref<ItemPane> self(this);
    WireClick(previousButton, self, "OnPrevious");
    WireClick(nextButton, self, "OnNext");
    WireClicks(slots, self, "OnSlot");
}

// The page on view is kept, and SetPage bounds it if the new list is shorter. The lists are held
// by reference, so a later change to them appears in the slots only after another Show or SetPage.
void ItemPane::Show(Ref<ItemList> items, Ref<ItemList> without, Ref<ItemList> markedItems)
{
    list = items;
    excluded = without;
    marked = markedItems;
    SetPage(page);
}

int32_t ItemPane::get_PageCount()
{
    return ScreenTexts::PageCount(CountWithout(list, excluded), get_PageSize());
}

Ref<Item> ItemPane::ItemUnder(int32_t i)
{
    if (i < 0 || i >= get_PageSize())
        return nullptr;
    // With 4 slots, position 2 on page 1 is the remaining item 1 * 4 + 2 = 6, counted from 0.
    return ItemAt(page * get_PageSize() + i, list, excluded);
}

void ItemPane::SetPage(int32_t value)
{
    const int32_t pages = get_PageCount();
    page = ScreenTexts::ClampPage(value, pages);
    pageLabel->set_Text(ScreenTexts::Pair(page + 1, pages));
    previousButton->set_Selected(page == 0);
    nextButton->set_Selected(page + 1 == pages);
    for (int32_t i = 0; i < get_PageSize(); ++i)
    {
        Ref<InventorySlot> slot = (*slots)[i];
        Ref<Item> item = ItemUnder(i);
        // Remaining items are packed without gaps, so the empty slots are those at the end of the
        // last page.
        if (!Exists(item))
        {
            slot->SetEmpty(true);
            continue;
        }
        slot->ShowItem(item, marked && marked->Contains(item));
        slot->SetEmpty(false);
    }
}

void ItemPane::OnPrevious(Ref<System::Object>)
{
    SetPage(page - 1);
}

void ItemPane::OnNext(Ref<System::Object>)
{
    SetPage(page + 1);
}

void ItemPane::OnSlot(Ref<System::Object> button)
{
    // The position is that of the slot on the page, not an index into the list; ItemUnder turns it
    // into the item.
    RaiseEvent(Tapped, Ref<ItemPane>(this), IndexOfButton(slots, button));
}
} // namespace Marrowtide

using Marrowtide::ItemPane;
// The names of the three button handlers are those that Start wires by string, so a rename has to
// change both places.
PLIMO_DESCRIBE(ItemPane, kMarrowtideImage, "", "ItemPane")
{
    d.Field("slots", &ItemPane::slots, brenic::kFieldPublic)
        .Field("previousButton", &ItemPane::previousButton, brenic::kFieldPublic)
        .Field("nextButton", &ItemPane::nextButton, brenic::kFieldPublic)
        .Field("pageLabel", &ItemPane::pageLabel, brenic::kFieldPublic)
        .Field("page", &ItemPane::page)
        .Field("Tapped", &ItemPane::Tapped)
        .Field("list", &ItemPane::list)
        .Field("excluded", &ItemPane::excluded)
        .Field("marked", &ItemPane::marked);
    d.Method("add_Tapped", &ItemPane::add_Tapped);
    d.Method("remove_Tapped", &ItemPane::remove_Tapped);
    d.Method("Show", &ItemPane::Show);
    d.Method("SetPage", &ItemPane::SetPage);
    d.Method("Start", &ItemPane::Start);
    d.Method("OnPrevious", &ItemPane::OnPrevious);
    d.Method("OnNext", &ItemPane::OnNext);
    d.Method("OnSlot", &ItemPane::OnSlot);
}
