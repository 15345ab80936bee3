/*
 * Runs a level from placing the player to the end of the run. Start reads the run state from
 * SaveData, hides or restores the key items, chooses the start pose, warms the pools and then
 * announces PlayerPlaced and Started. After that, events drive it: mode changes save the world or
 * end the game, and a character's death moves belongings to the recovery container and resets the
 * record. Once ended is set, Save and mode changes write nothing more. placedItems and
 * placedCaches run in parallel: entry i of one belongs to entry i of the other.
 */
#include "Game/Flow/GameFlow.h"

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/EventField.h"
#include "Game/Core/FloatRange.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Items/UniqueItem.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Progress/Mission.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/ItemCache.h"
#include "Game/World/Maze/TileIds.h"
#include "Game/World/PoolWarmer.h"
#include "Game/World/Stash.h"
#include "Game/World/WorldObject.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr const char* kIdsChecked = "World object ids checked";

// Each call builds a new delegate for the named two-parameter method, so the removing calls rely
// on an equal handler being recognised. The name must be one the description block at the end
// registers.
Ref<SaveData::CharacterHandler> CharacterHandler(Ref<GameFlow> self, const char* method)
{
    return brenic::NewDelegate<SaveData::CharacterHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<GameFlow>(), method, 2));
}

Ref<EncounterManager::ModeHandler> ModeHandler(Ref<GameFlow> self)
{
    return brenic::NewDelegate<EncounterManager::ModeHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<GameFlow>(), "OnModeChanged", 2));
}

// Removes the first occurrence and answers whether there was one; DropItems uses the answer to
// avoid keeping an item twice.
template <typename T>
bool RemoveFrom(Ref<System::Collections::Generic::List<Ref<T>>> list, Ref<T> value)
{
    const int32_t at = list->IndexOf(value);
    if (at < 0)
        return false;
    list->RemoveAt(at);
    return true;
}

// The draws that hide the run's key items: a generator of the run's own (xorshift), seeded by the save
// index, which every new run takes afresh, and by where the candidates stand, so that hiding them leaves
// the world's stream, and with it the run's people and fights, as it was whatever the level's caches.
class PlacementDraws
{
public:
    // The seed depends on the order of the candidates as well as on their positions, so the same
    // caches listed differently give different draws.
    explicit PlacementDraws(Ref<System::Collections::Generic::List<Ref<ItemCache>>> candidates)
    {
        Mix(static_cast<uint32_t>(SaveData::get_SaveIndex()));
        for (int32_t i = 0; i < candidates->get_Count(); ++i)
        {
            const PE::Vector3 at = candidates->get_Item(i)->get_Position();
            // Positions count in sixteenths of a unit: x = 2.5 gives 40, and x = -0.1 gives -2
            // through Floor. The cast goes by way of int32_t because converting a negative float
            // straight to an unsigned type is undefined.
            Mix(static_cast<uint32_t>(static_cast<int32_t>(PE::Mathf::Floor(at.x * 16.0f))));
            Mix(static_cast<uint32_t>(static_cast<int32_t>(PE::Mathf::Floor(at.z * 16.0f))));
        }
        // Xorshift never leaves zero, so a zero state would make every draw 0.
        if (state == 0)
            state = 1;
    }
    // Uniform enough in [0, count) for a handful of items and caches.
    int32_t Below(int32_t count)
    {
        // The shifts need the unsigned 32-bit state, where overflow just drops bits. From state 1
        // the three lines give 8193, 8193 and 270369, so Below(5) answers 4.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The count must be above zero, as it is the divisor. PlaceKeyItems ensures this:
        // HidesKeyItems has seen at least one item, and its loop stops before drawing from an
        // empty list of caches.
        return static_cast<int32_t>(state % static_cast<uint32_t>(count));
    }

private:
    // Multiplying after each xor makes the result depend on the order of the values; the product
    // wraps modulo 2^32.
    void Mix(uint32_t value) { state = (state ^ value) * 16777619u; }
    uint32_t state = 2166136261u;
};

// Every pair of distinct entries with equal ids (ordinal) is logged.
template <typename T>
void LogEqualIds(Ref<brenic::Array<Ref<T>>> objects)
{
    if (!objects)
        return;
    // The inner loop starts past i, so each pair is compared once. Three objects sharing an id log
    // it three times, for the pairs 0-1, 0-2 and 1-2.
    for (int32_t i = 0; i < objects->GetLength(); ++i)
        for (int32_t j = i + 1; j < objects->GetLength(); ++j)
        {
            Ref<T> a = (*objects)[i], b = (*objects)[j];
            // Destroyed entries and those without an id are passed over, so two missing ids do not
            // count as equal.
            if (Exists(a) && Exists(b) && a->id && b->id && brenic::Strings::Equals(a->id, b->id))
                PE::Debug::Log(Ref<System::Object>(a->id));
        }
}

// Saves the listed objects, skipping entries that have been destroyed since the list was made.
template <typename T>
void SaveAll(Ref<brenic::Array<Ref<T>>> objects)
{
    // A scene that lists none saves every one it has.
    if (!objects || objects->GetLength() == 0)
        objects = PE::Object::FindObjectsOfType<T>();
    for (int32_t i = 0; i < objects->GetLength(); ++i)
        if (Exists((*objects)[i]))
            (*objects)[i]->SaveState();
}
} // namespace

Ref<GameFlow> GameFlow::instance;

void GameFlow::Ctor()
{
    // Bounds for the share of ordinary belongings that DropItems moves to the recovery container
    // after a death on a difficulty other than 0.
    DeathLossRange = FloatRange::New(0.4f, 0.7f);
}

