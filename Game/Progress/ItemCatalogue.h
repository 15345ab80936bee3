#pragma once

#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Every item prefab of the game and the random tables loot, loadouts and rewards are drawn from; and the
// only way back from a saved item text ("name:count") to a live item. One catalogue sits in the scene.

namespace Marrowtide
{
// A named group of item prefabs; the label is what the scene editor shows for the entry.
class ItemSet : public System::Object
{
    PLIMO_CLASS(ItemSet, System::Object)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    brenic::Ref<System::String> label;
    brenic::Ref<ItemList> items;
};

class ItemPool : public System::Object
{
    PLIMO_CLASS(ItemPool, System::Object)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    // Null when the pool is empty.
    brenic::Ref<Item> PickRandom();

    brenic::Ref<System::String> label;
    brenic::Ref<ItemList> items;
};

class LoadoutGroup : public System::Object
{
    PLIMO_CLASS(LoadoutGroup, System::Object)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    // The items of a random set; an empty list for a group without sets.
    brenic::Ref<ItemList> PickRandomSet();

    brenic::Ref<System::String> label;
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<ItemSet>>> sets;
};

// A conversion recipe keyed by an item kind: count of the kind make one product.
class KindEntry : public System::Object
{
    PLIMO_CLASS(KindEntry, System::Object)
public:
    brenic::Ref<System::String> label;
    brenic::Ref<Item> kind;
    int32_t count;
    brenic::Ref<Item> product;
};

class ItemCatalogue : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ItemCatalogue, PlimoEngine::MonoBehaviour)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;

    template <typename T>
    using ListOf = System::Collections::Generic::List<brenic::Ref<T>>;

    void Ctor();

    // The scene's catalogue, found again once the cached one was destroyed; null when there is none.
    static brenic::Ref<ItemCatalogue> get_Instance();
    brenic::Ref<Item> FindByName(brenic::Ref<System::String> name);
    // A fraction of 0..1 picks among the pools in order; above 1 it takes the last.
    brenic::Ref<Item> PickByProgress(float fraction);
    // Up to howMany distinct entries of the tiers' items, in the order drawn.
    brenic::Ref<ItemList> PickFromTiers(int32_t firstTier, int32_t lastTier, int32_t howMany);
    brenic::Ref<Item> PickUpToTier(int32_t lastTier);
    // A new empty list for a group outside the list.
    brenic::Ref<ItemList> PickLoadout(int32_t group);
    // The catalogue's own list, or a new empty one for a number outside the list.
    brenic::Ref<ItemList> GetSet(int32_t number);
    brenic::Ref<KindEntry> FindEntryFor(brenic::Ref<Item> item);
    // Names the entries for the scene editor.
    void RefreshLabels();

    // Live items made from the saved texts under the key, in saved order; names the catalogue no longer
    // has, and damaged entries (one error line each), are skipped.
    static brenic::Ref<ItemList> ReadItems(brenic::Ref<System::String> key);
    static void WriteItems(brenic::Ref<System::String> key, brenic::Ref<ItemList> items);

    brenic::Ref<ItemList> AllItems;
    brenic::Ref<ListOf<ItemPool>> ProgressPools;
    brenic::Ref<ListOf<ItemSet>> TierSets;
    brenic::Ref<ListOf<LoadoutGroup>> LoadoutGroups;
    brenic::Ref<ListOf<ItemSet>> Sets;
    brenic::Ref<ListOf<KindEntry>> KindEntries;

private:
    static void Cctor() {}
    // A destroyed catalogue leaves the cache, so nothing it holds outlives the scene.
    void OnDestroy();

    brenic::Ref<ItemList> scratch;
    static brenic::Ref<ItemCatalogue> instance;

    friend struct brenic::Describe<ItemCatalogue>;
};
} // namespace Marrowtide
