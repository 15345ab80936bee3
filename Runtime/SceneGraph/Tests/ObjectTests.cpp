/*
 * Checks the life of an object: how it gets an instance ID and enters the ID map, how lookups find
 * it there or ask the persistent manager, and what happens in which order on destruction. The
 * event tests register a shared callback with separate recorders and change the callback list
 * while it is being walked. The ID map, the installed manager, the scripting hooks and the
 * disallowed-calls mask are global, so each test destroys its objects and puts changed settings
 * back.
 */
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
// Counts the persistent manager's calls; restores "no manager" afterwards.
// Installed for its lifetime: counts loads and forgets; only ID 777 is available on disk.
struct PersistenceProbe final : ObjectPersistence
{
    int loads = 0;
    int forgets = 0;
    int32_t lastForgotten = 0;
    // Returned for whatever ID is asked, so the object need not carry the requested ID.
    Object* loadResult = nullptr;

    PersistenceProbe() { SetObjectPersistence(this); }
    ~PersistenceProbe() { SetObjectPersistence(nullptr); }

    void ForgetObject(int32_t id, ReleaseMode) override
    {
        ++forgets;
        lastForgotten = id;
    }
    Object* LoadPersistentObject(int32_t) override
    {
        ++loads;
        return loadResult;
    }
    Object* LoadObjectThreadSafe(int32_t) override
    {
        ++loads;
        return loadResult;
    }
    // Not counted in loads, so the load counts cover only the two load calls above.
    Object* ProduceReferencedObject(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t id) override { return id == 777; }
};

TEST(InstanceIDs, RunTimeObjectsGetNegativeEvenIDsFromMinusTwelveDown)
{
    // Read from a recorded start state, because the live counter has moved on once other tests
    // have made objects.
    EXPECT_EQ(GetObjectModelStartState().firstRuntimeInstanceID, -12);
    EXPECT_EQ(GetObjectModelStartState().secondRuntimeInstanceID, -14);

    ProbeObject* a = NewObject<ProbeObject>();
    const int32_t value = AllocateInstanceIDValue();
    ProbeObject* b = NewObject<ProbeObject>();
    // A bare allocation uses up an ID just as an object does. If a gets -12, the value is -14 and
    // b gets -16.
    EXPECT_EQ(value, a->GetInstanceID() - 2);
    EXPECT_EQ(b->GetInstanceID(), a->GetInstanceID() - 4);
    for (int32_t id : {a->GetInstanceID(), value, b->GetInstanceID()})
    {
        EXPECT_LT(id, -10);
        // The remainder of a negative odd number is -1 in C++, so comparing with 0 is the check
        // that works for both signs.
        EXPECT_EQ(id % 2, 0);
    }
    Object::DestroyAndFree(a);
    Object::DestroyAndFree(b);
}

TEST(InstanceIDs, MapStartsWithItsFullBucketCountAndMarkersAreNoIDs)
{
    EXPECT_EQ(GetObjectModelStartState().initialBucketCount,
              static_cast<size_t>(kInstanceIDMapInitialBuckets));
    // The map reserves these two keys for itself. As -2 is even, evenness alone would not keep IDs
    // clear of it; starting at -12 and counting down does.
    EXPECT_EQ(GetInstanceIDMap()->empty_key(), -1);
    EXPECT_EQ(GetInstanceIDMap()->deleted_key(), -2);
}

TEST(InstanceIDs, ObjectLayoutPutsTheIDAtByteEightAndPacksTheFlagsWord)
{
    // A label other than the usual kMemBaseObject is used, so a label lost in the packed word
    // would show.
    ProbeObject* object = static_cast<ProbeObject*>(
        Object::CreateObjectOfType(ProbeObject::GetClassTypeRecord(), 0, kMemRenderer));
    const char* base = reinterpret_cast<const char*>(object);
    int32_t idAtEight;
    std::memcpy(&idAtEight, base + 8, sizeof(idAtEight));
    EXPECT_EQ(idAtEight, object->GetInstanceID());

    EXPECT_EQ(object->GetMemoryLabel(), kMemRenderer);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), ProbeObject::GetClassTypeRecord()->runtimeTypeIndex);
    // Only seven bits are kept: 0xFF comes back as 0x7F. The label is read again further down to
    // show that its neighbours in the word did not change.
    object->SetHideFlags(0xFF);
    EXPECT_EQ(object->GetHideFlags(), 0x7Fu);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemRenderer);
    // Cleared again because destroying a persistent object involves the persistent manager.
    object->SetIsPersistent(false);
    Object::DestroyAndFree(object);

    // Before registration the type index is all ones.
    void* storage = AllocateWithLabel(sizeof(ProbeObject), 16, kMemBaseObject);
    // Constructed straight into raw storage, which skips ID assignment and map entry. The label
    // given to the constructor matches the one used for the allocation.
    ProbeObject* bare = new (storage) ProbeObject(kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(bare->GetRuntimeTypeIndex(), 2047u);
    EXPECT_EQ(bare->GetInstanceID(), 0);
    // With ID 0 the object was never in the map, so it goes directly to the freeing step.
    Object::FreeAfterPreDestroy(bare);
}

