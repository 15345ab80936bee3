/*
 * Finds the engine objects that nothing live refers to and deletes them in one blocking run.
 * FindLiveObjects snapshots the instance map, drops objects the run must not judge and marks the
 * first roots; CreateObjectMapping then indexes the unmarked rest by instance ID. MarkObjects adds
 * roots from managers, asset bundles, listeners and scripting, and scans outward until no new
 * object is reached. DeleteObjects removes whatever is still unmarked. The stages share one
 * GarbageCollectorObjectMapping and must run in this order, because stacks and map refer to
 * objects by their position in its array.
 */
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Async/BatchDeleteObjects.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace
{
// The first four values split an entry's flags word: the low 29 bits hold the runtime type index
// and the top three are state bits. A persistent object of type 70 starts as 0x40000046. The last
// two values are not part of that word.
enum : uint32_t
{
    kTypeIndexBits = (1u << 29) - 1,
    kMarkedBit = 1u << 29,
    kPersistentBit = 1u << 30,
    kNeverUnloadBit = 1u << 31,
    kHideFlagDontUnload = 32,
    kNoScanBits = 1024,
};

// One bit per runtime type index: type 70 is bit 6 of word 2, since 70 / 32 = 2 and 70 % 32 = 6.
uint32_t s_NoScanWords[kNoScanBits / 32];
GarbageCollectorScriptingHooks s_ScriptingHooks;

struct ScanOverride
{
    const TypeRecord* type;
    CollectorScanFunction scan;
};
// The list is a function-local static, so it is constructed on first use and a class can register
// its scan function during static initialization, whatever the order.
dynamic_array<ScanOverride>& GetScanOverrides()
{
    static dynamic_array<ScanOverride> overrides(kMemGarbageCollector);
    return overrides;
}

// Null when there is no registry, the name is unknown or the type is not registered. IsExactly
// accepts that null and answers false, so callers can pass the result straight on.
const TypeRecord* FindClass(const char* name)
{
    TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* type = registry != nullptr ? registry->FindTypeByName(name) : nullptr;
    return type != nullptr && type->IsRegistered() ? type : nullptr;
}

// Compares the type record itself, so an object of a derived class does not match.
bool IsExactly(const Object& object, const TypeRecord* type)
{
    return type != nullptr && object.GetTypeRecord() == type;
}

uint64_t NowNanoseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

double Milliseconds(uint64_t start, uint64_t end)
{
    return static_cast<double>(end - start) * 1e-9 * 1000.0;
}
} // namespace

struct GarbageCollectorEntry
{
    Object* object;
    uint32_t flags;
};

typedef dense_hash_map<int32_t, int32_t, IntegerHashFunctor, std::equal_to<int32_t>,
                       stl_allocator<std::pair<const int32_t, int32_t>, kMemGarbageCollector, 16>>
    CollectorObjectMap;

// The collector state of one run; the marker scans through it.
struct GarbageCollectorObjectMapping : public GenerateIDFunctor
{
    // Positions in this array identify objects in both stacks and in objectMap, so nothing may be
    // moved or removed once FindLiveObjects has finished with it.
    dynamic_array<GarbageCollectorEntry> objects = dynamic_array<GarbageCollectorEntry>(kMemDynamicArray);
    // Instance ID to position in objects, holding just the entries that were unmarked when the map
    // was built.
    CollectorObjectMap objectMap{-1, -2};
    dynamic_array<int32_t> rootStack = dynamic_array<int32_t>(kMemDynamicArray);
    dynamic_array<int32_t> scanStack = dynamic_array<int32_t>(kMemDynamicArray);
    std::atomic<int32_t> rootCursor{0};
    bool includeScripting = false;
    // Chooses the stack MarkEntry pushes to. It must be false before scanning starts, because
    // ScanAll takes the size of rootStack once and would miss a root pushed later.
    bool inRootPhase = true;
    // The scripting runtime's own state, handed back to its hooks unchanged; null outside the span
    // between beginLiveness and endLiveness.
    void* livenessState = nullptr;

    // The mark is set before the index is pushed, so an object enters a stack at most once and
    // reference cycles end. An object of a no-scan type stays alive but is not pushed, so nothing
    // is kept alive through it.
    void MarkEntry(int32_t index)
    {
        GarbageCollectorEntry& entry = objects[index];
        entry.flags |= kMarkedBit;
        if (IsNoScanType(entry.flags & kTypeIndexBits))
            return;
        (inRootPhase ? rootStack : scanStack).push_back(index);
    }

    void Mark(int32_t instanceID)
    {
        if (instanceID == 0)
            return;
        // An ID missing from the map belongs to an object that was excluded, was already marked as
        // a root, or is not loaded; in each case there is nothing to mark.
        const auto found = objectMap.find(instanceID);
        if (found == objectMap.end() || (objects[found->second].flags & kMarkedBit) != 0)
            return;
        MarkEntry(found->second);
    }

