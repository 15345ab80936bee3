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
    brenic::Ref<ItemList> get_Items() { return items; }

    brenic::Ref<ItemList> items;
};
} // namespace Marrowtide
