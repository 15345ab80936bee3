/*
 * Draws random items from the catalogue's lists, finds prefabs and recipes in them, and turns
 * saved texts into live items and back. The draws hand out the listed prefabs themselves, while
 * reading a save looks each name up in AllItems and spawns a copy with the saved count. The static
 * read reaches the lists through the cached instance, which is looked up in the scene on demand
 * and dropped when that catalogue is destroyed. The type descriptions at the end register the
 * fields and methods under their text names.
 */
#include "Game/Progress/ItemCatalogue.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/PrefsArrays.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using brenic::Strings;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
const char kSetLabelFormat[] = "Set {0}";
const char kGroupLabelFormat[] = "Group {0}";
const char kMissingKindLabel[] = "(no item)";

// The list must not be empty: Range leaves out its upper bound, so a list of 3 gives index 0, 1 or
// 2, while an empty one has no index to give. Callers check the count first.
template <typename T>
Ref<T> RandomEntry(Ref<System::Collections::Generic::List<Ref<T>>> list)
{
    return list->get_Item(PE::Random::Range(0, list->get_Count()));
}

Ref<System::String> Numbered(const char* format, int32_t number)
{
    // The formatter takes its arguments as an array of objects, so the number is boxed first;
    // Numbered(kSetLabelFormat, 2) gives "Set 2".
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &number));
    return brenic::FormatComposite(Strings::FromUtf8(format), args);
}

// The saved count, or false when the text holds no decimal count a number can be made of: a damaged entry
// is skipped rather than stopping whoever reads the list.
bool CountOf(Ref<System::String> text, int32_t& count)
{
    try
    {
        count = Item::ParseCount(text);
        return true;
    }
    catch (const brenic::ManagedException& raised)
    {
        const brenic::ClassRecord* klass = raised.exception->GetClass();
        // The class is compared exactly, so an exception of a derived class, like any other kind,
        // is raised again rather than taken for a damaged count.
        if (klass != brenic::ClassOf<System::FormatException>() &&
            klass != brenic::ClassOf<System::OverflowException>())
            throw;
        return false;
    }
}
} // namespace

Ref<Item> ItemPool::PickRandom()
{
    if (items->get_Count() == 0)
        return nullptr;
    return RandomEntry(items);
}

Ref<LoadoutGroup::ItemList> LoadoutGroup::PickRandomSet()
{
    if (sets->get_Count() == 0)
        return brenic::New<ItemList>();
    // This is the set's own list, not a copy: a caller that changes it changes the catalogue for
    // later draws.
    return RandomEntry(sets)->items;
}

Ref<ItemCatalogue> ItemCatalogue::instance;

// The other methods ask these lists for their count without a null check, so each one starts as an
// empty list.
void ItemCatalogue::Ctor()
{
    AllItems = brenic::New<ItemList>();
    ProgressPools = brenic::New<ListOf<ItemPool>>();
    TierSets = brenic::New<ListOf<ItemSet>>();
    LoadoutGroups = brenic::New<ListOf<LoadoutGroup>>();
    Sets = brenic::New<ListOf<ItemSet>>();
    KindEntries = brenic::New<ListOf<KindEntry>>();
    scratch = brenic::New<ItemList>();
}

Ref<ItemCatalogue> ItemCatalogue::get_Instance()
{
    // Exists also turns down an object that was destroyed but is still referenced, so a stale
    // cache leads to a new search; otherwise the scene is not searched again.
    if (!Exists(instance))
        instance = PE::Object::FindObjectOfType<ItemCatalogue>();
    return instance;
}

void ItemCatalogue::OnDestroy()
{
    // Another catalogue may be the cached one, and destroying this one must not clear it.
    if (instance == Ref<ItemCatalogue>(this))
        instance = nullptr;
}

Ref<Item> ItemCatalogue::FindByName(Ref<System::String> name)
{
    for (int32_t i = 0; i < AllItems->get_Count(); ++i)
    {
        Ref<Item> item = AllItems->get_Item(i);
        // The first match wins, so of two prefabs with the same name the later one is never found,
        // and a saved item of that name comes back as the earlier one.
        if (Strings::Equals(item->get_name(), name))
            return item;
    }
    return nullptr;
}

Ref<Item> ItemCatalogue::PickByProgress(float fraction)
{
    const int32_t count = ProgressPools->get_Count();
    if (count == 0)
        return nullptr;
    // With 4 pools, 0.5 gives 2 - 1 = 1, the second pool. A fraction of 0 gives -1 and is raised
    // to 0; 1.5 gives 5 and is lowered to 3. Rounding makes the shares uneven: the first pool
    // covers everything below 0.375, the last everything from 0.875.
    int32_t index = PE::Mathf::RoundToInt(static_cast<float>(count) * fraction) - 1;
    index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    // The chosen pool may be empty, and then the result is null; no neighbouring pool is tried.
    return ProgressPools->get_Item(index)->PickRandom();
}