// The engine's equality also treats a destroyed flow as null, so the cache renews itself after a
// scene change. The answer is null when the scene has no flow.
Ref<GameFlow> GameFlow::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<GameFlow>();
    return instance;
}

void GameFlow::add_Started(Ref<FlowHandler> handler)
{
    AddHandler(Started, handler);
}

void GameFlow::remove_Started(Ref<FlowHandler> handler)
{
    RemoveHandler(Started, handler);
}

void GameFlow::add_PlayerPlaced(Ref<FlowHandler> handler)
{
    AddHandler(PlayerPlaced, handler);
}

void GameFlow::remove_PlayerPlaced(Ref<FlowHandler> handler)
{
    RemoveHandler(PlayerPlaced, handler);
}

// The pose is chosen by StartByState, so it is meant to be read from the PlayerPlaced event on.
void GameFlow::GetPlayerPlacement(PE::Vector3& position, PE::Quaternion& rotation)
{
    position = startPosition;
    rotation = startRotation;
}

// SavePlacement and LoadPlacement share this key. What is stored under it are indices into
// candidates, not names or positions.
Ref<System::String> GameFlow::get_PlacementKey()
{
    return SaveData::FormatKey("Save{0}.KeyItemPlacement");
}

Ref<System::String> GameFlow::get_DeathCountKey()
{
    return SaveData::FormatKey("Save{0}.DeathCount");
}

Ref<System::String> GameFlow::get_BestProgressKey()
{
    return SaveData::FormatKey("Save{0}.BestProgress");
}

// A save without the key counts as zero deaths.
int32_t GameFlow::get_DeathCount()
{
    return PE::PlayerPrefs::GetInt(get_DeathCountKey(), 0);
}

void GameFlow::SetDeathCount(int32_t count)
{
    PE::PlayerPrefs::SetInt(get_DeathCountKey(), count);
}

float GameFlow::get_BestProgress()
{
    return PE::PlayerPrefs::GetFloat(get_BestProgressKey(), 0.0f);
}

void GameFlow::SetBestProgress(float progress)
{
    PE::PlayerPrefs::SetFloat(get_BestProgressKey(), progress);
}

// State 1 is a run in progress: the next Start restores the key items and the saved transform
// instead of opening a new run.
void GameFlow::ResumeRun()
{
    SaveData::set_State(1);
}

// The index is the run state: 0 for a new run, 1 for a continued one, 2 after a death and 3 for a
// completed one. A missing array, a short one and a destroyed entry all take the fallback.
void GameFlow::PoseFrom(int32_t index)
{
    Ref<PE::Transform> pose =
        startTransforms && index < startTransforms->GetLength() ? (*startTransforms)[index] : nullptr;
    // A scene without its start poses starts the player at the flow.
    if (!Exists(pose))
        pose = get_CachedTransform();
    startPosition = pose->get_position();
    startRotation = pose->get_rotation();
}

// PlaceKeyItems, SavePlacement and LoadPlacement use mission, its key items and candidates without
// checking them, so this must have answered true before they are called.
bool GameFlow::HidesKeyItems()
{
    return Exists(mission) && mission->keyItems && mission->keyItems->get_Count() > 0 && candidates &&
           candidates->get_Count() > 0;
}

// After every Awake, so that the player's unit and the world objects have subscribed.
void GameFlow::Start()
{
    // References set in the scene win; the lookups fill in what is missing.
    if (!Exists(saveData))
        saveData = SaveData::get_Instance();
    if (!Exists(manager))
        manager = EncounterManager::get_Instance();
    // Both lists must exist before StartByState, as placing or restoring key items appends to
    // them.
    placedItems = brenic::New<ItemList>();
    placedCaches = brenic::New<CacheList>();
    StartByState();
    // Comes after StartByState, which may already have filled usedCaches with the caches of the
    // key items.
    CollectCaches();
    if (Exists(saveData))
        saveData->add_CharacterDied(CharacterHandler(Ref<GameFlow>(this), "OnCharacterDied"));
    // Subscribed after StartByState, so the mode set there does not reach OnModeChanged.
    if (Exists(manager))
        manager->add_ModeChanged(ModeHandler(Ref<GameFlow>(this)));
    Ref<brenic::Array<Ref<PoolWarmer>>> warmers = PE::Object::FindObjectsOfType<PoolWarmer>();
    preparation = brenic::New<WarmerList>();
    for (int32_t i = 0; i < warmers->GetLength(); ++i)
        preparation->Add((*warmers)[i]);
    // The pools are warmed before the events below, so subscribers find them prepared.
    for (int32_t i = 0; i < preparation->get_Count(); ++i)
        preparation->get_Item(i)->Warm();
    // Set before the event so that a handler already sees the player as placed.
    placed = true;
    RaiseEvent(PlayerPlaced, Ref<GameFlow>(this));
    // The scene opens in exploration once the player is placed; a scene that set a mode keeps it. A new
    // run opens as a run in progress, so that a quit from here on is continued from the title.
    if (Exists(manager) && manager->get_Mode() == 0 && SaveData::get_State() < 3)
    {
        // With a tutorial, a new run stays in state 0 and just enters mode 1. Without one,
        // Continue also moves the state to 1.
        if (SaveData::get_State() == 0 && !Exists(tutorial))
            Continue();
        else
            manager->SetMode(1);
    }
    RaiseEvent(Started, Ref<GameFlow>(this));
}

