/*
 * Keeps a holder's items in one list and answers searches, totals and selections over it. Add
 * offers a new item to the held stacks of its kind and lists only the remainder. The searches
 * leave matching to IsSameKind on the held entry, while the sums and selections share two helpers
 * that work either in pieces or in value. Searches and selections hand back the held items
 * themselves and leave the list as it was; TakeAt and Remove take entries out.
 */
#include "Game/Items/Inventory.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/WrappingInt.h"
#include "Game/Items/ItemComparers.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void Inventory::Ctor()
{
    items = brenic::New<ItemList>();
}

float Inventory::get_TotalWeight()
{
    float total = 0.0f;
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item))
            total += item->get_Weight();
    return total;
}

bool Inventory::ContainsMatching(Ref<Item> kind)
{
    return static_cast<bool>(FindFirst(kind));
}

// The first match in list order, or null. Exists is tested before IsSameKind, so an entry that is
// gone is passed over instead of being called.
Ref<Item> Inventory::FindFirst(Ref<Item> kind)
{
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item) && item->IsSameKind(kind))
            return item;
    return nullptr;
}

// The result is a fresh list, empty when nothing matches, so the caller can change it without
// touching the inventory; the items in it are the held ones.
Ref<Inventory::ItemList> Inventory::FindAll(Ref<Item> kind)
{
    Ref<ItemList> found = brenic::New<ItemList>();
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item) && item->IsSameKind(kind))
            found->Add(item);
    return found;
}

int32_t Inventory::CountMatching(Ref<Item> kind)
{
    int32_t total = 0;
    const int32_t n = items->get_Count();
    // Adds up pieces, not entries: two matching stacks of 4 and 6 give 10.
    for (int32_t i = 0; i < n; ++i)
        if (Ref<Item> item = items->get_Item(i); Exists(item) && item->IsSameKind(kind))
            total = WrappingAdd(total, item->count);
    return total;
}

namespace
{
int32_t SumOf(Ref<Inventory::ItemList> items, bool skipImportant, bool byValue)
{
    int32_t total = 0;
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<Item> entry = items->get_Item(i);
        // Without skipImportant every entry counts; with it, important ones are left out of the
        // sum.
        if (!(skipImportant && entry->important))
            total = WrappingAdd(total, byValue ? entry->get_Value() : entry->get_Quantity());
    }
    return total;
}

// The entries in the comparer's order, taken until what they add up to reaches the amount.
template <typename Comparer>
Ref<Inventory::ItemList> TakeUntilCovered(Ref<Inventory::ItemList> items, int32_t amount, bool skipImportant,
                                          bool byValue)
{
    // Sorting works on a copy, because the order of the held list is what GetAt and TakeAt index
    // into.
    Ref<Inventory::ItemList> sorted = brenic::New<Inventory::ItemList>();
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
        sorted->Add(items->get_Item(i));
    // The comparer has to rank by the same measure that byValue selects below, or the largest
    // contributions would not come first.
    SortList(sorted, brenic::New<Comparer>());
    Ref<Inventory::ItemList> chosen = brenic::New<Inventory::ItemList>();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<Item> entry = sorted->get_Item(i);
        if (skipImportant && entry->important)
            continue;
        chosen->Add(entry);
        amount = WrappingSubtract(amount, byValue ? entry->get_Value() : entry->get_Quantity());
        // Tested after an entry is chosen, so the one that crosses the amount is included. Stacks
        // of 10, 5 and 3 with an amount of 12 leave 2 after the first and -3 after the second,
        // which gives the stacks of 10 and 5. If the entries run out first, the result covers less
        // than was asked for.
        if (amount < 1)
            break;
    }
    return chosen;
}
} // namespace

int32_t Inventory::CountPieces(bool skipImportant)
{
    return SumOf(items, skipImportant, false);
}

int32_t Inventory::GetWealth(bool skipImportant)
{
    return SumOf(items, skipImportant, true);
}

Ref<Item> Inventory::GetAt(int32_t index)
{
    return EntryAt<Item>(items, index);
}

// A null from GetAt leaves the list untouched. Otherwise only the list entry goes: the item's
// parent is not changed, so the caller places it.
Ref<Item> Inventory::TakeAt(int32_t index)
{
    Ref<Item> taken = GetAt(index);
    if (taken)
        items->RemoveAt(index);
    return taken;
}

Ref<Item> Inventory::Remove(Ref<Item> item)
{
    const int32_t at = items->IndexOf(item);
    if (at < 0)
        return nullptr;
    items->RemoveAt(at);
    return item;
}

void Inventory::Add(Ref<Item> item)
{
    const int32_t n = items->get_Count();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<Item> entry = items->get_Item(i);
        if (!Exists(entry) || !entry->IsSameKind(item))
            continue;
        // The item now stands for what the stack could not take, and later stacks are offered that
        // remainder. With a limit of 10, adding 5 to stacks of 8 and 9 leaves 3 after the first
        // and 2 after the second, and those 2 become a new entry.
        item = entry->Merge(item);
        // Fully absorbed: Merge has discarded the item, so it must not be placed or listed.
        if (!Exists(item))
            return;
    }
    item->set_Position(get_Position());
    item->set_Parent(get_CachedTransform());
    items->Add(item);
}

Ref<Inventory::ItemList> Inventory::SelectFor(int32_t amount, bool skipImportant)
{
    return TakeUntilCovered<ItemQuantityComparer>(items, amount, skipImportant, false);
}

Ref<Inventory::ItemList> Inventory::SelectByValue(int32_t amount, bool skipImportant)
{
    return TakeUntilCovered<ItemRankComparer>(items, amount, skipImportant, true);
}
} // namespace Marrowtide

using Marrowtide::Inventory;
PLIMO_DESCRIBE(Inventory, kMarrowtideImage, "", "Inventory")
{
    d.Field("items", &Inventory::items, brenic::kFieldPublic);
    d.Method("get_Items", &Inventory::get_Items);
    d.Method("get_Count", &Inventory::get_Count);
    d.Method("get_TotalWeight", &Inventory::get_TotalWeight);
    d.Method("Contains", &Inventory::Contains);
    d.Method("ContainsMatching", &Inventory::ContainsMatching);
    // FindFirst and GetAt also exist as templates, so the cast picks the plain method to register.
    d.Method("FindFirst", static_cast<Ref<Marrowtide::Item> (Inventory::*)(Ref<Marrowtide::Item>)>(&Inventory::FindFirst));
    d.Method("FindAll", &Inventory::FindAll);
    d.Method("CountMatching", &Inventory::CountMatching);
    d.Method("CountPieces", &Inventory::CountPieces);
    d.Method("GetWealth", &Inventory::GetWealth);
    d.Method("GetAt", static_cast<Ref<Marrowtide::Item> (Inventory::*)(int32_t)>(&Inventory::GetAt));
    d.Method("TakeAt", &Inventory::TakeAt);
    d.Method("Remove", &Inventory::Remove);
    d.Method("Add", &Inventory::Add);
    d.Method("SelectFor", &Inventory::SelectFor);
    d.Method("SelectByValue", &Inventory::SelectByValue);
}