    // Lets the reference-remap transfer serve as a reference visitor: each ID it asks to remap is
    // marked and handed back unchanged, so the scanned object keeps its references.
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        Mark(oldInstanceID);
        return oldInstanceID;
    }

    void ScanObject(int32_t index);
    void ScanAll();
    void DrainScanStack();
};

// Marks what one object refers to, using the first route that fits: a registered scan function,
// the direct routes for game objects, transforms and script components, then the general transfer.
// Registered functions come first, so one registered for a type handled below replaces that route
// entirely.
void GarbageCollectorObjectMapping::ScanObject(int32_t index)
{
    Object& object = *objects[index].object;
    const bool persistent = (objects[index].flags & kPersistentBit) != 0;
    const TypeRecord* type = object.GetTypeRecord();

    for (const ScanOverride& entry : GetScanOverrides())
    {
        if (entry.type == type)
        {
            entry.scan(object, persistent, this);
            return;
        }
    }
    if (IsExactly(object, GameObject::GetClassTypeRecord()))
    {
        // Only persistent game objects reach here: runtime ones are never candidates.
        GameObject& gameObject = static_cast<GameObject&>(object);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            Mark(gameObject.GetComponentAtIndex(i).GetInstanceID());
        return;
    }
    if (IsExactly(object, Transform::GetClassTypeRecord()))
    {
        // Links run to the game object, the children and the parent, so one live transform keeps
        // its whole persistent hierarchy alive, and each game object reached this way adds its
        // components.
        Transform& transform = static_cast<Transform&>(object);
        if (persistent)
            Mark(transform.VisitGameObjectReference());
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            Mark(transform.GetChild(i).GetInstanceID());
        if (transform.GetParent() != nullptr)
            Mark(transform.GetParent()->GetInstanceID());
        return;
    }
    // Without includeScripting, or without the hook, a script component falls through to the
    // general transfer and its managed object is not followed.
    if (includeScripting && s_ScriptingHooks.scanScriptComponent != nullptr &&
        IsExactly(object, FindClass("MonoBehaviour")))
    {
        // The game object of a runtime component was dropped from the candidates, so just a
        // persistent component has one to mark.
        if (persistent)
            Mark(static_cast<Component&>(object).VisitGameObjectReference());
        // livenessState is null here when no liveness calculation was started, and also during the
        // last drain in MarkObjects, which runs after endLiveness.
        s_ScriptingHooks.scanScriptComponent(object, persistent, livenessState, this);
        return;
    }
    ReferenceRemapTransfer transfer(kNoTransferFlags, this, false);
    object.VirtualRedirectTransfer(transfer);
}

void GarbageCollectorObjectMapping::ScanAll()
{
    // Several markers could share the root stack through the cursor; this system runs one.
    inRootPhase = false;
    rootCursor.store(static_cast<int32_t>(rootStack.size()), std::memory_order_relaxed);
    for (;;)
    {
        // fetch_sub returns the value before the subtraction, so with three roots next runs 2, 1,
        // 0 and then -1, which ends the loop. Everything reachable from one root is scanned before
        // the next root is taken.
        const int32_t next = rootCursor.fetch_sub(1, std::memory_order_relaxed) - 1;
        if (next >= 0)
            ScanObject(rootStack[next]);
        DrainScanStack();
        if (next < 0)
            return;
    }
}

// Works depth first from an explicit stack instead of by recursion, so a long chain of references
// cannot exhaust the call stack.
void GarbageCollectorObjectMapping::DrainScanStack()
{
    while (!scanStack.empty())
    {
        // The index is copied and popped before the scan, because ScanObject pushes onto this same
        // stack.
        const int32_t index = scanStack.back();
        scanStack.pop_back();
        ScanObject(index);
    }
}

void GarbageCollector::MarkInstanceID(int32_t instanceID, GarbageCollectorObjectMapping* collector)
{
    collector->Mark(instanceID);
}

// A second registration for the same type replaces the first, so a type has at most one scan
// function.
void RegisterCollectorScanFunction(const TypeRecord* type, CollectorScanFunction scan)
{
    for (ScanOverride& entry : GetScanOverrides())
    {
        if (entry.type == type)
        {
            entry.scan = scan;
            return;
        }
    }
    GetScanOverrides().push_back({type, scan});
}