TEST(InstanceIDs, CreateObjectOfTypeByMode)
{
    EXPECT_EQ(Object::CreateObjectOfType(nullptr, 0, kMemBaseObject), nullptr);
    // Abstract classes have no factory.
    EXPECT_EQ(Object::CreateObjectOfType(EditorExtension::GetClassTypeRecord(), 0, kMemBaseObject), nullptr);

    const TypeRecord* type = ProbeObject::GetClassTypeRecord();
    // A non-zero ID is taken as given; 0 asks for a newly allocated one.
    Object* given = Object::CreateObjectOfType(type, 4000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(Object::FindInstanceIDInMap(4000), given);

    // Made on a loading thread: identified, typed, but entered later by the caller.
    Object* loaded = Object::CreateObjectOfType(type, 4002, kMemBaseObject, kCreateObjectFromNonMainThread);
    // The ID is set but the map does not know it yet, so lookups return null until
    // RegisterInstanceID runs.
    EXPECT_EQ(loaded->GetInstanceID(), 4002);
    EXPECT_TRUE(loaded->Is<ProbeObject>());
    EXPECT_EQ(Object::FindInstanceIDInMap(4002), nullptr);
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(Object::FindInstanceIDInMap(4002), loaded);

    // In the no-lock mode the caller must hold the map lock around the creation, since the object
    // is entered in the map during the call.
    Object::LockInstanceIDMap();
    Object* noLock = Object::CreateObjectOfType(type, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    Object::UnlockInstanceIDMap();
    EXPECT_EQ(Object::FindInstanceIDInMap(noLock->GetInstanceID()), noLock);

    for (Object* object : {given, loaded, noLock})
        Object::DestroyAndFree(object);
}

TEST(InstanceIDs, LookupsConsultThePersistentManagerOnlyForPositiveMissingIDs)
{
    PersistenceProbe probe;
    EXPECT_EQ(Object::IDToPointer(0), nullptr);
    EXPECT_EQ(PPtr<Object>(0).operator Object*(), nullptr);
    EXPECT_EQ(probe.loads, 0);

    // Negative IDs belong to run-time objects, which have nothing to load, so a miss ends the
    // lookup.
    EXPECT_EQ(Object::IDToPointer(-99998), nullptr);
    EXPECT_EQ(probe.loads, 0);

    ProbeObject* loaded = NewObject<ProbeObject>();
    probe.loadResult = loaded;
    EXPECT_EQ(PPtr<ProbeObject>(12345).operator ProbeObject*(), loaded);
    EXPECT_EQ(Object::IDToPointerThreadSafe(12345, true), loaded);
    // The two lookups load separately: 12345 itself was not entered in the map, as the object
    // returned has its own negative ID.
    EXPECT_EQ(probe.loads, 2);

    // Found in the map: no load.
    EXPECT_EQ(PPtr<ProbeObject>(loaded).operator ProbeObject*(), loaded);
    EXPECT_EQ(probe.loads, 2);

    // The first is available through the map, 777 only through the manager, and 778 through
    // neither.
    EXPECT_TRUE(Object::IsInstanceIDAvailable(loaded->GetInstanceID()));
    EXPECT_TRUE(Object::IsInstanceIDAvailable(777));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(778));
    Object::DestroyAndFree(loaded);
}

TEST(InstanceIDs, ClearLoadedInstanceIDsZeroesOnlyIDsInTheMap)
{
    ProbeObject* object = NewObject<ProbeObject>();
    // The live ID appears twice to show that every occurrence is cleared, not just the first.
    int32_t ids[] = {object->GetInstanceID(), 5551, -5553, object->GetInstanceID()};
    // A count of 0 leaves the array untouched.
    Object::ClearLoadedInstanceIDs(ids, 0);
    EXPECT_EQ(ids[0], object->GetInstanceID());
    Object::ClearLoadedInstanceIDs(ids, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 5551);
    EXPECT_EQ(ids[2], -5553);
    EXPECT_EQ(ids[3], 0);
    Object::DestroyAndFree(object);
}

TEST(InstanceIDs, FindObjectsOfTypeFollowsTheClassRangeAndSortsAssetsAfterRunTimeObjects)
{
    // The creation order differs from the ID order on purpose: the expected result is the negative
    // ID, then 5998, then 6000.
    ProbeObject* asset = static_cast<ProbeObject*>(
        Object::CreateObjectOfType(ProbeObject::GetClassTypeRecord(), 6000, kMemBaseObject));
    ProbeObject* runtime = NewObject<ProbeObject>();
    ProbeObject* asset2 = static_cast<ProbeObject*>(
        Object::CreateObjectOfType(ProbeObject::GetClassTypeRecord(), 5998, kMemBaseObject));
    RecordingComponent* component = NewObject<RecordingComponent>();

    dynamic_array<Object*> probes(kMemTest);
    Object::FindObjectsOfType(ProbeObject::GetClassTypeRecord(), probes, true);
    // An exact count works only if earlier tests destroyed all their probe objects.
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0], runtime);
    EXPECT_EQ(probes[1], asset2);
    EXPECT_EQ(probes[2], asset);

    // A base class finds derived objects too; a null record appends nothing.
    dynamic_array<int32_t> ids(kMemTest);
    Object::FindInstanceIDsOfType(EditorExtension::GetClassTypeRecord(), ids, true);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), component->GetInstanceID()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 6000), ids.end());
    const size_t before = ids.size();
    Object::FindInstanceIDsOfType(nullptr, ids, false);
    EXPECT_EQ(ids.size(), before);

    for (Object* object : {static_cast<Object*>(asset), static_cast<Object*>(runtime),
                           static_cast<Object*>(asset2), static_cast<Object*>(component)})
        Object::DestroyAndFree(object);
}

