#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Keeps the items put into a cache or a spot: they become children of its transform, in the order added.
// A unique item lying here that a living character touches is his: it leaves the holder for his
// inventory, and the scene's flow hears that the run's key item was taken.

namespace Marrowtide
{
class Character;
class Item;

class ItemHolder : public GameBehaviour
{
    PLIMO_CLASS(ItemHolder, GameBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    void Ctor();
    void Add(brenic::Ref<Item> item);
    // A unique item lying here was used; a plain holder ignores it.
    virtual void OnItemUsed(brenic::Ref<Item>) {}
    // A unique item lying here was touched by a living character, who takes it.
    virtual void OnItemTouched(brenic::Ref<Item> item, brenic::Ref<Character> toucher);
    // The character touches every unique item held here, as he does opening the container it lies in.
    void TouchedBy(brenic::Ref<Character> toucher);
    brenic::Ref<ItemList> get_Items() { return items; }

    brenic::Ref<ItemList> items;
};
} // namespace Marrowtide