Ref<ItemCatalogue::ItemList> ItemCatalogue::PickFromTiers(int32_t firstTier, int32_t lastTier,
                                                          int32_t howMany)
{
    Ref<ItemList> picked = brenic::New<ItemList>();
    if (howMany <= 0)
        return picked;
    // A separate list is filled because the draw below removes entries, which must not touch the
    // tiers' own lists.
    Ref<ItemList> pool = brenic::New<ItemList>();
    // Both ends are cut to the tiers that exist: with 4 tiers, a request for -2 to 9 reads 0 to 3.
    // A first tier above the last one reads none.
    for (int32_t tier = firstTier < 0 ? 0 : firstTier; tier <= lastTier && tier < TierSets->get_Count();
         ++tier)
    {
        Ref<ItemList> items = TierSets->get_Item(tier)->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            pool->Add(items->get_Item(i));
    }
    // Each drawn entry leaves the pool, so it can't come twice, though an item listed in two tiers
    // has two entries. The loop also ends when the pool runs out: 5 wanted from 3 entries gives 3.
    while (picked->get_Count() < howMany && pool->get_Count() > 0)
    {
        const int32_t at = PE::Random::Range(0, pool->get_Count());
        picked->Add(pool->get_Item(at));
        pool->RemoveAt(at);
    }
    return picked;
}

Ref<Item> ItemCatalogue::PickUpToTier(int32_t lastTier)
{
    // The scratch list is shared by all calls and still holds the last call's items, which would
    // otherwise join this draw.
    scratch->Clear();
    for (int32_t tier = 0; tier <= lastTier && tier < TierSets->get_Count(); ++tier)
    {
        Ref<ItemList> items = TierSets->get_Item(tier)->items;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            scratch->Add(items->get_Item(i));
    }
    // Reached with a negative last tier as well as with empty tiers.
    if (scratch->get_Count() == 0)
        return nullptr;
    // Every entry has the same chance, whatever its tier: with 3 items in tier 0 and 1 in tier 1,
    // tier 0 is drawn three times out of four.
    return RandomEntry(scratch);
}

Ref<ItemCatalogue::ItemList> ItemCatalogue::PickLoadout(int32_t group)
{
    if (group < 0 || group >= LoadoutGroups->get_Count())
        return brenic::New<ItemList>();
    return LoadoutGroups->get_Item(group)->PickRandomSet();
}

Ref<ItemCatalogue::ItemList> ItemCatalogue::GetSet(int32_t number)
{
    if (number < 0 || number >= Sets->get_Count())
        return brenic::New<ItemList>();
    return Sets->get_Item(number)->items;
}

Ref<KindEntry> ItemCatalogue::FindEntryFor(Ref<Item> item)
{
    for (int32_t i = 0; i < KindEntries->get_Count(); ++i)
    {
        Ref<KindEntry> entry = KindEntries->get_Item(i);
        // An entry whose kind is missing is passed over, since the comparison is called on the
        // kind. The first matching entry wins, and null means no recipe fits.
        if (Exists(entry->kind) && entry->kind->IsSameKind(item))
            return entry;
    }
    return nullptr;
}

void ItemCatalogue::RefreshLabels()
{
    for (int32_t i = 0; i < TierSets->get_Count(); ++i)
        TierSets->get_Item(i)->label = Numbered(kSetLabelFormat, i);
    for (int32_t j = 0; j < LoadoutGroups->get_Count(); ++j)
    {
        Ref<LoadoutGroup> group = LoadoutGroups->get_Item(j);
        group->label = Numbered(kGroupLabelFormat, j);
        // Numbering starts again in each group, so every group with sets has a "Set 0".
        for (int32_t k = 0; k < group->sets->get_Count(); ++k)
            group->sets->get_Item(k)->label = Numbered(kSetLabelFormat, k);
    }
    for (int32_t k = 0; k < KindEntries->get_Count(); ++k)
    {
        Ref<KindEntry> entry = KindEntries->get_Item(k);
        entry->label = Exists(entry->kind) ? entry->kind->get_name() : Strings::FromUtf8(kMissingKindLabel);
    }
}

Ref<ItemCatalogue::ItemList> ItemCatalogue::ReadItems(Ref<System::String> key)
{
    Ref<ItemList> result = brenic::New<ItemList>();
    // A key never saved gives an empty list before the scene is searched for a catalogue.
    if (!PE::PlayerPrefs::HasKey(key))
        return result;
    Ref<ItemCatalogue> catalogue = get_Instance();
    if (!Exists(catalogue))
        return result;
    Ref<brenic::Array<Ref<System::String>>> texts = PrefsArrays::GetStringArray(key);
    for (int32_t i = 0; i < texts->GetLength(); ++i)
    {
        Ref<System::String> text = texts->Data()[i];
        // A text "rope:3" gives the name "rope" and the count 3, and the prefab of that name is
        // spawned with 3.
        Ref<System::String> name = Item::ParseName(text);
        int32_t count = 0;
        if (!CountOf(text, count))
        {
            PrefsArrays::LogCorrupt(key);
            continue;
        }
        Ref<Item> prefab = catalogue->FindByName(name);
        // A name without a prefab is dropped with no log line, unlike a damaged count. Items
        // appear at the origin, unrotated.
        if (Exists(prefab))
            result->Add(prefab->Spawn(count, PE::Vector3::New(0, 0, 0), PE::Quaternion::get_identity()));
    }
    return result;
}

