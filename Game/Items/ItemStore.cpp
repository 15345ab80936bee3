/*
 * Files a character's stack items in one list per kind and reports changes to subscribers. Init
 * must run before the other item methods, because it creates the map they look in. Add and Remove
 * change the lists and then raise the event, so a handler sees the new state. Using or removing
 * units works on the front stack of a kind. An item is found by its current stockKind, which must
 * therefore stay the same while it is filed.
 */
#include "Game/Items/ItemStore.h"

#include "Game/Characters/Character.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/WrappingInt.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Inventory.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void ItemStore::Ctor()
{
    comparer = brenic::New<ItemCountComparer>();
}

void ItemStore::add_Changed(Ref<ChangeHandler> handler)
{
    AddHandler(changed, handler);
}
void ItemStore::remove_Changed(Ref<ChangeHandler> handler)
{
    RemoveHandler(changed, handler);
}

bool ItemStore::Init(Ref<Character> owner_)
{
    owner = owner_;
    // A new map drops what was filed before, so a repeated Init starts over; subscribers stay and
    // hear of each stack filed below.
    byKind = brenic::New<KindMap>();
    auto stacks = owner_->get_Inventory()->CollectItems<StackItem>();
    for (int32_t i = 0; i < stacks->get_Count(); ++i)
        Add(stacks->get_Item(i));
    return Exists(brenic::As<Firearm>(owner_->GetCurrentWeapon()));
}

void ItemStore::Add(Ref<StackItem> item)
{
    Ref<StackList> list = ListOf(item->stockKind);
    if (!list)
    {
        list = brenic::New<StackList>();
        byKind->set_Item(item->stockKind, list);
        list->Add(item);
        RaiseChanged(item);
        return;
    }
    // A stack already filed is neither added twice nor announced again.
    if (list->Contains(item))
        return;
    list->Add(item);
    // Sorting happens only on joining: 3 added to stacks of 5 and 20 gives 3, 5, 20. Later count
    // changes do not move a stack.
    SortList(list, comparer);
    RaiseChanged(item);
}

void ItemStore::Remove(Ref<StackItem> item)
{
    Ref<StackList> list = ListOf(item->stockKind);
    // A kind without a list and an item not in its list both give -1, and then no event is raised.
    const int32_t at = list ? list->IndexOf(item) : -1;
    if (at < 0)
        return;
    list->RemoveAt(at);
    RaiseChanged(item);
}

// For a count changed elsewhere: subscribers hear of it only if the item is filed here.
void ItemStore::NotifyChanged(Ref<StackItem> item)
{
    if (Holds(item))
        RaiseChanged(item);
}

void ItemStore::RaiseChanged(Ref<StackItem> item)
{
    RaiseEvent(changed, Ref<ItemStore>(this), item);
}

Ref<StackItem> ItemStore::GetFirst(int32_t kind)
{
    Ref<StackList> list = ListOf(kind);
    // Remove leaves an emptied list in the map, so a list that exists may still have no first
    // stack.
    return list && list->get_Count() > 0 ? list->get_Item(0) : nullptr;
}

int32_t ItemStore::CountOf(int32_t kind)
{
    Ref<StackList> list = ListOf(kind);
    int32_t total = 0;
    // The list test in the condition makes a kind without a list count as 0.
    for (int32_t i = 0; list && i < list->get_Count(); ++i)
        total = WrappingAdd(total, list->get_Item(i)->count);
    return total;
}

// False when no usable stack is filed; otherwise the owner performs the use and its answer is
// passed on.
bool ItemStore::UseFirst(int32_t kind, int32_t argument)
{
    Ref<StackItem> first = GetFirst(kind);
    if (!Exists(first))
        return false;
    return owner->UseItem(first, argument);
}

// Removing 6 units from stacks of 3 and 5 takes 3 from the first, then 3 from the second. When the
// kind runs out early, it stops without reporting the shortfall.
void ItemStore::RemoveUnits(int32_t kind, int32_t n)
{
    while (n > 0)
    {
        Ref<StackItem> first = GetFirst(kind);
        if (!first)
            return;
        // A stack stored with a count below 0 gives nothing.
        const int32_t taken = first->count < n ? (first->count > 0 ? first->count : 0) : n;
        n -= taken;
        // An emptied stack stays with its holder but no longer counts here, so the next one is used.
        if (!first->Consume(taken))
            Remove(first);
    }
}

Ref<ItemStore::StackList> ItemStore::ListOf(int32_t kind)
{
    // Starts null and stays so when the lookup finds nothing, which callers test for.
    Ref<StackList> list;
    byKind->TryGetValue(kind, list);
    return list;
}

bool ItemStore::Holds(Ref<StackItem> item)
{
    Ref<StackList> list = ListOf(item->stockKind);
    return list && list->Contains(item);
}
} // namespace Marrowtide

using Marrowtide::ItemStore;
// The four fields are private and registered without the public flag.
PLIMO_DESCRIBE(ItemStore, kMarrowtideImage, "", "ItemStore")
{
    d.Field("changed", &ItemStore::changed)
        .Field("owner", &ItemStore::owner)
        .Field("byKind", &ItemStore::byKind)
        .Field("comparer", &ItemStore::comparer);
    d.Method("add_Changed", &ItemStore::add_Changed);
    d.Method("remove_Changed", &ItemStore::remove_Changed);
    d.Method("Init", &ItemStore::Init);
    d.Method("Add", &ItemStore::Add);
    d.Method("Remove", &ItemStore::Remove);
    d.Method("NotifyChanged", &ItemStore::NotifyChanged);
    d.Method("RaiseChanged", &ItemStore::RaiseChanged);
    d.Method("GetFirst", &ItemStore::GetFirst);
    d.Method("CountOf", &ItemStore::CountOf);
    d.Method("UseFirst", &ItemStore::UseFirst);
    d.Method("RemoveUnits", &ItemStore::RemoveUnits);
}
