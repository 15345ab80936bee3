/*
 * Gives objects their identity, finds them by it and takes them apart in a fixed order. One mutex
 * guards the instance-ID map; functions that do not take it themselves rely on the caller holding
 * it or on the main-thread rule. Look-ups try the map first and may then turn to the persistence
 * layer. Event callbacks hang on each object as a list of pooled, reference-counted nodes, which
 * destruction invokes and then releases.
 */
#include "Runtime/SceneGraph/Objects/Object.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Objects/FixedSizePool.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <algorithm>
#include <new>

// The object's list holds one reference and every InvokeEvent walk in progress holds another, so a
// node outlives its removal until the walk has passed it.
struct ObjectEventNode
{
    void* userData;
    ObjectEventNode* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> referenceCount;
};
// Three 8-byte pointers and a 4-byte count make 28 bytes, padded to 32 for alignment.
static_assert(sizeof(ObjectEventNode) == 32, "event nodes are pool elements of 32 bytes");

TypeRecord Object::s_TypeRecord;
std::atomic<uint64_t> g_InstanceIDMapRemovals{0};
PLIMO_REGISTER_CLASS(EditorExtension, 18, .isAbstract = true);

namespace
{
// Starts below the map's marker keys: the first run-time object gets -12.
std::atomic<int64_t> s_InstanceIDCounter{-10};
std::atomic<uint32_t> s_DisallowedCallsMask{0};

// Null outside the span between InitializeObjectUnit and CleanupObjectUnit. Constructing an object
// does not need the map, but registering one does.
InstanceIDMap* s_InstanceIDMap = nullptr;
TypeRegistry* s_TypeRegistry = nullptr;
FixedSizePool* s_EventPool = nullptr;

Mutex& GetMapMutex()
{
    // Made on first use: objects may be created before the runtime initialisers (static test objects).
    static Mutex* mutex = new (AllocateWithLabel(sizeof(Mutex), alignof(Mutex), kMemBaseObject)) Mutex();
    return *mutex;
}

void InitializeObjectUnit(void*)
{
    GetMapMutex();
    s_TypeRegistry = PLIMO_NEW(TypeRegistry, kMemBaseObject);
    s_InstanceIDMap =
        PLIMO_NEW(InstanceIDMap, kMemBaseObject)(kInstanceIDMapEmptyKey, kInstanceIDMapDeletedKey);
    // The library doubles past half full: ask for just under half the buckets' worth of items.
    s_InstanceIDMap->resize(kInstanceIDMapInitialBuckets / 2 - 1);

    TypeRegistrationDescriptor object;
    object.record.className = "Object";
    object.record.persistentTypeID = 0;
    object.record.size = static_cast<int32_t>(sizeof(Object));
    object.record.isAbstract = 1;
    object.home = &Object::s_TypeRecord;
    s_TypeRegistry->RegisterType(object);
}

void CleanupObjectUnit(void*)
{
    PLIMO_DELETE(s_InstanceIDMap, kMemBaseObject);
    s_InstanceIDMap = nullptr;
    // Raised after the pointer is null, so a caller that sees the new count and looks again finds
    // no map instead of trusting its kept pointer.
    g_InstanceIDMapRemovals.fetch_add(1, std::memory_order_acq_rel);
    PLIMO_DELETE(s_TypeRegistry, kMemBaseObject);
    s_TypeRegistry = nullptr;
}

void InitializeEventPool(void*)
{
    // A chunk of 4096 bytes has 128 slots of 32 bytes, of which 127 serve as nodes.
    s_EventPool =
        PLIMO_NEW(FixedSizePool, kMemManager)("EventManager", sizeof(ObjectEventNode), 4096, kMemManager);
}

void CleanupEventPool(void*)
{
    PLIMO_DELETE(s_EventPool, kMemManager);
    s_EventPool = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ObjectUnitRegistration(&InitializeObjectUnit, &CleanupObjectUnit, -1);
RegisterRuntimeInitializeAndCleanup s_EventPoolRegistration(&InitializeEventPool, &CleanupEventPool, 0);

void ReleaseEventNode(ObjectEventNode* node)
{
    // Whoever drops the last reference frees the node. The acquire-release order makes earlier
    // writes by other holders visible before the destructor runs.
    if (node->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        node->~ObjectEventNode();
        s_EventPool->Deallocate(node);
    }
}
} // namespace

// Valid only while the object unit is initialised; GetTypeRegistryIfExists returns null outside
// that time.
TypeRegistry& GetTypeRegistry()
{
    return *s_TypeRegistry;
}

TypeRegistry* GetTypeRegistryIfExists()
{
    return s_TypeRegistry;
}

InstanceIDMap* GetInstanceIDMap()
{
    return s_InstanceIDMap;
}

void RegisterStaticClasses()
{
    ClassRegistration::RegisterAll(GetTypeRegistry());
}

int32_t AllocateInstanceIDValue()
{
    // fetch_sub returns the value before the subtraction, so 2 is taken off again: the first call
    // turns -10 into -12, the next gives -14. Relaxed order is enough because only uniqueness
    // matters.
    return static_cast<int32_t>(s_InstanceIDCounter.fetch_sub(2, std::memory_order_relaxed) - 2);
}

uint32_t GetDisallowedCallsMask()
{
    return s_DisallowedCallsMask.load(std::memory_order_relaxed);
}

uint32_t SetDisallowedCallsMask(uint32_t mask)
{
    return s_DisallowedCallsMask.exchange(mask, std::memory_order_relaxed);
}

// ID 0 means not registered. The type index starts with all eleven bits set, as a virtual
// GetTypeRecord call here would not reach the derived class; SetRuntimeTypeIndexFromType fills it
// in later.
Object::Object(MemLabelIdentifier label, ObjectCreationMode)
    : m_InstanceID(0), m_Flags(0xFFE00000u | (static_cast<uint32_t>(label) & kLabelMask)),
      m_EventList(nullptr)
{
}

Object::~Object() = default;

void Object::InsertIntoMap(Object* object)
{
    // The subscript creates a null entry for an ID not yet present. Only replacing a different
    // object raises the removal count, so registering the same object again leaves kept pointers
    // valid.
    Object*& entry = (*s_InstanceIDMap)[object->m_InstanceID];
    if (entry != nullptr && entry != object)
        g_InstanceIDMapRemovals.fetch_add(1, std::memory_order_acq_rel);
    entry = object;
}

Object* Object::AllocateAndRegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(GetMapMutex());
    return AllocateAndRegisterInstanceIDNoLock(object);
}

