#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"
#include "Runtime/SceneGraph/Objects/PostLoadMode.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRecord.h"

#include <atomic>
#include <cstdint>

struct ObjectEventNode;

// Kind passed to event callbacks when their object is destroyed.
enum : int32_t
{
    kObjectEventWillDestroy = 2,
};

typedef void (*ObjectEventCallback)(void* userData, Object* object, int32_t eventKind);

// Bits of the disallowed-calls mask.
enum : uint32_t
{
    kDisallowImmediateDestruction = 1u << 0,
    kDisallowSendMessageToGameObject = 1u << 2,
};

// Root of every engine object. An object is known by its instance ID: run-time objects get negative
// even IDs, objects from serialized files the positive IDs of the persistent manager. Objects are
// made, found and destroyed on the main thread; other threads reach them only through the
// instance-ID map under its mutex.
class Object
{
public:
    typedef Object Super;
    static TypeRecord s_TypeRecord;
    static const TypeRecord* GetClassTypeRecord() { return &s_TypeRecord; }

    explicit Object(MemLabelIdentifier label, ObjectCreationMode mode = kCreateObjectDefault);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Identity and the map.
    int32_t GetInstanceID() const { return m_InstanceID; }
    static Object* AllocateAndRegisterInstanceID(Object* object);
    static Object* AllocateAndRegisterInstanceIDNoLock(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    static Object* CreateObjectOfType(const TypeRecord* type, int32_t instanceID, MemLabelIdentifier label,
                                      ObjectCreationMode mode = kCreateObjectDefault);
    // Main-thread dereference: the map without its lock, then the persistent manager.
    static Object* IDToPointer(int32_t instanceID);
    static Object* IDToPointerThreadSafe(int32_t instanceID, bool threaded);
    // Resolves a reference while an object is being read from a file in load mode 1: links between
    // objects of one load must resolve even when their target has not been read yet.
    static Object* IDToPointerWhileReading(int32_t instanceID, bool threaded);
    // Only what is in the map; nothing is loaded.
    static Object* FindInstanceIDInMap(int32_t instanceID);
    // The same under the map's lock, for jobs that may use only what is already in memory.
    static Object* FindInstanceIDInMapThreadSafe(int32_t instanceID);
    static bool IsInstanceIDAvailable(int32_t instanceID);
    static void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count);
    static void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& result,
                                  bool sorted = false);
    static void FindInstanceIDsOfType(const TypeRecord* type, dynamic_array<int32_t>& result,
                                      bool sorted = false);
    static void LockInstanceIDMap();
    static void UnlockInstanceIDMap();

    // Destruction.
    static void DestroyAndFree(Object* object);
    static void DestroyAndFreeNoLock(Object* object);
    static void RunPreDestroySteps(Object* object);
    static void FreeAfterPreDestroy(Object* object);

    // Events: latest added runs first.
    static void AddEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEvent(Object* object, int32_t eventKind);

    MemLabelIdentifier GetMemoryLabel() const
    {
        return static_cast<MemLabelIdentifier>(m_Flags & kLabelMask);
    }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
    }
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsValueMask; }
    uint32_t GetRuntimeTypeIndex() const { return m_Flags >> kTypeIndexShift; }

    // This class or one derived from it: one subtraction and one unsigned comparison.
    bool IsDerivedFrom(const TypeRecord* type) const
    {
        return IsRuntimeTypeIndexInRange(GetRuntimeTypeIndex(), type);
    }
    template <typename T>
    bool Is() const
    {
        return IsDerivedFrom(T::GetClassTypeRecord());
    }
    const char* GetClassName() const { return GetTypeRecord()->className; }

    // Virtual operations, in the order every class overrides them.
    virtual void OnWillDestroy() {}
    virtual void PostLoad(PostLoadMode mode) { (void)mode; }
    virtual void PostLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void ResetDefaults() {}
    virtual void ResetFromContext() {}
    virtual bool CreatesOwnManagedInstance() const { return false; }
    virtual const TypeRecord* GetTypeRecord() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) { (void)name; }
    // True for classes that act as shared global resources (textures, meshes, managers).
    virtual bool IsSharedResource() const { return false; }
    virtual void SetHideFlags(uint32_t hideFlags) { SetHideFlagsBits(hideFlags); }
    virtual int64_t GetMemoryUsage() const { return 0; }
    virtual void SetCachedManagedObject(void* managedObject);
    virtual bool HasPerInstanceLayout() const { return false; }
    virtual void VirtualRedirectTransfer(BlockWriteTransfer& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(BlockReadTransferNative& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(ReferenceRemapTransfer& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(TypeTreeBuildTransfer& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(BlockReadTransferSwapped& transfer) { (void)transfer; }
    virtual void VirtualRedirectTransfer(TypeTreeReadTransfer& transfer) { (void)transfer; }

    const ManagedObjectHandle& GetManagedObjectHandle() const { return m_ManagedHandle; }
    bool HasEventCallbacks() const { return m_EventList != nullptr; }

protected:
    void SetHideFlagsBits(uint32_t hideFlags)
    {
        m_Flags = (m_Flags & ~(kHideFlagsValueMask << kHideFlagsShift)) |
                  ((hideFlags & kHideFlagsValueMask) << kHideFlagsShift);
    }

private:
    enum : uint32_t
    {
        kLabelMask = 0x7FF,
        kHideFlagsShift = 13,
        kHideFlagsValueMask = 0x7F,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
        kTypeIndexMask = 0xFFE00000u,
    };

    void SetRuntimeTypeIndexFromType()
    {
        m_Flags = (m_Flags & ~kTypeIndexMask) | (GetTypeRecord()->runtimeTypeIndex << kTypeIndexShift);
    }
    static void InsertIntoMap(Object* object);

    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventNode* m_EventList;
    ManagedObjectHandle m_ManagedHandle;
};

// Hands out the next run-time identity without an object (scene handles and the like).
int32_t AllocateInstanceIDValue();

uint32_t GetDisallowedCallsMask();
// Returns the previous mask; callers OR a bit in, run their callbacks, then restore it.
uint32_t SetDisallowedCallsMask(uint32_t mask);

// The object's own class or a derived one, else null.
template <typename T>
T* ObjectCast(Object* object)
{
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// Registers every class whose registration was queued by a static initialiser and is linked into the
// program: the test programs and benchmarks that do without the engine's class list use it.
void RegisterStaticClasses();

// Common base of game objects, components and assets; abstract.
class EditorExtension : public Object
{
    PLIMO_DECLARE_OBJECT_CLASS(EditorExtension, Object)
public:
    EditorExtension(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