// Readers on other threads look objects up under the map mutex while the main thread makes and
// destroys others; the stable objects are always found and nothing found is a stranger.
TEST(InstanceIDs, ConcurrentReadersUnderTheMapMutexSeeConsistentEntries)
{
    std::vector<ProbeObject*> stable;
    for (int i = 0; i < 64; ++i)
        stable.push_back(NewObject<ProbeObject>());
    // Both vectors are filled before the threads start and stay unchanged until they are joined,
    // so the readers need no lock for them.
    std::vector<int32_t> stableIDs;
    for (ProbeObject* object : stable)
        stableIDs.push_back(object->GetInstanceID());

    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::atomic<int> strangers{0};
    auto reader = [&]()
    {
        while (!stop.load())
        {
            for (size_t i = 0; i < stableIDs.size(); ++i)
            {
                Object* found = Object::IDToPointerThreadSafe(stableIDs[i], true);
                // Readers only count; the checks run on the main thread after the joins.
                if (found == nullptr)
                    ++misses;
                else if (found != stable[i])
                    ++strangers;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    // Growth and shrinking of the map happen under the readers.
    for (int round = 0; round < 20; ++round)
    {
        // Each round adds 500 objects and removes them again, so the map's size keeps changing
        // while the 64 stable entries must remain findable.
        std::vector<ProbeObject*> churn;
        for (int i = 0; i < 500; ++i)
            churn.push_back(NewObject<ProbeObject>());
        for (ProbeObject* object : churn)
            Object::DestroyAndFree(object);
    }
    // Must come before the joins, or the readers would loop forever. The stable objects are
    // destroyed only after the joins, because a reader would otherwise count them as misses.
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(strangers.load(), 0);
    for (ProbeObject* object : stable)
        Object::DestroyAndFree(object);
}

// Records event calls as "<tag>:<kind>".
struct EventRecorder
{
    std::vector<std::string> calls;
    Object* removeOnCall = nullptr;
    EventRecorder* removeOther = nullptr;
    // Works once: the callback clears it before adding, so a later event does not add the same
    // recorder again.
    bool addOnCall = false;
};
// Names the recorder that addOnCall registers. A test must set it before it invokes the event.
EventRecorder* s_AddedDuringWalk = nullptr;

void RecordEvent(void* user, Object* object, int32_t kind)
{
    // A registration is identified by object, function and user pointer. All recorders share this
    // function, so the user pointer alone tells them apart.
    EventRecorder& recorder = *static_cast<EventRecorder*>(user);
    recorder.calls.push_back(std::to_string(kind));
    if (recorder.removeOnCall != nullptr)
        Object::RemoveEventCallback(recorder.removeOnCall, &RecordEvent, user);
    if (recorder.removeOther != nullptr)
        Object::RemoveEventCallback(object, &RecordEvent, recorder.removeOther);
    if (recorder.addOnCall)
    {
        recorder.addOnCall = false;
        Object::AddEventCallback(object, &RecordEvent, s_AddedDuringWalk);
    }
}

std::vector<std::string> s_Order;
void RecordOrderA(void*, Object*, int32_t)
{
    s_Order.push_back("A");
}
void RecordOrderB(void*, Object*, int32_t)
{
    s_Order.push_back("B");
}

TEST(ObjectDestruction, EventsFireWithKindTwoThenTheIDLeavesTheMapThenOnWillDestroy)
{
    ProbeObject* object = NewObject<ProbeObject>();
    const int32_t id = object->GetInstanceID();
    bool inMap = true;
    int32_t idAtWillDestroy = 0;
    bool destructed = false;
    // The object reports through these pointers while it is being destroyed, as its own fields
    // cannot be read afterwards.
    object->inMapAtWillDestroy = &inMap;
    object->idAtWillDestroy = &idAtWillDestroy;
    object->destructed = &destructed;

    s_Order.clear();
    Object::AddEventCallback(object, &RecordOrderA, nullptr);
    Object::AddEventCallback(object, &RecordOrderB, nullptr);
    EventRecorder kinds;
    Object::AddEventCallback(object, &RecordEvent, &kinds);

    Object::DestroyAndFree(object);
    EXPECT_EQ(kinds.calls, std::vector<std::string>{"2"});
    EXPECT_EQ(s_Order, (std::vector<std::string>{"B", "A"})); // latest added first
    // Started as true, so false proves that the object wrote it, and that the map entry was
    // already gone by then.
    EXPECT_FALSE(inMap);
    // Leaving the map does not wipe the ID stored in the object, so OnWillDestroy can still use
    // it.
    EXPECT_EQ(idAtWillDestroy, id);
    EXPECT_TRUE(destructed);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    // Null is accepted and ignored.
    Object::DestroyAndFree(nullptr);
}

TEST(ObjectDestruction, PersistentObjectsAreForgottenByThePersistentManagerFirst)
{
    PersistenceProbe probe;
    ProbeObject* object = static_cast<ProbeObject*>(
        Object::CreateObjectOfType(ProbeObject::GetClassTypeRecord(), 7000, kMemBaseObject));
    object->SetIsPersistent(true);
    Object::DestroyAndFree(object);
    EXPECT_EQ(probe.forgets, 1);
    EXPECT_EQ(probe.lastForgotten, 7000);

    ProbeObject* runtime = NewObject<ProbeObject>();
    Object::DestroyAndFree(runtime);
    // Still 1: a run-time object is not persistent, so the manager is not asked to forget it.
    EXPECT_EQ(probe.forgets, 1);
}

TEST(ObjectDestruction, ACachedManagedObjectLosesItsBackPointerBeforeTheHandleGoes)
{
    // Static so that the hooks, which capture nothing, can reach it. Its address also serves as
    // the managed object.
    static std::vector<std::string> calls;
    calls.clear();
    ScriptingHandleHooks hooks;
    hooks.acquire = [](void*, int32_t type)
    {
        calls.push_back("acquire" + std::to_string(type));
        return 42;
    };
    hooks.release = [](int32_t handle) { calls.push_back("release" + std::to_string(handle)); };
    hooks.getTarget = [](int32_t) -> void* { return &calls; };
    hooks.clearNativeObjectPointer = [](void* managed)
    { calls.push_back(managed == &calls ? "clear" : "clear-wrong"); };
    SetScriptingHandleHooks(hooks);

    ProbeObject* object = NewObject<ProbeObject>();
    object->SetCachedManagedObject(&calls);
    EXPECT_TRUE(object->GetManagedObjectHandle().HasHandle());
    Object::DestroyAndFree(object);
    // The native pointer is cleared through the handle's target, so this must happen while handle
    // 42 is still held.
    EXPECT_EQ(calls, (std::vector<std::string>{"acquire2", "clear", "release42"}));
    // Puts default hooks back so that later tests do not call these lambdas.
    SetScriptingHandleHooks(ScriptingHandleHooks());
}

TEST(ObjectEvents, ACallbackRemovingItselfIsCalledOnceAndFreedAfterTheWalk)
{
    ProbeObject* object = NewObject<ProbeObject>();
    EventRecorder self;
    self.removeOnCall = object;
    Object::AddEventCallback(object, &RecordEvent, &self);
    Object::InvokeEvent(object, 7);
    Object::InvokeEvent(object, 8);
    // Kind 7 is delivered and removes the registration, so kind 8 finds nobody.
    EXPECT_EQ(self.calls, std::vector<std::string>{"7"});
    EXPECT_FALSE(Object::HasEventCallback(object, &RecordEvent, &self));
    EXPECT_FALSE(object->HasEventCallbacks());
    Object::DestroyAndFree(object);
}

TEST(ObjectEvents, RemovingALaterNodeSkipsItAndAddedNodesWaitForTheNextWalk)
{
    ProbeObject* object = NewObject<ProbeObject>();
    EventRecorder later;
    EventRecorder remover;
    EventRecorder added;
    s_AddedDuringWalk = &added;
    Object::AddEventCallback(object, &RecordEvent, &later);   // runs second
    Object::AddEventCallback(object, &RecordEvent, &remover); // runs first
    remover.removeOther = &later;
    remover.addOnCall = true;

    // The walk starts with remover, which drops later before its turn and adds added. Neither of
    // them may be called for kind 1.
    Object::InvokeEvent(object, 1);
    EXPECT_EQ(remover.calls.size(), 1u);
    EXPECT_TRUE(later.calls.empty());
    EXPECT_TRUE(added.calls.empty());

    // Switched off so that the second walk changes nothing and only shows who is registered now.
    remover.removeOther = nullptr;
    Object::InvokeEvent(object, 3);
    EXPECT_EQ(added.calls, std::vector<std::string>{"3"});
    EXPECT_TRUE(later.calls.empty());

    // Unknown pairs are left alone.
    Object::RemoveEventCallback(object, &RecordEvent, &later);
    EXPECT_TRUE(Object::HasEventCallback(object, &RecordEvent, &remover));
    // Destruction sends one more event to the recorders still registered, so they must outlive the
    // object.
    Object::DestroyAndFree(object);
}

TEST(ObjectEvents, ManyCallbacksAllRunInOneWalk)
{
    ProbeObject* object = NewObject<ProbeObject>();
    // Sized up front because the addresses of the elements are registered as user pointers;
    // growing the vector later would leave them dangling.
    std::vector<EventRecorder> recorders(40);
    for (EventRecorder& recorder : recorders)
        Object::AddEventCallback(object, &RecordEvent, &recorder);
    Object::InvokeEvent(object, 5);
    for (const EventRecorder& recorder : recorders)
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"5"});
    Object::DestroyAndFree(object);
    // The second call is the destruction event, so each recorder holds kind 5 and then kind 2.
    for (const EventRecorder& recorder : recorders)
        EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST(DisallowedCalls, SetReturnsThePreviousMask)
{
    const uint32_t previous =
        SetDisallowedCallsMask(GetDisallowedCallsMask() | kDisallowImmediateDestruction);
    EXPECT_EQ(GetDisallowedCallsMask() & kDisallowImmediateDestruction, kDisallowImmediateDestruction);
    // The return value is the mask in force just before the call, including the added bit, while
    // the call itself restores the old one.
    EXPECT_EQ(SetDisallowedCallsMask(previous), previous | kDisallowImmediateDestruction);
    EXPECT_EQ(GetDisallowedCallsMask(), previous);
}
} // namespace