Object* Object::AllocateAndRegisterInstanceIDNoLock(Object* object)
{
    object->m_InstanceID = AllocateInstanceIDValue();
    object->SetRuntimeTypeIndexFromType();
    // Last, because the ID is the key and a walk by type reads the type index of whatever it finds
    // in the map.
    InsertIntoMap(object);
    return object;
}

// For an object that already has its ID, such as one CreateObjectOfType made in a mode that leaves
// the map alone. ID 0 must not get here, since look-ups turn it away.
void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(GetMapMutex());
    RegisterInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    object->SetRuntimeTypeIndexFromType();
    InsertIntoMap(object);
}

Object* Object::CreateObjectOfType(const TypeRecord* type, int32_t instanceID, MemLabelIdentifier label,
                                   ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* object = type->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    // Without a given ID the object gets a new one and enters the map in every mode; only
    // kCreateObjectDefaultNoLock expects the caller to hold the mutex.
    if (instanceID == 0)
    {
        if (mode == kCreateObjectDefaultNoLock)
            AllocateAndRegisterInstanceIDNoLock(object);
        else
            AllocateAndRegisterInstanceID(object);
        return object;
    }

    object->m_InstanceID = instanceID;
    object->SetRuntimeTypeIndexFromType();
    // In the remaining modes the object has its ID and type but stays out of the map, so look-ups
    // miss it until RegisterInstanceID is called.
    if (mode == kCreateObjectDefault)
    {
        Mutex::AutoLock lock(GetMapMutex());
        InsertIntoMap(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        InsertIntoMap(object);
    }
    return object;
}

Object* Object::FindInstanceIDInMap(int32_t instanceID)
{
    if (instanceID == 0 || s_InstanceIDMap == nullptr)
        return nullptr;
    const auto it = s_InstanceIDMap->find(instanceID);
    return it != s_InstanceIDMap->end() ? it->second : nullptr;
}

// The lock covers the look-up alone and does not keep the returned object alive afterwards.
Object* Object::FindInstanceIDInMapThreadSafe(int32_t instanceID)
{
    Mutex::AutoLock lock(GetMapMutex());
    return FindInstanceIDInMap(instanceID);
}

Object* Object::IDToPointer(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = FindInstanceIDInMap(instanceID);
    if (object != nullptr)
        return object;
    ObjectPersistence* persistence = GetObjectPersistence();
    // Only positive IDs can come from a file, so a run-time ID such as -12 that is not in the map
    // gives null at once.
    return instanceID > 0 && persistence != nullptr ? persistence->LoadPersistentObject(instanceID) : nullptr;
}

Object* Object::IDToPointerThreadSafe(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return IDToPointer(instanceID);
    if (instanceID == 0)
        return nullptr;
    {
        // The inner block ends the lock before the persistence layer is called, so the map is not
        // held locked during a load.
        Mutex::AutoLock lock(GetMapMutex());
        Object* object = FindInstanceIDInMap(instanceID);
        if (object != nullptr)
            return object;
    }
    ObjectPersistence* persistence = GetObjectPersistence();
    return persistence != nullptr ? persistence->LoadObjectThreadSafe(instanceID) : nullptr;
}

Object* Object::IDToPointerWhileReading(int32_t instanceID, bool threaded)
{
    ObjectPersistence* persistence = GetObjectPersistence();
    if (!threaded || persistence == nullptr)
        return IDToPointerThreadSafe(instanceID, threaded);
    if (instanceID == 0)
        return nullptr;
    // The map is not consulted here; the persistence layer alone answers for an object whose load
    // may still be under way.
    return persistence->ProduceReferencedObject(instanceID);
}

bool Object::IsInstanceIDAvailable(int32_t instanceID)
{
    if (FindInstanceIDInMap(instanceID) != nullptr)
        return true;
    ObjectPersistence* persistence = GetObjectPersistence();
    return persistence != nullptr && persistence->IsObjectAvailable(instanceID);
}

// Leaves only the IDs that are still to be loaded: with 46 in the map, {46, 0, 52} becomes {0, 0,
// 52}. Takes no lock.
void Object::ClearLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    if (count <= 0 || s_InstanceIDMap == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (instanceIDs[i] != 0 && s_InstanceIDMap->find(instanceIDs[i]) != s_InstanceIDMap->end())
            instanceIDs[i] = 0;
    }
}

