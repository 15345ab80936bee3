#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A holder's items, children of its transform. An added item is first merged into the held stacks of
// its kind; only what is left becomes a new entry.

namespace Marrowtide
{
class Inventory : public GameBehaviour
{
    PLIMO_CLASS(Inventory, GameBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Ctor();

    // The list itself.
    brenic::Ref<ItemList> get_Items() { return items; }
    // Entries, not pieces.
    int32_t get_Count() { return items->get_Count(); }
    float get_TotalWeight();
    bool Contains(brenic::Ref<Item> item) { return items->Contains(item); }
    bool ContainsMatching(brenic::Ref<Item> kind);
    brenic::Ref<Item> FindFirst(brenic::Ref<Item> kind);
    brenic::Ref<ItemList> FindAll(brenic::Ref<Item> kind);
    int32_t CountMatching(brenic::Ref<Item> kind);
    int32_t CountPieces(bool skipImportant);
    // The summed values of the entries: what the holder is worth.
    int32_t GetWealth(bool skipImportant);
    brenic::Ref<Item> GetAt(int32_t index);
    brenic::Ref<Item> TakeAt(int32_t index);
    // The item when it was held, else null.
    brenic::Ref<Item> Remove(brenic::Ref<Item> item);
    void Add(brenic::Ref<Item> item);
    // The largest stacks first until their pieces cover the amount; fewer when the holder has too few.
    brenic::Ref<ItemList> SelectFor(int32_t amount, bool skipImportant);
    // The most valuable entries first until their values cover the amount; at least one when any is
    // eligible, even for an amount of 0.
    brenic::Ref<ItemList> SelectByValue(int32_t amount, bool skipImportant);

    template <typename T>
    brenic::Ref<T> FindFirst()
    {
        return FindFirstOf<T>(items);
    }
    template <typename T>
    brenic::Ref<T> GetAt(int32_t index)
    {
        return EntryAt<T>(items, index);
    }
    template <typename T>
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> CollectItems()
    {
        return CollectOf<T>(items);
    }

    brenic::Ref<ItemList> items;
};
} // namespace Marrowtide