void GameFlow::OnDestroy()
{
    // Cleared only when it points here, so that a flow destroyed late does not wipe out the one
    // that has taken its place.
    if (instance == Ref<GameFlow>(this))
        instance = nullptr;
    if (Exists(manager))
        manager->remove_ModeChanged(ModeHandler(Ref<GameFlow>(this)));
}

// A new run always hides its items afresh. States 1 and 2 try the saved placement first and hide
// them anew, saving the result, when it cannot be used. States beyond 3 choose no pose and place
// nothing.
void GameFlow::StartByState()
{
    const bool hides = HidesKeyItems();
    switch (SaveData::get_State())
    {
    case 0:
        PoseFrom(0);
        if (hides)
        {
            PlaceKeyItems();
            SavePlacement();
        }
        break;
    case 1:
        if (hides && !LoadPlacement())
        {
            PlaceKeyItems();
            SavePlacement();
        }
        // The scene's pose goes in first, so that it stands where no transform was saved; a saved
        // one then replaces it.
        PoseFrom(1);
        SaveData::TryGetSavedTransform(startPosition, startRotation);
        if (Exists(manager))
            manager->SetMode(1);
        break;
    case 2:
        if (hides && !LoadPlacement())
        {
            PlaceKeyItems();
            SavePlacement();
        }
        // After a death the container receives copies of the kit, placed at its own position, so
        // the kit's entries stay as they are for another time.
        if (Exists(recoveryContainer) && recoveryKit)
            for (int32_t i = 0; i < recoveryKit->get_Count(); ++i)
                recoveryContainer->Add(Item::CreateCopy(recoveryKit->get_Item(i),
                                                        recoveryContainer->get_Position(),
                                                        PE::Quaternion::get_identity()));
        if (Exists(introObject))
            introObject->SetActive(false);
        PoseFrom(2);
        if (Exists(manager))
            manager->SetMode(1);
        // The state moves from 2 to 1, so a later load continues the run and does not hand out the
        // recovery kit again.
        ResumeRun();
        break;
    case 3:
        PoseFrom(3);
        // The level opens with the transition of a completed run; OnModeChanged ends the game once
        // mode 1 follows.
        if (Exists(mission))
            mission->PlayTransition(false, true);
        break;
    default:
        break;
    }
}

// Keeps the parallel lists in step, so items and caches have to be added together. PlaceKeyItems
// creates usedCaches before calling this.
void GameFlow::Place(Ref<Item> item, Ref<ItemCache> cache)
{
    cache->Fill(item);
    usedCaches->Add(cache);
    placedItems->Add(item);
    placedCaches->Add(cache);
}

// Order matters: the saved placement refers to caches by their index here, and the draws are
// seeded in this order. Caches should be added in the same order on every load, before Start runs.
void GameFlow::AddCandidate(Ref<ItemCache> cache)
{
    if (!candidates)
        candidates = brenic::New<CacheList>();
    candidates->Add(cache);
}

// The cache that receives the first drawn key item. One set in the scene is taken as it is;
// otherwise the candidates are searched from the new run's start pose, or from the flow itself
// without one. With no candidates the answer is null.
Ref<ItemCache> GameFlow::FirstCache()
{
    if (Exists(firstCache) || !candidates)
        return firstCache;
    Ref<PE::Transform> start =
        startTransforms && startTransforms->GetLength() > 0 ? (*startTransforms)[0] : nullptr;
    const PE::Vector3 from = (Exists(start) ? start : get_CachedTransform())->get_position();
    Ref<System::String> startCell = TileIds::CellSuffix(from);
    Ref<ItemCache> nearest = nullptr;
    bool nearestInCell = false;
    float best = 0.0f;
    // A cache on the start's tile comes before any other, however near a neighbour's stands to it.
    for (int32_t i = 0; i < candidates->get_Count(); ++i)
    {
        Ref<ItemCache> cache = candidates->get_Item(i);
        const PE::Vector3 at = cache->get_Position();
        const bool inCell = brenic::Strings::Equals(TileIds::CellSuffix(at), startCell);
        // Height is ignored, and the squared distance is enough for comparing.
        const float dx = at.x - from.x, dz = at.z - from.z;
        // A candidate wins if it is the first, if it is the first on the start's tile, or if it is
        // nearer with the same tile standing. A cache 3 units away on the start's tile (9) thus
        // replaces a neighbour's 1 unit away (1), and the neighbour's cannot win the place back.
        if (!nearest || (inCell && !nearestInCell) || (inCell == nearestInCell && dx * dx + dz * dz < best))
        {
            nearest = cache;
            nearestInCell = inCell;
            best = dx * dx + dz * dz;
        }
    }
    return nearest;
}

