#pragma once

#include "Game/Core/FloatRange.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Progress/Mission.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/PoolWarmer.h"
#include "Game/World/Stash.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The scene's flow of play: it starts the scene by the slot's run state (where the player starts, the
// key items hidden in caches, the recovery kit after a defeat), saves the whole world when the run is
// saved, and handles the player's defeat: deaths are counted, part of what the character carried goes
// into the recovery container, and the slot's progress is reset for the next life.

namespace Marrowtide
{
class Character;
class EncounterManager;
class ExploredMap;
class FloatRange;
class Item;
class ItemCache;
class Mission;
class NpcCharacter;
class Objective;
class PersistentFlags;
class PlayerUnit;
class PoolWarmer;
class SaveData;
class Stash;
class StorageContainer;
class TutorialSetup;
class WorldObject;

// A place the player may come back to life at, named by a behaviour standing there.
class RespawnPlace : public System::Object
{
    PLIMO_CLASS(RespawnPlace, System::Object)
public:
    brenic::Ref<PlimoEngine::MonoBehaviour> behaviour;
};

// The items a new character gets on one difficulty.
class StartItemSet : public System::Object
{
    PLIMO_CLASS(StartItemSet, System::Object)
public:
    brenic::Ref<System::Collections::Generic::List<brenic::Ref<Item>>> items;
};

class GameFlow : public GameBehaviour
{
    PLIMO_CLASS(GameFlow, GameBehaviour)
public:
    using FlowHandler = System::Action<brenic::Ref<GameFlow>>;
    using SpareList = System::Collections::Generic::List<brenic::Ref<PlimoEngine::Object>>;
    using EntryList = System::Collections::Generic::List<brenic::Ref<PersistentFlags>>;
    using CacheList = System::Collections::Generic::List<brenic::Ref<ItemCache>>;
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using WarmerList = System::Collections::Generic::List<brenic::Ref<PoolWarmer>>;
    using PlaceList = System::Collections::Generic::List<brenic::Ref<RespawnPlace>>;

    void Ctor();

    // The scene's flow, found once and cached; null when the scene has none.
    static brenic::Ref<GameFlow> get_Instance();

    void add_Started(brenic::Ref<FlowHandler> handler);
    void remove_Started(brenic::Ref<FlowHandler> handler);
    void add_PlayerPlaced(brenic::Ref<FlowHandler> handler);
    void remove_PlayerPlaced(brenic::Ref<FlowHandler> handler);
    void GetPlayerPlacement(PlimoEngine::Vector3& position, PlimoEngine::Quaternion& rotation);
    // Whether the placement was announced, for whoever subscribes after it.
    bool get_Placed() { return placed; }

    static brenic::Ref<System::String> get_PlacementKey();
    static brenic::Ref<System::String> get_DeathCountKey();
    static brenic::Ref<System::String> get_BestProgressKey();
    static int32_t get_DeathCount();
    static void SetDeathCount(int32_t count);
    static float get_BestProgress();
    static void SetBestProgress(float progress);
    static void ResumeRun();