void ItemCatalogue::WriteItems(Ref<System::String> key, Ref<ItemList> items)
{
    // An item destroyed while listed (merged, used up, discarded) is gone and not written; a null entry
    // is a caller's fault and raises, as its save text is asked for.
    auto gone = [](Ref<Item> item) { return item && !Exists(item); };
    // The array can't grow, so the survivors are counted first. Both passes use the same test,
    // which keeps the write index within the array: 3 listed with 1 destroyed gives 2 slots,
    // filled without a gap.
    int32_t kept = 0;
    for (int32_t i = 0; i < items->get_Count(); ++i)
        if (!gone(items->get_Item(i)))
            ++kept;
    Ref<brenic::Array<Ref<System::String>>> texts = brenic::NewArrayOf<Ref<System::String>>(kept);
    for (int32_t i = 0, at = 0; i < items->get_Count(); ++i)
        if (Ref<Item> item = items->get_Item(i); !gone(item))
            texts->Data()[at++] = item->get_SaveText();
    // Stored only once every text is made, so an exception above leaves the key's earlier value in
    // place.
    PrefsArrays::SetStringArray(key, texts);
}
} // namespace Marrowtide

using Marrowtide::ItemCatalogue;
using Marrowtide::ItemPool;
using Marrowtide::ItemSet;
using Marrowtide::KindEntry;
using Marrowtide::LoadoutGroup;

PLIMO_DESCRIBE(ItemSet, kMarrowtideImage, "", "ItemSet")
{
    d.Serializable();
    d.Field("label", &ItemSet::label, brenic::kFieldPublic)
        .Field("items", &ItemSet::items, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ItemPool, kMarrowtideImage, "", "ItemPool")
{
    d.Serializable();
    d.Field("label", &ItemPool::label, brenic::kFieldPublic)
        .Field("items", &ItemPool::items, brenic::kFieldPublic);
    d.Method("PickRandom", &ItemPool::PickRandom);
}

PLIMO_DESCRIBE(LoadoutGroup, kMarrowtideImage, "", "LoadoutGroup")
{
    d.Serializable();
    d.Field("label", &LoadoutGroup::label, brenic::kFieldPublic)
        .Field("sets", &LoadoutGroup::sets, brenic::kFieldPublic);
    d.Method("PickRandomSet", &LoadoutGroup::PickRandomSet);
}

PLIMO_DESCRIBE(KindEntry, kMarrowtideImage, "", "KindEntry")
{
    d.Serializable();
    d.Field("label", &KindEntry::label, brenic::kFieldPublic)
        .Field("kind", &KindEntry::kind, brenic::kFieldPublic)
        .Field("count", &KindEntry::count, brenic::kFieldPublic)
        .Field("product", &KindEntry::product, brenic::kFieldPublic);
}

// The scratch list is described without the public flag, unlike the lists above it.
PLIMO_DESCRIBE(ItemCatalogue, kMarrowtideImage, "", "ItemCatalogue")
{
    d.Field("AllItems", &ItemCatalogue::AllItems, brenic::kFieldPublic)
        .Field("ProgressPools", &ItemCatalogue::ProgressPools, brenic::kFieldPublic)
        .Field("TierSets", &ItemCatalogue::TierSets, brenic::kFieldPublic)
        .Field("LoadoutGroups", &ItemCatalogue::LoadoutGroups, brenic::kFieldPublic)
        .Field("Sets", &ItemCatalogue::Sets, brenic::kFieldPublic)
        .Field("KindEntries", &ItemCatalogue::KindEntries, brenic::kFieldPublic)
        .Field("scratch", &ItemCatalogue::scratch);
    d.StaticField("instance", &ItemCatalogue::instance);
    d.Method("get_Instance", &ItemCatalogue::get_Instance);
    d.Method("FindByName", &ItemCatalogue::FindByName);
    d.Method("PickByProgress", &ItemCatalogue::PickByProgress);
    d.Method("PickFromTiers", &ItemCatalogue::PickFromTiers);
    d.Method("PickUpToTier", &ItemCatalogue::PickUpToTier);
    d.Method("PickLoadout", &ItemCatalogue::PickLoadout);
    d.Method("GetSet", &ItemCatalogue::GetSet);
    d.Method("FindEntryFor", &ItemCatalogue::FindEntryFor);
    d.Method("RefreshLabels", &ItemCatalogue::RefreshLabels);
    d.Method("ReadItems", &ItemCatalogue::ReadItems);
    d.Method("WriteItems", &ItemCatalogue::WriteItems);
}