// Hides one randomly drawn key item in the first cache and the others, in mission order, in
// randomly drawn free caches. With 3 items and 5 candidates, three caches are filled and two
// emptied. When there are more items than caches, the surplus is not spawned.
void GameFlow::PlaceKeyItems()
{
    usedCaches = brenic::New<CacheList>();
    // Items and caches are drawn from copies, because the removals below must not change the
    // mission's list or the candidates.
    Ref<ItemList> pool = brenic::New<ItemList>();
    Ref<ItemList> keyItems = mission->keyItems;
    for (int32_t i = 0; i < keyItems->get_Count(); ++i)
        pool->Add(keyItems->get_Item(i));
    Ref<CacheList> free = brenic::New<CacheList>();
    for (int32_t i = 0; i < candidates->get_Count(); ++i)
        free->Add(candidates->get_Item(i));
    PlacementDraws draws(candidates);
    const int32_t first = draws.Below(pool->get_Count());
    Ref<ItemCache> filled = FirstCache();
    Place(pool->get_Item(first)->Spawn(), filled);
    pool->RemoveAt(first);
    for (int32_t i = 0;; ++i)
    {
        // The cache just filled leaves the free list before the exit test, so the last one filled
        // is not emptied by the loop that follows.
        RemoveFrom(free, filled);
        if (i >= pool->get_Count() || free->get_Count() == 0)
            break;
        filled = free->get_Item(draws.Below(free->get_Count()));
        Place(pool->get_Item(i)->Spawn(), filled);
    }
    for (int32_t i = 0; i < free->get_Count(); ++i)
        free->get_Item(i)->Fill(nullptr);
    // Start items go with a fresh hiding; a placement restored by LoadPlacement does not subscribe
    // this handler.
    if (Exists(saveData))
        saveData->add_CharacterAttached(CharacterHandler(Ref<GameFlow>(this), "GiveStartItems"));
}

// Writes, for each key item in mission order, the index of its cache among the candidates. If the
// first item lies in candidate 3 and the second in candidate 0, the array is 3, 0.
void GameFlow::SavePlacement()
{
    Ref<ItemList> keyItems = mission->keyItems;
    Ref<brenic::Array<int32_t>> indices = brenic::NewArrayOf<int32_t>(keyItems->get_Count());
    for (int32_t i = 0; i < keyItems->get_Count(); ++i)
        for (int32_t p = 0; p < placedItems->get_Count(); ++p)
            if (placedItems->get_Item(p)->IsSameKind(keyItems->get_Item(i)))
            {
                (*indices)[i] = candidates->IndexOf(placedCaches->get_Item(p));
                break;
            }
    PrefsArrays::SetIntArray(get_PlacementKey(), indices);
}

// Puts the key items back where SavePlacement recorded them. False means nothing was changed, as
// each check comes before the first cache is touched, and StartByState can then hide the items
// from a clean start.
bool GameFlow::LoadPlacement()
{
    if (!PE::PlayerPrefs::HasKey(get_PlacementKey()))
        return false;
    Ref<brenic::Array<int32_t>> indices = PrefsArrays::GetIntArray(get_PlacementKey());
    Ref<ItemList> keyItems = mission->keyItems;
    // The shorter length bounds the loops, so a mission list that has changed in size since the
    // save is not read past either end.
    const int32_t count = std::min(keyItems->get_Count(), indices->GetLength());
    // A damaged value, or a scene with fewer candidates than the saved one, places the items afresh.
    for (int32_t i = 0; i < count; ++i)
        if ((*indices)[i] < 0 || (*indices)[i] >= candidates->get_Count())
            return false;
    usedCaches = brenic::New<CacheList>();
    Ref<CacheList> free = brenic::New<CacheList>();
    for (int32_t i = 0; i < candidates->get_Count(); ++i)
        free->Add(candidates->get_Item(i));
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ItemCache> cache = candidates->get_Item((*indices)[i]);
        Ref<Item> prefab = keyItems->get_Item(i);
        // An item already taken, or a cache already emptied, must not yield the item again. Such a
        // cache is also left out of usedCaches, so NearestUnhintedCache does not lead the player
        // to it.
        if (UniqueItem::IsTaken(prefab) || cache->IsTaken())
            cache->Fill(nullptr);
        else
        {
            Ref<Item> item = cache->EnsureItem(prefab);
            usedCaches->Add(cache);
            placedItems->Add(item);
            placedCaches->Add(cache);
        }
        // Done in both cases, so the final loop does not empty a cache that was just given its
        // item.
        RemoveFrom(free, cache);
    }
    for (int32_t i = 0; i < free->get_Count(); ++i)
        free->get_Item(i)->Fill(nullptr);
    return true;
}

void GameFlow::GiveStartItems(Ref<SaveData> record, Ref<Character> character)
{
    // Unsubscribes before anything else, so the items go to the first character attached and to no
    // later one, even when the difficulty has no set.
    record->remove_CharacterAttached(CharacterHandler(Ref<GameFlow>(this), "GiveStartItems"));
    const int32_t difficulty = SaveData::get_Difficulty();
    // The difficulty is the index into the sets; one without an entry gives no start items.
    if (!startItemSets || difficulty < 0 || difficulty >= startItemSets->GetLength())
        return;
    Ref<StartItemSet> set = (*startItemSets)[difficulty];
    if (!set || !set->items)
        return;
    for (int32_t i = 0; i < set->items->get_Count(); ++i)
        character->AddItem(Item::CreateCopy(set->items->get_Item(i), character->get_Position(),
                                            PE::Quaternion::get_identity()));
}

// Entering mode 1 in state 3 closes a completed run; EndGame moves the state to 4, so this happens
// once. Entering mode 2 saves the record and the world as they stand at that moment.
void GameFlow::OnModeChanged(Ref<EncounterManager>, int32_t mode)
{
    if (mode == 1 && SaveData::get_State() == 3)
        EndGame();
    else if (mode == 2 && !ended)
    {
        if (Exists(saveData))
            saveData->Save();
        SaveWorld();
    }
}

