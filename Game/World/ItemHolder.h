#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Keeps the items put into a cache or a spot: they become children of its transform, in the order added.

namespace Marrowtide
{
class Item;

class ItemHolder : public GameBehaviour
{
    PLIMO_CLASS(ItemHolder, GameBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Ctor();
    void Add(brenic::Ref<Item> item);
    // A unique item lying here was used, or touched by a living character; a plain holder ignores both.
    virtual void OnItemUsed(brenic::Ref<Item>) {}
    virtual void OnItemTouched(brenic::Ref<Item>) {}
    brenic::Ref<ItemList> get_Items() { return items; }

    brenic::Ref<ItemList> items;
};
} // namespace Marrowtide