    // A cache of the level built at start joins the candidates after the scene's own.
    void AddCandidate(brenic::Ref<ItemCache> cache);
    // The cache of the first key item: the scene's, or else the candidate nearest the new run's start on
    // its tile of the maze (the nearest of all when none stands there), so that a level built at start
    // hides one in the room the run begins in. Null without candidates.
    brenic::Ref<ItemCache> FirstCache();
    // The first key item goes to the first cache, each further one to a random other candidate; the
    // candidates left over are emptied. The draws are the run's own (by its save index and its
    // candidates' places), not the world's stream.
    void PlaceKeyItems();
    void SavePlacement();
    // False, changing nothing, when no placement was saved or one of its indices names no candidate.
    bool LoadPlacement();
    void GiveStartItems(brenic::Ref<SaveData> record, brenic::Ref<Character> character);
    void OnModeChanged(brenic::Ref<EncounterManager> sender, int32_t mode);
    void SaveWorld();
    // Nothing once ended. In exploration the save record and the world are written; in every case the
    // preferences are then flushed to storage.
    void Save();
    // The engine's application messages: pausing (not resuming) and quitting save as Save does.
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    void OnCharacterDied(brenic::Ref<SaveData> record, brenic::Ref<Character> character);
    void DropItems(brenic::Ref<Character> character);
    void Complete();
    void EndGame();
    // Back into a run in progress, in exploration.
    void Continue();
    void OnKeyItemTaken(brenic::Ref<Item> item);
    // A random container receives it; an open one shows it at once.
    virtual void DropIntoRandomContainer(brenic::Ref<Item> item);
    // A random spare, taken off the list so that no two takers share one; null once none is left.
    brenic::Ref<PlimoEngine::Object> TakeRandom();
    bool ObjectiveCleared();
    // The live place nearest the position; the first of equally near ones; null when none is left.
    brenic::Ref<PlimoEngine::MonoBehaviour> NearestRespawnPlace(PlimoEngine::Vector3 position);
    // The entry nearest the point whose taken flag (its first flag) is clear; the first of equally near
    // ones; null when every entry is taken.
    brenic::Ref<PersistentFlags> FindNearestFreeEntry(PlimoEngine::Vector3 point);
    // The scene's saved value of the current save slot under slotKeyFormat; 0 when absent or unnamed.
    int32_t ReadSlotValue();
    // The live used cache nearest to the position (horizontally) that no hint pointed at yet; null when
    // every one was hinted. The first of equal distances wins.
    brenic::Ref<ItemCache> NearestUnhintedCache(PlimoEngine::Vector3 position);
    // The cache holding the key item, or null.
    brenic::Ref<ItemCache> CacheOf(brenic::Ref<Item> item);
    // Scene-editor operations: every world object of the scene in the two arrays, and a log line for each
    // pair of equal ids within one of them.
    void CollectWorldObjects();
    void CheckIds();
    // The tutorial's own steps, on its set-up. The goal zone shows and sorts its spots; the goal unit's character, or null.
    brenic::Ref<NpcCharacter> OpenGoalZone();
    void FinishFirstPart();
    // Every living person of the unit list turns hostile.
    void ClearZoneMarks();
    // Nothing is saved from here on; the player unit leaves the scene shortly.
    void FinishTutorial();
    int32_t get_Setting() { return setting; }
    void set_Setting(int32_t value) { setting = value; }

    brenic::Ref<SaveData> saveData;
    brenic::Ref<EncounterManager> manager;
    PlimoEngine::Vector3 startPosition;
    PlimoEngine::Quaternion startRotation;
    bool ended;
    brenic::Ref<SpareList> spares;
    brenic::Ref<EntryList> entries;
    // Filled with the save slot's index.
    brenic::Ref<System::String> slotKeyFormat;
    // The caches this run uses; at start, every cache of the scene when it names none and hides nothing.
    brenic::Ref<CacheList> usedCaches;
    brenic::Ref<ExploredMap> exploredMap;
    brenic::Ref<Mission> mission;
    brenic::Ref<StorageContainer> recoveryContainer;
    brenic::Ref<FloatRange> DeathLossRange;
    brenic::Ref<ItemList> recoveryKit;
    brenic::Ref<PlimoEngine::GameObject> introObject;
    // In a fixed order: a saved placement names caches by their index here.
    brenic::Ref<CacheList> candidates;
    brenic::Ref<WarmerList> preparation;
    brenic::Ref<Objective> objective;
    // New run, continue, respawn, completion.
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Transform>>> startTransforms;
    brenic::Ref<PlaceList> respawnPlaces;
    // Indexed by difficulty.
    brenic::Ref<brenic::Array<brenic::Ref<StartItemSet>>> startItemSets;
    // One of the candidates: it always receives the first key item. Null leaves it to FirstCache.
    brenic::Ref<ItemCache> firstCache;
    brenic::Ref<brenic::Array<brenic::Ref<WorldObject>>> firstWorldObjects;
    brenic::Ref<brenic::Array<brenic::Ref<Stash>>> secondWorldObjects;
    brenic::Ref<brenic::Array<brenic::Ref<StorageContainer>>> containers;
    // The key items placed, in the order of placement, and the cache of each.
    brenic::Ref<ItemList> placedItems;
    brenic::Ref<CacheList> placedCaches;
    // Null outside the tutorial's scene.
    brenic::Ref<TutorialSetup> tutorial;

private:
    bool placed;
    int32_t setting;

    static void Cctor() {}
    void Start();
    // The cached flow and the mode switch's subscription go, so that nothing keeps the scene's objects.
    void OnDestroy();
    void StartByState();
    void CollectCaches();
    bool HidesKeyItems();
    void Place(brenic::Ref<Item> item, brenic::Ref<ItemCache> cache);
    void PoseFrom(int32_t index);
    brenic::Ref<PlayerUnit> PlayController(brenic::Ref<SaveData> record);

    brenic::Ref<FlowHandler> Started;
    brenic::Ref<FlowHandler> PlayerPlaced;
    static brenic::Ref<GameFlow> instance;

    friend struct brenic::Describe<GameFlow>;
};
} // namespace Marrowtide

// Every type the flow holds is complete wherever a flow is made; the containers include items, which
// include the flow, so they come after it.
#include "Game/Items/StorageContainer.h"
#include "Game/Tutorial/TutorialSetup.h"