void GameFlow::SaveWorld()
{
    // A record without its progress curve has no progress to keep.
    if (Exists(saveData) && saveData->ProgressCurve && get_BestProgress() < saveData->get_LevelProgress())
        SetBestProgress(saveData->get_LevelProgress());
    if (Exists(exploredMap))
        exploredMap->Save();
    if (Exists(mission))
        mission->SaveState();
    SaveAll(firstWorldObjects);
    SaveAll(secondWorldObjects);
    // Containers are looked up in the whole scene, not taken from the containers field, so those
    // missing from that list are saved too.
    Ref<brenic::Array<Ref<StorageContainer>>> all = PE::Object::FindObjectsOfType<StorageContainer>();
    for (int32_t i = 0; i < all->GetLength(); ++i)
        (*all)[i]->Save();
}

// Saves the record and the world in mode 1 alone. In another mode just the preferences are written
// out, so what was saved on entering mode 2 stays the state to return to. After the end nothing is
// written here.
void GameFlow::Save()
{
    if (ended)
        return;
    if (Exists(manager) && manager->get_Mode() == 1)
    {
        if (Exists(saveData))
            saveData->Save();
        SaveWorld();
    }
    PE::PlayerPrefs::Save();
}

void GameFlow::OnApplicationPause(bool paused)
{
    // Leaving counts as a possible end, since a paused application on a mobile platform may be
    // closed without a quit call. Coming back needs no saving.
    if (paused)
        Save();
}

void GameFlow::OnApplicationQuit()
{
    Save();
}

// The order matters. DropItems and SaveWorld read the level progress from the record, so both come
// before ResetAfterDeath, and the belongings are moved before the world is saved.
void GameFlow::OnCharacterDied(Ref<SaveData> record, Ref<Character> character)
{
    // A completed run can no longer be lost, so a death during its closing transition is not
    // counted.
    if (SaveData::get_State() == 3)
        return;
    SetDeathCount(get_DeathCount() + 1);
    // Set early so that a pause, a quit or a mode change after the death cannot save over the
    // reset record; SaveWorld does not test the flag and still runs below.
    ended = true;
    DropItems(character);
    SaveWorld();
    record->ResetAfterDeath();
    if (Ref<PlayerUnit> controller = PlayController(record); Exists(controller))
        controller->ShowDefeat();
}

// The record names the play controller where the scene sets it; the game's scenes leave that to the
// encounter, whose leader is the player unit.
Ref<PlayerUnit> GameFlow::PlayController(Ref<SaveData> record)
{
    // A controller of another type casts to null and falls through to the encounter's leader, as
    // does a missing record.
    if (Ref<PlayerUnit> named = Exists(record) ? brenic::As<PlayerUnit>(Ref<System::Object>(record->controller)) : nullptr;
        Exists(named))
        return named;
    return Exists(manager) ? brenic::As<PlayerUnit>(Ref<System::Object>(manager->get_Leader())) : nullptr;
}

// On difficulty 0 everything carried goes to the recovery container. Otherwise important items go
// first, then equipped ones, then a random share of the rest; what remains in lost is not moved.
void GameFlow::DropItems(Ref<Character> character)
{
    // Without a container to keep them, the belongings are lost with the character.
    if (!Exists(recoveryContainer) || !Exists(character))
        return;
    // A copy is walked because keep removes items from the character, which could shift the list
    // being read.
    Ref<ItemList> carried = brenic::New<ItemList>();
    Ref<ItemList> held = character->GetItems();
    for (int32_t i = 0; i < held->get_Count(); ++i)
        carried->Add(held->get_Item(i));
    auto keep = [&](Ref<Item> item)
    {
        // Taken from the character before it enters the container, so the item is not held in both
        // places.
        character->RemoveItem(item);
        recoveryContainer->Add(item);
    };
    if (SaveData::get_Difficulty() == 0)
        for (int32_t i = 0; i < carried->get_Count(); ++i)
            keep(carried->get_Item(i));
    else
    {
        Ref<ItemList> lost = brenic::New<ItemList>();
        for (int32_t i = 0; i < carried->get_Count(); ++i)
        {
            Ref<Item> item = carried->get_Item(i);
            if (item->important)
                keep(item);
            else
                lost->Add(item);
        }
        if (Ref<PlayerCharacter> player = brenic::As<PlayerCharacter>(character); Exists(player))
        {
            Ref<ItemList> equipped = player->get_Equipped();
            for (int32_t i = 0; i < equipped->get_Count(); ++i)
                if (RemoveFrom(lost, equipped->get_Item(i)))
                    keep(equipped->get_Item(i));
        }
        // Without a progress curve the progress counts as 0, so the range is read at 1.
        const float progress =
            Exists(saveData) && saveData->ProgressCurve ? saveData->get_LevelProgress() : 0.0f;
        const float share = DeathLossRange ? DeathLossRange->Lerp(1.0f - progress) : 0.0f;
        // The share is of what is kept, not of what is lost: 7 items at a share of 0.4 give 2.8,
        // rounded to 3 kept.
        const int32_t kept = PE::Mathf::RoundToInt(static_cast<float>(lost->get_Count()) * share);
        for (int32_t n = 0; n < kept && lost->get_Count() > 0; ++n)
        {
            // The upper bound is exclusive for whole numbers, so the index is valid, and removing
            // each pick prevents drawing it again.
            const int32_t at = PE::Random::Range(0, lost->get_Count());
            keep(lost->get_Item(at));
            lost->RemoveAt(at);
        }
    }
    recoveryContainer->SetOpened(0);
}

// State 3 is set before the transition and the mode change, so whatever reacts to them already
// sees a completed run. The game itself ends later, when OnModeChanged receives mode 1.
void GameFlow::Complete()
{
    SaveData::set_State(3);
    if (Exists(mission))
        mission->PlayTransition(true, true);
    if (Exists(manager))
        manager->SetMode(0);
}

