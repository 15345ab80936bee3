#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <cstdint>

// Interest kinds a change system registers for.
enum TransformChangeInterest : uint32_t
{
    kTransformInterestPosition = 1,
    kTransformInterestRotation = 2,
    kTransformInterestScale = 4,
    kTransformInterestGroup = 8,
};

// Flags of "OnTransformChanged" and of the per-node pending flags (only 0x01 to 0x20 are stored).
enum TransformChangeFlags : uint32_t
{
    kTransformPositionChanged = 0x01,
    kTransformRotationChanged = 0x02,
    kTransformScaleChanged = 0x08,
    kTransformChangedThroughAncestor = 0x10,
    kTransformKeepRect = 0x20,
    kTransformChangedByAnimation = 0x40,
    kTransformParentChanged = 0x80,
    kTransformLoaded = 0x100,
    kTransformChildrenChanged = 0x200,
    kTransformStoredFlagsMask = 0x3F,
};

// Lets systems that mirror transform data learn which transforms moved since they last looked: each
// registered system owns one bit of the per-node interest and changed masks, changes set the bits of
// the interested systems on the changed subtree and queue its hierarchy, and a system collects and
// clears its changed nodes in parallel jobs. One per process, between its runtime initialiser and
// clean-up.
class TransformChangeDispatch
{
public:
    typedef int32_t SystemHandle;
    // Called from the collection jobs, possibly on several workers at once; count is 1 to 32.
    typedef void (*BatchCallback)(void* userData, int32_t jobIndex, const TransformRef* batch,
                                  uint32_t count);

    static constexpr int kMaxSystems = 32;
    static constexpr uint32_t kBatchSize = 32;

    static TransformChangeDispatch* Get();
    static void CreateInstance();
    static void DestroyInstance();

    SystemHandle RegisterSystem(uint32_t interestKinds);
    void UnregisterSystem(SystemHandle& handle);
    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node, SystemHandle handle,
                             bool interested);
    static bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node, SystemHandle handle);
    uint32_t GetInterestedSystems(uint32_t interestKinds) const;
    uint32_t GetTransformSystemMask() const { return m_TransformSystemMask; }
    void SetTransformSystemMask(uint32_t mask) { m_TransformSystemMask = mask; }
    // Copies the position, rotation and scale masks into the hierarchy.
    void CopyInterestMasks(TransformHierarchy& hierarchy) const;

    void QueueHierarchy(TransformHierarchy* hierarchy);
    void QueueHierarchy(const TransformRef& ref) { QueueHierarchy(ref.hierarchy); }
    // Queues the hierarchy on the dispatch when one exists (none before start-up or after shutdown).
    static void QueueIfDispatching(TransformHierarchy& hierarchy)
    {
        // Every setter ends here: an already queued hierarchy costs no call.
        if (hierarchy.queuePosition != -1)
            return;
        if (TransformChangeDispatch* dispatch = Get())
            dispatch->QueueHierarchy(&hierarchy);
    }
    // The last queued hierarchy takes the removed one's place.
    void RemoveFromQueue(TransformHierarchy* hierarchy);
    size_t GetQueueSize() const { return m_Queue.size(); }
    TransformHierarchy* GetQueuedHierarchy(size_t index) const { return m_Queue[index]; }

    // Collects and clears one system's changed nodes; returns after every job has finished.
    void GetAndClearChangedAsBatchedJobs(SystemHandle handle, BatchCallback callback, void* userData);
    uint32_t GetAndClearChanged(SystemHandle handle, dynamic_array<TransformRef>& changed);
    bool GetAndClearAnyChanged(SystemHandle handle);

private:
    TransformChangeDispatch();

    dynamic_array<TransformHierarchy*> m_Queue;
    uint32_t m_InterestMasks[4];
    uint32_t m_UsedSystems;
    uint32_t m_TransformSystemMask;
};

// Tells up to 31 systems about structural events of transform trees.
enum TransformHierarchyChangeKind : uint32_t
{
    kHierarchyChangeStorageMoved = 1,
    kHierarchyChangeChildren = 2,
    kHierarchyChangeReparentedInPlace = 4,
    kHierarchyChangeReparentedToOther = 5,
    kHierarchyChangeWillDestroy = 8,
};

class TransformHierarchyChangeDispatch
{
public:
    typedef int32_t SystemHandle;
    typedef void (*Callback)(const TransformRef* nodes, int32_t count);

    static constexpr int kMaxSystems = 31;

    static TransformHierarchyChangeDispatch* Get();
    static void CreateInstance();
    static void DestroyInstance();

    SystemHandle RegisterSystem(uint32_t interestKinds, Callback callback);
    void UnregisterSystem(SystemHandle& handle);
    static void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node, SystemHandle handle,
                                    bool interested);
    void DispatchSubtree(TransformHierarchy& hierarchy, uint32_t node, uint32_t kind);
    void DispatchAncestors(TransformHierarchy& hierarchy, int32_t node, uint32_t kind);

private:
    struct Entry
    {
        uint32_t interestKinds;
        Callback callback;
    };

    uint32_t m_UsedMask;
    Entry m_Entries[kMaxSystems];
};
