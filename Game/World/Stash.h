#pragma once

#include "Game/AI/ZoneMarkers.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A market spot whose stock a character carries: what is sold here goes to the holder, complete sets of
// a kind become the kind's product, and the holder's items are kept in the save slot under the id.

namespace Marrowtide
{
class Character;
class Item;
class ItemCatalogue;

class Stash : public MarketSpot
{
    PLIMO_CLASS(Stash, MarketSpot)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    PlimoEngine::Color GetGizmoColor() override { return PlimoEngine::Color::get_green(); }
    brenic::Ref<System::String> StashKey();
    // The saved stock when there is one, else a new copy of the catalogue's set.
    void Attach(brenic::Ref<Character> character);
    // The summed value of the items. A living holder walks to the seller and takes them; without one
    // the items are discarded.
    int32_t Deposit(brenic::Ref<ItemList> items, PlimoEngine::Vector3 position);
    // Every recipe the holder has more than its count of items for, with enough full stacks among them,
    // turns that many full stacks into one product.
    void Convert();
    // The items in order without the stacks that are not full.
    static brenic::Ref<ItemList> CompleteStacks(brenic::Ref<ItemList> items);
    void SaveState();

    brenic::Ref<System::String> id;
    brenic::Ref<Character> holder;
    int32_t setNumber;

private:
    bool HasLiveHolder();
    brenic::Ref<ItemCatalogue> GetCatalogue();

    brenic::Ref<ItemCatalogue> catalogue;

    friend struct brenic::Describe<Stash>;
};
} // namespace Marrowtide