void GameFlow::EndGame()
{
    ended = true;
    SaveData::set_State(4);
    // From here a death no longer counts, since neither the death counter nor the belongings
    // should change after the end.
    if (Exists(saveData))
        saveData->remove_CharacterDied(CharacterHandler(Ref<GameFlow>(this), "OnCharacterDied"));
    if (Ref<PlayerUnit> player = PlayController(saveData); Exists(player))
        player->ShowEnd();
}

// The zone's object is activated before the zone is initialised. The answer is the goal unit's
// character, or null without a tutorial or a goal unit, so callers must check it.
Ref<NpcCharacter> GameFlow::OpenGoalZone()
{
    if (!Exists(tutorial))
        return nullptr;
    if (Ref<ActivityZone> zone = tutorial->goalZone; Exists(zone))
    {
        zone->get_gameObject()->SetActive(true);
        zone->Initialise();
    }
    return Exists(tutorial->goalUnit) ? tutorial->goalUnit->character : nullptr;
}

// Records the tutorial's first step and enters mode 1; the run state is left alone.
void GameFlow::FinishFirstPart()
{
    SaveData::set_TutorialValue(1);
    if (Exists(manager))
        manager->SetMode(1);
}

// Sets the attitude of the tutorial units' characters to -1; entries that are not NPC units, or
// have no character, are skipped.
void GameFlow::ClearZoneMarks()
{
    if (!Exists(tutorial) || !tutorial->units)
        return;
    for (int32_t i = 0; i < tutorial->units->get_Count(); ++i)
        if (Ref<NpcUnit> unit = brenic::As<NpcUnit>(Ref<System::Object>(tutorial->units->get_Item(i))); Exists(unit))
            if (Exists(unit->character))
                unit->character->attitude = -1;
}

// Closes the tutorial much as EndGame closes a run, but pauses the encounter and records tutorial
// value 4 instead of changing the run state. Since ended is set, a later pause or quit saves
// nothing.
void GameFlow::FinishTutorial()
{
    if (Exists(manager))
        manager->SetPaused(true);
    ended = true;
    SaveData::set_TutorialValue(4);
    if (Exists(saveData))
        saveData->remove_CharacterDied(CharacterHandler(Ref<GameFlow>(this), "OnCharacterDied"));
    if (Ref<PlayerUnit> player = PlayController(saveData); Exists(player))
        player->ShowEnd();
}

// The state changes before the mode, so handlers of the mode change already find a run in
// progress.
void GameFlow::Continue()
{
    ResumeRun();
    if (Exists(manager))
        manager->SetMode(1);
}

// Compares references, so it finds the spawned object itself and not the entry in the mission's
// list. Null for an item that was not placed, and before Start has made the lists.
Ref<ItemCache> GameFlow::CacheOf(Ref<Item> item)
{
    if (placedItems)
        for (int32_t i = 0; i < placedItems->get_Count(); ++i)
            if (placedItems->get_Item(i) == item)
                return placedCaches->get_Item(i);
    return nullptr;
}

// Marks the cache so that LoadPlacement leaves it empty next time; items that did not come from a
// cache are ignored.
void GameFlow::OnKeyItemTaken(Ref<Item> item)
{
    if (Ref<ItemCache> cache = CacheOf(item); cache)
        cache->MarkTaken();
}

void GameFlow::DropIntoRandomContainer(Ref<Item> item)
{
    // Among the containers still standing, so that an important item is never handed to a gone one.
    int32_t live = 0;
    for (int32_t i = 0; containers && i < containers->GetLength(); ++i)
        if (Exists((*containers)[i]))
            ++live;
    if (live == 0 || !Exists(item))
        return;
    Ref<StorageContainer> container = nullptr;
    // Counts down over live containers only. With A, a destroyed one, B and C, three are live; a
    // pick of 1 passes A, skips the gone entry without counting it and stops at B. The pick is
    // below live, so the loop ends inside the array.
    for (int32_t i = 0, pick = PE::Random::Range(0, live); !container; ++i)
        if (Exists((*containers)[i]) && pick-- == 0)
            container = (*containers)[i];
    container->Add(item);
    // A container that is already open has to announce the change, so that the new item shows.
    if (container->IsOpened())
        container->RaiseChanged();
}

// Draws without putting back: each spare is handed out once, and null follows when none are left.
Ref<PE::Object> GameFlow::TakeRandom()
{
    if (!spares || spares->get_Count() == 0)
        return nullptr;
    const int32_t at = PE::Random::Range(0, spares->get_Count());
    Ref<PE::Object> taken = spares->get_Item(at);
    spares->RemoveAt(at);
    return taken;
}

// False until the objective is ready. After that, destroyed members and those without a character
// count as beaten, and an objective with no members is cleared at once.
bool GameFlow::ObjectiveCleared()
{
    if (!Exists(objective) || !objective->ready)
        return false;
    if (objective->members)
        for (int32_t i = 0; i < objective->members->get_Count(); ++i)
        {
            Ref<NpcUnit> member = brenic::As<NpcUnit>(objective->members->get_Item(i));
            if (Exists(member) && Exists(member->character) && member->character->IsAlive())
                return false;
        }
    return true;
}

