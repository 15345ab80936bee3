#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// The scene's flow of play: where the player starts (the saved pose of the slot, else the flow's own),
// announced once at start; saving the slot and the scene's containers; a home for discarded important
// items.

namespace Marrowtide
{
class EncounterManager;
class Item;
class PersistentFlags;
class ItemCache;
class SaveData;

class GameFlow : public GameBehaviour
{
    PLIMO_CLASS(GameFlow, GameBehaviour)
public:
    using FlowHandler = System::Action<brenic::Ref<GameFlow>>;
    using SpareList = System::Collections::Generic::List<brenic::Ref<PlimoEngine::Object>>;
    using EntryList = System::Collections::Generic::List<brenic::Ref<PersistentFlags>>;
    using CacheList = System::Collections::Generic::List<brenic::Ref<ItemCache>>;

    // The scene's flow, found once and cached; null when the scene has none.
    static brenic::Ref<GameFlow> get_Instance();
    // The best progress of the current save slot; 0 before any was kept.
    static float get_BestProgress();
    static void SetBestProgress(float value);
    virtual void DropIntoRandomContainer(brenic::Ref<Item>) {}

    void add_PlayerPlaced(brenic::Ref<FlowHandler> handler);
    void remove_PlayerPlaced(brenic::Ref<FlowHandler> handler);
    void GetPlayerPlacement(PlimoEngine::Vector3& position, PlimoEngine::Quaternion& rotation);
    // Whether the placement was announced, for whoever subscribes after it.
    bool get_Placed() { return placed; }
    // Nothing once ended. In exploration the save record and every container of the scene are written;
    // in every case the preferences are then flushed to storage.
    void Save();
    // A random spare, taken off the list so that no two takers share one; null once none is left.
    brenic::Ref<PlimoEngine::Object> TakeRandom();
    // The entry nearest the point whose taken flag (its first flag) is clear; the first of equally near
    // ones; null when every entry is taken.
    brenic::Ref<PersistentFlags> FindNearestFreeEntry(PlimoEngine::Vector3 point);
    // The scene's saved value of the current save slot under slotKeyFormat; 0 when absent or unnamed.
    int32_t ReadSlotValue();
    // The live used cache nearest to the position (horizontally) that no hint pointed at yet; null when
    // every one was hinted. The first of equal distances wins.
    brenic::Ref<ItemCache> NearestUnhintedCache(PlimoEngine::Vector3 position);

    brenic::Ref<SaveData> saveData;
    brenic::Ref<EncounterManager> manager;
    PlimoEngine::Vector3 startPosition;
    PlimoEngine::Quaternion startRotation;
    bool ended;
    brenic::Ref<SpareList> spares;
    brenic::Ref<EntryList> entries;
    // Filled with the save slot's index.
    brenic::Ref<System::String> slotKeyFormat;
    // The caches this run uses; at start, every cache of the scene when it names none.
    brenic::Ref<CacheList> usedCaches;

private:
    bool placed;

public:
private:
    static void Cctor() {}
    void Start();
    void CollectCaches();

    brenic::Ref<FlowHandler> PlayerPlaced;
    static brenic::Ref<GameFlow> instance;

    friend struct brenic::Describe<GameFlow>;
};
} // namespace Marrowtide