namespace
{
// The visitor must not register or destroy objects, as that changes the map during the walk. Takes
// no lock, so callers off the main thread need LockInstanceIDMap around it.
template <typename Visit>
void ForEachObjectOfType(const TypeRecord* type, Visit visit)
{
    if (type == nullptr || s_InstanceIDMap == nullptr)
        return;
    for (const auto& entry : *s_InstanceIDMap)
    {
        if (entry.second != nullptr && entry.second->IsDerivedFrom(type))
            visit(entry.second);
    }
}
} // namespace

void Object::FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result, bool sorted)
{
    // Results are appended, and only the part from here on is sorted, so what the caller already
    // had stays in place. IDs compare as signed numbers: -14 comes before -12, which puts newer
    // run-time objects first.
    const size_t first = result.size();
    ForEachObjectOfType(type, [&](Object* object) { result.push_back(object); });
    if (sorted)
        std::sort(result.begin() + first, result.end(),
                  [](const Object* a, const Object* b) { return a->m_InstanceID < b->m_InstanceID; });
}

void Object::FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result, bool sorted)
{
    const size_t first = result.size();
    ForEachObjectOfType(type, [&](Object* object) { result.push_back(object->m_InstanceID); });
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

void Object::LockInstanceIDMap()
{
    GetMapMutex().Lock();
}

void Object::UnlockInstanceIDMap()
{
    GetMapMutex().Unlock();
}

// Callbacks run first, while the object can still be found under its ID. OnWillDestroy comes after
// the map entry is gone but before the ID is zeroed, so overrides can still read it. All of this
// needs the complete object, because virtual calls in the base destructor would no longer reach
// derived classes.
void Object::RunPreDestroySteps(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        InvokeEvent(object, kObjectEventWillDestroy);
        ObjectEventNode* node = object->m_EventList;
        // The list is detached before its nodes go, so the object never points at a freed one.
        // Nodes added by a callback during the event are released here without being called.
        object->m_EventList = nullptr;
        while (node != nullptr)
        {
            ObjectEventNode* next = node->next;
            ReleaseEventNode(node);
            node = next;
        }
    }
    if (s_InstanceIDMap != nullptr && object->m_InstanceID != 0)
    {
        const auto it = s_InstanceIDMap->find(object->m_InstanceID);
        // Only the object's own entry: a stale object must not take another's ID out of the map.
        if (it != s_InstanceIDMap->end() && it->second == object)
        {
            s_InstanceIDMap->erase(it);
            g_InstanceIDMapRemovals.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    object->OnWillDestroy();
    object->m_InstanceID = 0;
    if (object->m_ManagedHandle.HasHandle())
        object->SetCachedManagedObject(nullptr);
}

void Object::FreeAfterPreDestroy(Object* object)
{
    // The label lives in the object's flags, so it must be read before the destructor ends the
    // object.
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void Object::DestroyAndFree(Object* object)
{
    if (object == nullptr)
        return;
    ObjectPersistence* persistence = GetObjectPersistence();
    // Comes first because RunPreDestroySteps zeroes the ID, and stays outside the map's lock.
    if (object->IsPersistent() && persistence != nullptr)
        persistence->ForgetObject(object->m_InstanceID, kReleaseDestroyed);
    Mutex::AutoLock lock(GetMapMutex());
    // Event callbacks and OnWillDestroy therefore run with the map mutex held.
    RunPreDestroySteps(object);
    FreeAfterPreDestroy(object);
}

// The caller holds the map mutex. Unlike DestroyAndFree, this does not tell the persistence layer.
void Object::DestroyAndFreeNoLock(Object* object)
{
    if (object == nullptr)
        return;
    RunPreDestroySteps(object);
    FreeAfterPreDestroy(object);
}

// A non-null object replaces the current handle with a strong one; null cuts the tie in both
// directions.
void Object::SetCachedManagedObject(void* managedObject)
{
    if (managedObject != nullptr)
    {
        m_ManagedHandle.AcquireStrong(managedObject);
        return;
    }
    if (!m_ManagedHandle.HasHandle())
        return;
    // The target must be fetched and its back pointer cleared while the handle still resolves;
    // after the release there is no way to reach it.
    void* current = m_ManagedHandle.GetTarget();
    if (current != nullptr && GetScriptingHandleHooks().clearNativeObjectPointer != nullptr)
        GetScriptingHandleHooks().clearNativeObjectPointer(current);
    m_ManagedHandle.ReleaseAndClear();
}

// Adding the same callback and user data twice makes two nodes, and both are called. Needs the
// event pool to be initialised.
void Object::AddEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    void* storage = s_EventPool->Allocate();
    ObjectEventNode* node = new (storage) ObjectEventNode();
    node->userData = userData;
    node->callback = callback;
    node->referenceCount.store(1, std::memory_order_relaxed);
    node->next = object->m_EventList;
    object->m_EventList = node;
}

void Object::RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    // Walking the links rather than the nodes lets the head be removed like any other. Only the
    // latest added match goes; an older duplicate stays.
    for (ObjectEventNode** link = &object->m_EventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ReleaseEventNode(node);
            return;
        }
    }
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData)
{
    for (const ObjectEventNode* node = object->m_EventList; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(Object* object, int32_t eventKind)
{
    // The walk follows the nodes present when it began, each pinned by one reference, so a callback
    // may remove any node (itself or one further on) without the walk losing or leaking it; nodes
    // added meanwhile are not called by this walk.
    enum
    {
        kInlineNodes = 16
    };
    ObjectEventNode* inlineNodes[kInlineNodes];
    ObjectEventNode** nodes = inlineNodes;
    size_t count = 0;
    for (ObjectEventNode* node = object->m_EventList; node != nullptr; node = node->next)
        ++count;
    if (count == 0)
        return;
    // Up to 16 nodes fit in the stack array; a 17th moves the whole snapshot to temporary memory.
    if (count > kInlineNodes)
        nodes = static_cast<ObjectEventNode**>(
            AllocateWithLabel(count * sizeof(ObjectEventNode*), alignof(ObjectEventNode*), kMemTempAlloc));

    size_t i = 0;
    // All nodes are pinned before the first callback runs. With A and B listed, each count is 2;
    // if A's callback removes B, B drops to 1, is skipped below, and is freed when its pin is
    // released.
    for (ObjectEventNode* node = object->m_EventList; node != nullptr; node = node->next)
    {
        node->referenceCount.fetch_add(1, std::memory_order_relaxed);
        nodes[i++] = node;
    }
    for (i = 0; i < count; ++i)
    {
        ObjectEventNode* node = nodes[i];
        // Back to one reference: removed from the list by an earlier callback.
        if (node->referenceCount.load(std::memory_order_acquire) > 1)
            node->callback(node->userData, object, eventKind);
        ReleaseEventNode(node);
    }

    if (nodes != inlineNodes)
        FreeWithLabel(nodes, kMemTempAlloc);
}