// Measures in all three dimensions. The earlier place wins a tie, and null means that no usable
// place exists.
Ref<PE::MonoBehaviour> GameFlow::NearestRespawnPlace(PE::Vector3 position)
{
    Ref<PE::MonoBehaviour> nearest = nullptr;
    float best = 0.0f;
    if (!respawnPlaces)
        return nearest;
    for (int32_t i = 0; i < respawnPlaces->get_Count(); ++i)
    {
        Ref<RespawnPlace> place = respawnPlaces->get_Item(i);
        if (!place || !Exists(place->behaviour))
            continue;
        const float distance =
            PE::Vector3::Distance(place->behaviour->get_transform()->get_position(), position);
        if (!nearest || distance < best)
        {
            nearest = place->behaviour;
            best = distance;
        }
    }
    return nearest;
}

// Entries whose first flag is set are passed over. Squared distances rank the same as real ones,
// so no root is needed.
Ref<PersistentFlags> GameFlow::FindNearestFreeEntry(PE::Vector3 point)
{
    Ref<PersistentFlags> nearest = nullptr;
    float best = 0.0f;
    if (!entries)
        return nullptr;
    for (int32_t i = 0; i < entries->get_Count(); ++i)
    {
        Ref<PersistentFlags> entry = entries->get_Item(i);
        if (!Exists(entry) || entry->FirstFlag())
            continue;
        const PE::Vector3 offset = PE::Vector3::op_Subtraction(entry->get_transform()->get_position(), point);
        const float squared = PE::Vector3::Dot(offset, offset);
        if (!nearest || squared < best)
        {
            nearest = entry;
            best = squared;
        }
    }
    return nearest;
}

int32_t GameFlow::ReadSlotValue()
{
    if (!slotKeyFormat)
        return 0;
    // The UTF-8 string is a temporary that lives until the end of this statement, so the pointer
    // stays valid while the key is formatted. A missing value reads as 0.
    return PE::PlayerPrefs::GetInt(SaveData::FormatKey(brenic::Strings::ToUtf8(slotKeyFormat).c_str()), 0);
}

// A single live entry is enough to keep the list as the scene or the placement made it.
void GameFlow::CollectCaches()
{
    if (usedCaches)
        for (int32_t i = 0; i < usedCaches->get_Count(); ++i)
            if (Exists(usedCaches->get_Item(i)))
                return;
    // Where key items are hidden, an empty list can mean that they have all been taken, so it must
    // not be refilled with every cache in the scene.
    if (HidesKeyItems())
        return;
    // A scene that hides no key items and names no used cache uses every cache it has.
    Ref<brenic::Array<Ref<ItemCache>>> found = PE::Object::FindObjectsOfType<ItemCache>();
    usedCaches = brenic::New<CacheList>();
    for (int32_t i = 0; i < found->GetLength(); ++i)
        usedCaches->Add((*found)[i]);
}

// Looks among the used caches for the nearest one not yet hinted at, measured on the ground plane
// so that height does not matter. Null once none is left.
Ref<ItemCache> GameFlow::NearestUnhintedCache(PE::Vector3 position)
{
    Ref<ItemCache> nearest = nullptr;
    float best = 0.0f;
    if (!usedCaches)
        return nearest;
    for (int32_t i = 0; i < usedCaches->get_Count(); ++i)
    {
        Ref<ItemCache> cache = usedCaches->get_Item(i);
        if (!Exists(cache) || ItemCache::IsHinted(cache))
            continue;
        const PE::Vector3 at = cache->get_Position();
        const float dx = at.x - position.x, dz = at.z - position.z;
        const float distance = dx * dx + dz * dz;
        if (!nearest || distance < best)
        {
            nearest = cache;
            best = distance;
        }
    }
    return nearest;
}

// Replaces both lists with what the scene holds now. SaveAll keeps to a list that is not empty, so
// objects added later are not saved through it until this runs again.
void GameFlow::CollectWorldObjects()
{
    firstWorldObjects = PE::Object::FindObjectsOfType<WorldObject>();
    secondWorldObjects = PE::Object::FindObjectsOfType<Stash>();
}

// Compares ids within each list but not across the two. The closing message is logged whether or
// not equal ids were found, so it marks the end of the check and not its success.
void GameFlow::CheckIds()
{
    LogEqualIds(firstWorldObjects);
    LogEqualIds(secondWorldObjects);
    PE::Debug::Log(Ref<System::Object>(brenic::Strings::FromUtf8(kIdsChecked)));
}
} // namespace Marrowtide

using Marrowtide::GameFlow;
using Marrowtide::RespawnPlace;
using Marrowtide::StartItemSet;

