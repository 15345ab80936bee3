/*
 * Keeps a market spot's stock in the inventory of the character that holds it. Attach fills that
 * inventory from the save or from a catalogue set, Deposit adds sold items and then runs Convert,
 * and SaveState writes the holder's items back under the key Attach reads. Deposit, Convert and
 * SaveState depend on the holder being alive; the catalogue is fetched on first need and cached.
 */
#include "Game/World/Stash.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Item.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/ProgressKeys.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> Stash::StashKey()
{
    // The id is part of the key, so two stashes with the same id in one slot would share their
    // saved stock.
    return SlotKeyFor("Save{0}.Stash.{1}", id);
}

bool Stash::HasLiveHolder()
{
    return Exists(holder) && holder->IsAlive();
}

Ref<ItemCatalogue> Stash::GetCatalogue()
{
    // Looked up again when the cached catalogue has been destroyed. The result can still be
    // missing, so callers check it.
    if (!Exists(catalogue))
        catalogue = ItemCatalogue::get_Instance();
    return catalogue;
}

void Stash::Attach(Ref<Character> character)
{
    holder = character;
    // The key's presence decides, not its content: a stock saved empty comes back empty and the
    // catalogue's set is not handed out again.
    if (PE::PlayerPrefs::HasKey(StashKey()))
    {
        Ref<ItemList> saved = ItemCatalogue::ReadItems(StashKey());
        for (int32_t i = 0; i < saved->get_Count(); ++i)
            character->AddItem(saved->get_Item(i));
        return;
    }
    Ref<ItemCatalogue> items = GetCatalogue();
    if (!Exists(items))
        return;
    Ref<ItemList> set = items->GetSet(setNumber);
    // The set's entries serve as templates; the character receives copies, and the catalogue keeps
    // its own.
    for (int32_t i = 0; i < set->get_Count(); ++i)
        character->AddItem(Item::CreateCopy(set->get_Item(i), character->get_Position(), PE::Quaternion::get_identity()));
}

int32_t Stash::Deposit(Ref<ItemList> items, PE::Vector3 position)
{
    int32_t total = 0;
    // The seller is paid the same sum either way; only what becomes of the items differs.
    if (!HasLiveHolder())
    {
        for (int32_t i = 0; i < items->get_Count(); ++i)
        {
            Ref<Item> item = items->get_Item(i);
            // Read before Discard, after which the item should not be relied on.
            total += item->get_Value();
            item->Discard();
        }
        return total;
    }
    if (Exists(holder->mover))
        holder->mover->MoveTo(position);
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> item = items->get_Item(i);
        // The value before the holder's stacks may take the item in.
        total += item->get_Value();
        holder->AddItem(item);
    }
    // Runs after the whole batch is in, so that stacks filled by several items are counted
    // together.
    Convert();
    return total;
}

Ref<Stash::ItemList> Stash::CompleteStacks(Ref<ItemList> items)
{
    Ref<ItemList> complete = brenic::New<ItemList>();
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> item = items->get_Item(i);
        // A stack of 4 with a maximum of 5 is left out, one of 5 is kept. Items that do not stack
        // count as complete.
        if (item->stackable && item->count < item->maxCount)
            continue;
        complete->Add(item);
    }
    return complete;
}

void Stash::Convert()
{
    Ref<ItemCatalogue> items = GetCatalogue();
    if (!Exists(items) || !HasLiveHolder() || !items->KindEntries)
        return;
    // Each recipe is applied at most once per call, so a large surplus is worked off over several
    // deposits. The inventory is queried anew for each recipe and reflects what earlier ones took
    // and made.
    for (int32_t r = 0; r < items->KindEntries->get_Count(); ++r)
    {
        Ref<KindEntry> recipe = items->KindEntries->get_Item(r);
        Ref<ItemList> matching = holder->get_Inventory()->FindAll(recipe->kind);
        Ref<ItemList> complete = CompleteStacks(matching);
        // Two conditions: for a count of 3 there must be three complete entries and at least four
        // of the kind in all. Three full stacks alone stay as they are; three full and one partial
        // are converted, and the partial one remains.
        if (complete->get_Count() < recipe->count || matching->get_Count() <= recipe->count)
            continue;
        // Takes the first count entries of the complete list, last one first. That list is
        // separate from the inventory, so removing items does not shift its indexes.
        for (int32_t i = recipe->count - 1; i >= 0; --i)
        {
            Ref<Item> used = complete->get_Item(i);
            holder->RemoveItem(used);
            // Used up in the product: nothing else holds it.
            PE::Object::Destroy(Ref<PE::Object>(used->get_gameObject()));
        }
        holder->AddItem(Item::CreateCopy(recipe->product, holder->get_Position(), PE::Quaternion::get_identity()));
    }
}

void Stash::SaveState()
{
    // Without a living holder nothing is written, and an earlier save under the key stays in
    // place.
    if (HasLiveHolder())
        ItemCatalogue::WriteItems(StashKey(), holder->GetItems());
}
} // namespace Marrowtide

using Marrowtide::Stash;
PLIMO_DESCRIBE(Stash, kMarrowtideImage, "", "Stash")
{
    d.Field("id", &Stash::id, brenic::kFieldPublic)
        .Field("holder", &Stash::holder, brenic::kFieldPublic)
        .Field("setNumber", &Stash::setNumber, brenic::kFieldPublic)
        .Field("catalogue", &Stash::catalogue);
    d.Method("GetGizmoColor", &Stash::GetGizmoColor);
    d.Method("StashKey", &Stash::StashKey);
    d.Method("Attach", &Stash::Attach);
    d.Method("Deposit", &Stash::Deposit);
    d.Method("Convert", &Stash::Convert);
    d.Method("CompleteStacks", &Stash::CompleteStacks);
    d.Method("SaveState", &Stash::SaveState);
}