void SetGarbageCollectorScriptingHooks(const GarbageCollectorScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

void BuildNoScanTypeSet()
{
    // Clearing first lets the set be rebuilt. With no registry it stays empty, and objects of
    // every type are then scanned.
    std::memset(s_NoScanWords, 0, sizeof(s_NoScanWords));
    TypeRegistry* registry = GetTypeRegistryIfExists();
    if (registry == nullptr)
        return;
    for (uint32_t index = 0; index < registry->GetRuntimeTypeCount() && index < kNoScanBits; ++index)
    {
        const TypeRecord* type = registry->GetRuntimeType(index);
        if (type == nullptr || type->attributes == nullptr)
            continue;
        for (uint64_t a = 0; a < type->attributeCount; ++a)
        {
            const TypeAttribute& attribute = type->attributes[a];
            if (attribute.type != nullptr && attribute.data != nullptr &&
                attribute.type->className != nullptr &&
                std::strcmp(attribute.type->className, PLIMO_NO_REFERENCE_SCAN_ATTRIBUTE) == 0)
                s_NoScanWords[type->runtimeTypeIndex / 32] |= 1u << (type->runtimeTypeIndex % 32);
        }
    }
}

// Indices of 1024 and above have no bit and count as scannable, which costs time but loses no
// reference.
bool IsNoScanType(uint32_t runtimeTypeIndex)
{
    return runtimeTypeIndex < kNoScanBits &&
           (s_NoScanWords[runtimeTypeIndex / 32] & (1u << (runtimeTypeIndex % 32))) != 0;
}

namespace
{
size_t LoadedObjectCount()
{
    Object::LockInstanceIDMap();
    const size_t count = GetInstanceIDMap() != nullptr ? GetInstanceIDMap()->size() : 0;
    Object::UnlockInstanceIDMap();
    return count;
}

// Works in two passes: the map is copied under its lock, then each entry is classified without it.
// The entries hold plain object pointers, so no collected object may be destroyed before
// DeleteObjects has read its ID.
void FindLiveObjects(GarbageCollectorObjectMapping& collector)
{
    const TypeRecord* assetBundle = FindClass("AssetBundle");
    const TypeRecord* monoBehaviour = FindClass("MonoBehaviour");
    const TypeRecord* gameObject = GameObject::GetClassTypeRecord();
    const TypeRecord* transform = Transform::GetClassTypeRecord();
    const TypeRecord* component = Component::GetClassTypeRecord();

    Object::LockInstanceIDMap();
    InstanceIDMap* map = GetInstanceIDMap();
    if (map != nullptr)
    {
        collector.objects.reserve(map->size());
        for (const auto& item : *map)
        {
            Object* object = item.second;
            if (object == nullptr)
                continue;
            uint32_t flags = object->GetRuntimeTypeIndex() & kTypeIndexBits;
            if (object->IsPersistent())
                flags |= kPersistentBit;
            if ((object->GetHideFlags() & kHideFlagDontUnload) != 0)
                flags |= kNeverUnloadBit;
            collector.objects.push_back({object, flags});
        }
    }
    Object::UnlockInstanceIDMap();

    dynamic_array<GarbageCollectorEntry>& objects = collector.objects;
    size_t i = 0;
    while (i < objects.size())
    {
        Object& object = *objects[i].object;
        const bool persistent = (objects[i].flags & kPersistentBit) != 0;
        bool excluded = false;
        bool root = false;
        // The order of these tests matters: transforms and script components must be recognized
        // before the general component case, which would make them roots whenever they are not
        // persistent. Excluded objects are neither scanned nor deleted by this run. An entry that
        // ends up neither excluded nor root is a candidate, to be deleted unless something marks
        // it.
        if (assetBundle != nullptr && object.IsDerivedFrom(assetBundle))
            excluded = true;
        else if (IsExactly(object, gameObject) || object.IsDerivedFrom(transform))
            excluded = !persistent;
        else if (monoBehaviour != nullptr && object.IsDerivedFrom(monoBehaviour))
            root = !persistent && static_cast<Component&>(object).IsAttached();
        else if (object.IsDerivedFrom(component))
            root = !persistent;

        if (excluded)
        {
            // The last entry fills the gap and i stays put so that it is classified next: with A,
            // B, C and A excluded, C moves to position 0 and is looked at there. Positions below i
            // no longer change, so the indices already pushed by MarkEntry stay valid.
            objects[i] = objects.back();
            objects.pop_back();
            continue;
        }
        if (root || (objects[i].flags & kNeverUnloadBit) != 0)
            collector.MarkEntry(static_cast<int32_t>(i));
        ++i;
    }
}

void CreateObjectMapping(GarbageCollectorObjectMapping& collector)
{
    // Sized to twice the entry count up front, so that the inserts need not grow the table step by
    // step.
    collector.objectMap.resize(collector.objects.size() * 2);
    for (size_t i = 0; i < collector.objects.size(); ++i)
    {
        if ((collector.objects[i].flags & kMarkedBit) == 0)
            collector.objectMap.insert(
                std::make_pair(collector.objects[i].object->GetInstanceID(), static_cast<int32_t>(i)));
    }
}

// Gathers the remaining roots, then scans. Managers, bundle objects, listeners and script statics
// must all report before ScanAll, which fixes the number of roots.
void MarkObjects(GarbageCollectorObjectMapping& collector)
{
    collector.inRootPhase = true;
    for (int i = 0; i < kGlobalManagerCount; ++i)
    {
        Object* manager = GetGameManager(i);
        if (manager != nullptr)
            collector.Mark(manager->GetInstanceID());
    }
    dynamic_array<int32_t> bundleObjects(kMemTempAlloc);
    CollectKeptObjects(GetAssetBundleManager(), bundleObjects);
    for (int32_t id : bundleObjects)
        collector.Mark(id);
    const bool scripting = collector.includeScripting && s_ScriptingHooks.beginLiveness != nullptr;
    if (scripting)
        collector.livenessState =
            s_ScriptingHooks.beginLiveness(static_cast<int>(collector.objects.size()), &collector);
    EngineCallbackHub::Get().collectingUnusedAssets.Invoke(&collector);
    if (scripting && s_ScriptingHooks.walkStatics != nullptr)
        s_ScriptingHooks.walkStatics(collector.livenessState);
    collector.ScanAll();
    if (scripting && s_ScriptingHooks.endLiveness != nullptr)
        s_ScriptingHooks.endLiveness(collector.livenessState);
    collector.livenessState = nullptr;
    // The walk reports its last live wrappers as it ends: what those objects reference (a material a
    // script holds, and its textures) is scanned too, or it would be unloaded under them.
    collector.DrainScanStack();
}

// Gathers IDs instead of pointers, because a pre-unload step can destroy other objects in the
// list. Those steps run for the whole list before the batch deletion starts.
void DeleteObjects(GarbageCollectorObjectMapping& collector)
{
    dynamic_array<int32_t> unused(kMemDynamicArray);
    for (const GarbageCollectorEntry& entry : collector.objects)
    {
        if ((entry.flags & kMarkedBit) == 0)
            unused.push_back(entry.object->GetInstanceID());
    }
    WillUnloadScriptComponents(unused.data(), unused.size());
    BatchDeleteObjectsByInstanceID(unused.data(), static_cast<int>(unused.size()));
}
} // namespace

void WillUnloadScriptComponents(const int32_t* instanceIDs, size_t count)
{
    if (s_ScriptingHooks.willUnloadScriptComponent == nullptr)
        return;
    const TypeRecord* monoBehaviour = FindClass("MonoBehaviour");
    dynamic_array<int32_t> behaviours(kMemTempAlloc);
    // Script components are picked out in a first pass, before any hook runs, and the second pass
    // looks each ID up again instead of keeping a pointer.
    for (size_t i = 0; i < count; ++i)
    {
        const Object* object = Object::FindInstanceIDInMap(instanceIDs[i]);
        if (object != nullptr && IsExactly(*object, monoBehaviour))
            behaviours.push_back(instanceIDs[i]);
    }
    for (int32_t id : behaviours)
    {
        // A script's pre-unload step may have destroyed another behaviour.
        if (Object* behaviour = Object::FindInstanceIDInMap(id))
            s_ScriptingHooks.willUnloadScriptComponent(*behaviour);
    }
}

// Runs the stages in order and logs the time each took.
void UnloadUnusedAssetsImmediate(bool includeScripting)
{
    const uint64_t start = NowNanoseconds();
    const size_t loadedAtStart = LoadedObjectCount();

    GarbageCollectorObjectMapping collector;
    collector.includeScripting = includeScripting;

    FindLiveObjects(collector);
    const uint64_t found = NowNanoseconds();
    CreateObjectMapping(collector);
    const uint64_t mapped = NowNanoseconds();
    MarkObjects(collector);
    const uint64_t marked = NowNanoseconds();

    // Checked before deletion, while the count should still equal the one at the start. An object
    // that appeared during marking has no entry in the collector. A difference is logged and the
    // run goes on.
    if (LoadedObjectCount() != loadedAtStart)
        LogReport(
            kLogModeError, 0,
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
            "crashes.");

    DeleteObjects(collector);
    const uint64_t deleted = NowNanoseconds();

    const size_t loadedNow = LoadedObjectCount();
    // The first number is the net change in loaded objects, not the length of the deletion list:
    // 1200 before and 900 after prints 300.
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(loadedAtStart) - static_cast<int>(loadedNow), static_cast<int>(loadedNow));
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  Milliseconds(start, deleted), Milliseconds(start, found), Milliseconds(found, mapped),
                  Milliseconds(mapped, marked), Milliseconds(marked, deleted));
}