PLIMO_DESCRIBE(RespawnPlace, kMarrowtideImage, "", "RespawnPlace")
{
    d.Field("behaviour", &RespawnPlace::behaviour, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(StartItemSet, kMarrowtideImage, "", "StartItemSet")
{
    d.Field("items", &StartItemSet::items, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(GameFlow, kMarrowtideImage, "", "GameFlow")
{
    d.Field("saveData", &GameFlow::saveData, brenic::kFieldPublic)
        .Field("manager", &GameFlow::manager, brenic::kFieldPublic)
        .Field("startPosition", &GameFlow::startPosition)
        .Field("startRotation", &GameFlow::startRotation)
        .Field("ended", &GameFlow::ended)
        .Field("spares", &GameFlow::spares, brenic::kFieldPublic)
        .Field("entries", &GameFlow::entries, brenic::kFieldPublic)
        .Field("slotKeyFormat", &GameFlow::slotKeyFormat, brenic::kFieldPublic)
        .Field("usedCaches", &GameFlow::usedCaches, brenic::kFieldPublic)
        .Field("exploredMap", &GameFlow::exploredMap, brenic::kFieldPublic)
        .Field("mission", &GameFlow::mission, brenic::kFieldPublic)
        .Field("recoveryContainer", &GameFlow::recoveryContainer, brenic::kFieldPublic)
        .Field("DeathLossRange", &GameFlow::DeathLossRange, brenic::kFieldPublic)
        .Field("recoveryKit", &GameFlow::recoveryKit, brenic::kFieldPublic)
        .Field("introObject", &GameFlow::introObject, brenic::kFieldPublic)
        .Field("candidates", &GameFlow::candidates, brenic::kFieldPublic)
        .Field("preparation", &GameFlow::preparation)
        .Field("objective", &GameFlow::objective, brenic::kFieldPublic)
        .Field("startTransforms", &GameFlow::startTransforms, brenic::kFieldPublic)
        .Field("respawnPlaces", &GameFlow::respawnPlaces, brenic::kFieldPublic)
        .Field("startItemSets", &GameFlow::startItemSets, brenic::kFieldPublic)
        .Field("firstCache", &GameFlow::firstCache, brenic::kFieldPublic)
        .Field("firstWorldObjects", &GameFlow::firstWorldObjects, brenic::kFieldPublic)
        .Field("secondWorldObjects", &GameFlow::secondWorldObjects, brenic::kFieldPublic)
        .Field("containers", &GameFlow::containers, brenic::kFieldPublic)
        .Field("placedItems", &GameFlow::placedItems)
        .Field("placedCaches", &GameFlow::placedCaches)
        .Field("tutorial", &GameFlow::tutorial, brenic::kFieldPublic)
        .Field("placed", &GameFlow::placed)
        .Field("setting", &GameFlow::setting)
        .Field("Started", &GameFlow::Started)
        .Field("PlayerPlaced", &GameFlow::PlayerPlaced);
    d.StaticField("instance", &GameFlow::instance);
    d.Method("get_Instance", &GameFlow::get_Instance);
    d.Method("add_Started", &GameFlow::add_Started);
    d.Method("remove_Started", &GameFlow::remove_Started);
    d.Method("add_PlayerPlaced", &GameFlow::add_PlayerPlaced);
    d.Method("remove_PlayerPlaced", &GameFlow::remove_PlayerPlaced);
    d.Method("get_Placed", &GameFlow::get_Placed);
    d.Method("get_PlacementKey", &GameFlow::get_PlacementKey);
    d.Method("get_DeathCountKey", &GameFlow::get_DeathCountKey);
    d.Method("get_BestProgressKey", &GameFlow::get_BestProgressKey);
    d.Method("get_DeathCount", &GameFlow::get_DeathCount);
    d.Method("SetDeathCount", &GameFlow::SetDeathCount);
    d.Method("get_BestProgress", &GameFlow::get_BestProgress);
    d.Method("SetBestProgress", &GameFlow::SetBestProgress);
    d.Method("ResumeRun", &GameFlow::ResumeRun);
    d.Method("PlaceKeyItems", &GameFlow::PlaceKeyItems);
    d.Method("SavePlacement", &GameFlow::SavePlacement);
    d.Method("LoadPlacement", &GameFlow::LoadPlacement);
    // GiveStartItems, OnModeChanged and OnCharacterDied are looked up by these names when their
    // delegates are built, so renaming an entry means changing the matching string as well.
    d.Method("GiveStartItems", &GameFlow::GiveStartItems);
    d.Method("OnModeChanged", &GameFlow::OnModeChanged);
    d.Method("SaveWorld", &GameFlow::SaveWorld);
    d.Method("Save", &GameFlow::Save);
    d.Method("OnCharacterDied", &GameFlow::OnCharacterDied);
    d.Method("DropItems", &GameFlow::DropItems);
    d.Method("Complete", &GameFlow::Complete);
    d.Method("EndGame", &GameFlow::EndGame);
    d.Method("OpenGoalZone", &GameFlow::OpenGoalZone);
    d.Method("FinishFirstPart", &GameFlow::FinishFirstPart);
    d.Method("ClearZoneMarks", &GameFlow::ClearZoneMarks);
    d.Method("FinishTutorial", &GameFlow::FinishTutorial);
    d.Method("Continue", &GameFlow::Continue);
    d.Method("OnKeyItemTaken", &GameFlow::OnKeyItemTaken);
    d.Method("AddCandidate", &GameFlow::AddCandidate);
    d.Method("FirstCache", &GameFlow::FirstCache);
    d.Method("DropIntoRandomContainer", &GameFlow::DropIntoRandomContainer);
    d.Method("TakeRandom", &GameFlow::TakeRandom);
    d.Method("ObjectiveCleared", &GameFlow::ObjectiveCleared);
    d.Method("NearestRespawnPlace", &GameFlow::NearestRespawnPlace);
    d.Method("FindNearestFreeEntry", &GameFlow::FindNearestFreeEntry);
    d.Method("ReadSlotValue", &GameFlow::ReadSlotValue);
    d.Method("NearestUnhintedCache", &GameFlow::NearestUnhintedCache);
    d.Method("CacheOf", &GameFlow::CacheOf);
    d.Method("CollectWorldObjects", &GameFlow::CollectWorldObjects);
    d.Method("CheckIds", &GameFlow::CheckIds);
    d.Method("get_Setting", &GameFlow::get_Setting);
    d.Method("set_Setting", &GameFlow::set_Setting);
    d.Method("Start", &GameFlow::Start);
    d.Method("OnDestroy", &GameFlow::OnDestroy);
    d.Method("OnApplicationPause", &GameFlow::OnApplicationPause);
    d.Method("OnApplicationQuit", &GameFlow::OnApplicationQuit);
}
