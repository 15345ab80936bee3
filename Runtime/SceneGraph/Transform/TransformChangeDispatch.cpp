/*
 * Tracks which transform hierarchies changed and hands the changed nodes to registered systems,
 * each identified by one bit in 32-bit masks. Value changes are deferred: a hierarchy waits in a
 * queue, and a system later collects its nodes, clearing its own bit while other systems' bits
 * stay for their turn. Changes of structure are sent at once, through callbacks, to systems that
 * marked interest in nodes of a subtree or of a parent chain. Both dispatchers are single
 * instances created by the registered initialization, and a system must register for a handle
 * before it can mark nodes or collect.
 */
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
TransformChangeDispatch* s_ChangeDispatch = nullptr;
TransformHierarchyChangeDispatch* s_HierarchyChangeDispatch = nullptr;

void InitializeDispatchers(void*)
{
    TransformChangeDispatch::CreateInstance();
    TransformHierarchyChangeDispatch::CreateInstance();
}

void CleanupDispatchers(void*)
{
    TransformHierarchyChangeDispatch::DestroyInstance();
    TransformChangeDispatch::DestroyInstance();
}

// Before any object exists.
RegisterRuntimeInitializeAndCleanup s_DispatchRegistration(&InitializeDispatchers, &CleanupDispatchers, -2);

// Everything one collection pass shares; allocated with its ranges and fences in one block.
struct CollectionPass
{
    // Points straight into m_Queue's storage, so the queue must not grow or lose entries while the
    // pass runs.
    TransformHierarchy** queue;
    TransformChangeDispatch::BatchCallback callback;
    void* userData;
    uint32_t systemBit;
    uint32_t transformSystemMask;
    // On entry a range's count is the number of queue entries to visit; on return it is the number
    // kept at its front.
    JobRange ranges[kMaxParallelForRanges];
};

struct CollectionJob
{
    CollectionPass* pass;
    int32_t index;
};

// One range of the queue: collects the system's nodes and keeps, at the front of the range, the
// hierarchies that still hold bits for other systems.
void CollectRange(void* data)
{
    // Ranges don't overlap and a hierarchy sits in the queue at most once, so each job has its
    // hierarchies to itself and changes their masks without atomics.
    CollectionJob& job = *static_cast<CollectionJob*>(data);
    CollectionPass& pass = *job.pass;
    JobRange& range = pass.ranges[job.index];
    const uint32_t bit = pass.systemBit;

    // One batch can mix nodes of several hierarchies from the range. It lives on this stack and is
    // reused, so a callback must copy what it wants to keep.
    TransformRef batch[TransformChangeDispatch::kBatchSize];
    uint32_t batchCount = 0;
    uint64_t kept = 0;
    for (uint64_t i = 0; i < range.count; ++i)
    {
        TransformHierarchy* h = pass.queue[range.start + i];
        // The pass clears the system's bits and leaves the transform systems' out of the combined mask.
        h->ForgetCompleteSelection(bit | pass.transformSystemMask);
        // With system bit 0x4 and transform system mask 0x10, a combined mask of 0x14 becomes 0x4
        // here and 0 after the walk, so the hierarchy leaves the queue. A mask of 0x1C ends as 0x8
        // and the hierarchy is kept for that other system.
        uint32_t remaining = h->combinedChangedMask & ~pass.transformSystemMask;
        if ((remaining & bit) != 0)
        {
            uint32_t* changed = h->changedMask;
            const int32_t* next = h->next;
            for (int32_t node = 0; node != -1; node = next[node])
            {
                // The combined mask can hold a bit that no node carries any more, since
                // withdrawing interest clears only the node's bit. The walk then simply finds
                // nothing.
                if ((changed[node] & bit) == 0)
                    continue;
                changed[node] &= ~bit;
                batch[batchCount++] = TransformRef{h, static_cast<uint32_t>(node)};
                if (batchCount == TransformChangeDispatch::kBatchSize)
                {
                    pass.callback(pass.userData, job.index, batch, batchCount);
                    batchCount = 0;
                }
            }
            remaining &= ~bit;
        }
        h->combinedChangedMask = remaining;
        if (remaining != 0)
        {
            // The final slot is not known until all ranges are joined. Until then -2 means queued
            // without a position: QueueHierarchy won't add it again and RemoveFromQueue leaves it
            // alone.
            h->queuePosition = -2;
            // kept never passes i, so this overwrites only entries already visited.
            pass.queue[range.start + kept++] = h;
        }
        else
        {
            // -1 marks the hierarchy as out of the queue, so its next change can queue it again.
            h->queuePosition = -1;
        }
    }
    if (batchCount != 0)
        pass.callback(pass.userData, job.index, batch, batchCount);
    range.count = kept;
}

struct ChangedCollector
{
    TransformRef* out;
    std::atomic<uint32_t> count;
};

// Runs on several jobs at once. The atomic add reserves a separate slice for each batch: batches
// of 3 and 5 nodes get offsets 0 and 3 (or 5 and 0) and leave the count at 8. The order of the
// output therefore varies between runs.
void AppendChanged(void* userData, int32_t, const TransformRef* batch, uint32_t count)
{
    ChangedCollector& collector = *static_cast<ChangedCollector*>(userData);
    const uint32_t at = collector.count.fetch_add(count, std::memory_order_relaxed);
    std::memcpy(collector.out + at, batch, count * sizeof(TransformRef));
}

// Counts callback calls, not nodes; callers use it only to discard changes or to tell zero from
// non-zero.
void CountBatches(void* userData, int32_t, const TransformRef*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}
} // namespace

TransformChangeDispatch* TransformChangeDispatch::Get()
{
    return s_ChangeDispatch;
}

TransformChangeDispatch::TransformChangeDispatch()
    : m_Queue(kMemDynamicArray), m_InterestMasks{0, 0, 0, 0}, m_UsedSystems(0), m_TransformSystemMask(0)
{
}

void TransformChangeDispatch::CreateInstance()
{
    if (s_ChangeDispatch != nullptr)
        return;
    void* storage = AllocateWithLabel(sizeof(TransformChangeDispatch), 16, kMemDefault);
    s_ChangeDispatch = new (storage) TransformChangeDispatch();
}

void TransformChangeDispatch::DestroyInstance()
{
    if (s_ChangeDispatch == nullptr)
        return;
    s_ChangeDispatch->~TransformChangeDispatch();
    FreeWithLabel(s_ChangeDispatch, kMemDefault);
    s_ChangeDispatch = nullptr;
}

TransformChangeDispatch::SystemHandle TransformChangeDispatch::RegisterSystem(uint32_t interestKinds)
{
    // Must come before the search for a free bit, because __builtin_ctz has no defined result for
    // zero.
    if (m_UsedSystems == 0xFFFFFFFFu)
    {
        LogReport(kLogModeError, 0, "Only up to 32 systems are supported in TransformChangeDispatch");
        return -1;
    }
    // The lowest free bit becomes the handle: with systems 0, 1 and 3 in use (0b1011), the lowest
    // set bit of the complement is 2. Handles of unregistered systems are thus reused.
    const int index = __builtin_ctz(~m_UsedSystems);
    const uint32_t bit = 1u << index;
    m_UsedSystems |= bit;
    for (int kind = 0; kind < 4; ++kind)
    {
        if ((interestKinds & (1u << kind)) != 0)
            m_InterestMasks[kind] |= bit;
    }
    return index;
}

void TransformChangeDispatch::UnregisterSystem(SystemHandle& handle)
{
    if (handle == -1)
        return;
    const uint32_t bit = 1u << handle;
    m_UsedSystems &= ~bit;
    for (uint32_t& mask : m_InterestMasks)
        mask &= ~bit;
    // Resetting the caller's handle makes a second call do nothing and turns later calls with it
    // into no-ops.
    handle = -1;
}

void TransformChangeDispatch::CopyInterestMasks(TransformHierarchy& hierarchy) const
{
    // These are copies, so a hierarchy doesn't see a later registration until they are copied
    // again. The fourth kind is not copied; GetInterestedSystems reads it from the dispatcher.
    hierarchy.positionInterest = m_InterestMasks[0];
    hierarchy.rotationInterest = m_InterestMasks[1];
    hierarchy.scaleInterest = m_InterestMasks[2];
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node,
                                                  SystemHandle handle, bool interested)
{
    // Happens even for an invalid handle, so a call with -1 still refreshes the hierarchy's
    // copies.
    CopyInterestMasks(hierarchy);
    if (handle == -1)
        return;
    hierarchy.ForgetCompleteSelection();
    const uint32_t bit = 1u << handle;
    if (interested)
    {
        hierarchy.interestMask[node] |= bit;
    }
    else
    {
        hierarchy.interestMask[node] &= ~bit;
        // A change recorded earlier must not reach a system that has just withdrawn from the node.
        hierarchy.changedMask[node] &= ~bit;
    }
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t node,
                                                 SystemHandle handle)
{
    return handle != -1 && (hierarchy.interestMask[node] & (1u << handle)) != 0;
}

uint32_t TransformChangeDispatch::GetInterestedSystems(uint32_t interestKinds) const
{
    uint32_t result = 0;
    for (int kind = 0; kind < 4; ++kind)
    {
        if ((interestKinds & (1u << kind)) != 0)
            result |= m_InterestMasks[kind];
    }
    return result;
}

void TransformChangeDispatch::QueueHierarchy(TransformHierarchy* hierarchy)
{
    // Skips hierarchies already queued (position 0 or more) or held by a running pass (-2), and
    // those whose only changes belong to the transform systems, which the collection pass would
    // drop anyway.
    if (hierarchy->queuePosition != -1 || (hierarchy->combinedChangedMask & ~m_TransformSystemMask) == 0)
        return;
    if (m_Queue.size() == m_Queue.capacity())
        m_Queue.reserve(m_Queue.capacity() == 0 ? 1 : m_Queue.capacity() * 2);
    hierarchy->queuePosition = static_cast<int32_t>(m_Queue.size());
    m_Queue.push_back(hierarchy);
}

void TransformChangeDispatch::RemoveFromQueue(TransformHierarchy* hierarchy)
{
    const int32_t position = hierarchy->queuePosition;
    if (position < 0)
        return;
    // Removes in constant time by moving the last entry into the hole, so queue order is not kept:
    // removing B from A, B, C, D gives A, D, C with D at position 1.
    TransformHierarchy* last = m_Queue.back();
    m_Queue[position] = last;
    last->queuePosition = position;
    m_Queue.pop_back();
    // Has to come last: when the hierarchy is itself the last entry, the line that updates the
    // moved entry has just written its old position back.
    hierarchy->queuePosition = -1;
}

// Returns only after every range is done, so userData may live on the caller's stack. The callback
// can run on several threads at once and gets the range's index, which lets it keep separate data
// per range.
void TransformChangeDispatch::GetAndClearChangedAsBatchedJobs(SystemHandle handle, BatchCallback callback,
                                                              void* userData)
{
    if (m_Queue.empty() || handle == -1)
        return;

    const uint64_t queueSize = m_Queue.size();
    const unsigned target = ComputeParallelForJobCount(queueSize, 1);
    // Ranges and pass data first, then one job record and one fence per job.
    const size_t jobsOffset =
        (sizeof(CollectionPass) + alignof(CollectionJob) - 1) & ~(alignof(CollectionJob) - 1);
    const size_t fencesOffset = jobsOffset + sizeof(CollectionJob) * kMaxParallelForRanges;
    const size_t blockSize = fencesOffset + sizeof(JobDoneFence) * kMaxParallelForRanges;
    char* block = static_cast<char*>(AllocateWithLabel(blockSize, 16, kMemTempJobAlloc));
    CollectionPass* pass = new (block) CollectionPass;
    CollectionJob* jobs = reinterpret_cast<CollectionJob*>(block + jobsOffset);
    JobDoneFence* fences = new (block + fencesOffset) JobDoneFence[kMaxParallelForRanges];

    pass->queue = m_Queue.data();
    pass->callback = callback;
    pass->userData = userData;
    pass->systemBit = 1u << handle;
    pass->transformSystemMask = m_TransformSystemMask;
    const unsigned rangeCount = FillParallelForRanges(pass->ranges, queueSize, target);
    for (unsigned i = 0; i < rangeCount; ++i)
        jobs[i] = CollectionJob{pass, static_cast<int32_t>(i)};

    // Without a job queue the same ranges run one after another on this thread, with the same
    // result.
    if (GetJobQueue() == nullptr)
    {
        for (unsigned i = 0; i < rangeCount; ++i)
            CollectRange(&jobs[i]);
    }
    else
    {
        {
            JobBatchSubmitter submitter;
            for (unsigned i = 0; i < rangeCount; ++i)
                submitter.ScheduleJobDepends(&fences[i], &CollectRange, &jobs[i]);
            submitter.KickJobs();
        }
        // All jobs must finish before the ranges are joined and the block is freed, as they read
        // the pass from it and write their kept counts back.
        for (unsigned i = rangeCount; i-- > 0;)
            WaitForJobFence(fences[i]);
    }

    // Close the gaps each range left with the kept entries of the ranges above it.
    JobRange* ranges = pass->ranges;
    // Suppose two ranges of four entries keep 2 and 3. Slots 2 and 3 are filled with two entries
    // of the upper range, one stays at slot 4, and the queue shrinks to five without holes.
    for (unsigned i = 0; i + 1 < rangeCount; ++i)
    {
        const uint64_t end = ranges[i + 1].start;
        while (ranges[i].start + ranges[i].count < end)
        {
            const int64_t taken = JobRangesTakeLast(ranges, rangeCount, i);
            if (taken < 0)
                break;
            m_Queue[ranges[i].start + ranges[i].count] = m_Queue[static_cast<size_t>(taken)];
            ++ranges[i].count;
        }
    }
    const size_t newSize = static_cast<size_t>(JobRangesUsedCount(ranges, rangeCount));
    m_Queue.resize_uninitialized(newSize);
    // Replaces the -2 marks with real positions, which RemoveFromQueue needs to find an entry.
    for (size_t i = 0; i < newSize; ++i)
        m_Queue[i]->queuePosition = static_cast<int32_t>(i);

    FreeWithLabel(block, kMemTempJobAlloc);
}

uint32_t TransformChangeDispatch::GetAndClearChanged(SystemHandle handle,
                                                     dynamic_array<TransformRef>& changed)
{
    changed.clear();
    if (handle == -1)
        return 0;
    const uint32_t bit = 1u << handle;
    size_t capacity = 0;
    for (TransformHierarchy* h : m_Queue)
    {
        // Room for every node of each hierarchy that may hold the bit, because the jobs write
        // without bounds checks or growth. Hierarchies of 10 and 30 nodes reserve 40 entries; if 4
        // nodes changed, the array is cut to 4 afterwards.
        if ((h->combinedChangedMask & bit) != 0)
            capacity += h->GetNodeCount();
    }
    if (capacity == 0)
    {
        // Nothing for this system, but the pass still drops what only the transform system holds.
        std::atomic<uint32_t> batches{0};
        GetAndClearChangedAsBatchedJobs(handle, &CountBatches, &batches);
        return 0;
    }
    changed.resize_uninitialized(capacity);
    ChangedCollector collector{changed.data(), {0}};
    GetAndClearChangedAsBatchedJobs(handle, &AppendChanged, &collector);
    const uint32_t count = collector.count.load(std::memory_order_relaxed);
    changed.resize_uninitialized(count);
    return count;
}

// This consumes the changes: the system's bits are cleared everywhere, so a later collection won't
// return these nodes.
bool TransformChangeDispatch::GetAndClearAnyChanged(SystemHandle handle)
{
    std::atomic<uint32_t> batches{0};
    GetAndClearChangedAsBatchedJobs(handle, &CountBatches, &batches);
    return batches.load(std::memory_order_relaxed) != 0;
}

TransformHierarchyChangeDispatch* TransformHierarchyChangeDispatch::Get()
{
    return s_HierarchyChangeDispatch;
}

void TransformHierarchyChangeDispatch::CreateInstance()
{
    if (s_HierarchyChangeDispatch != nullptr)
        return;
    void* storage = AllocateWithLabel(sizeof(TransformHierarchyChangeDispatch), 16, kMemDefault);
    // No constructor runs; the zeroed memory is the initial state, with every slot free, no
    // callbacks and an empty used mask.
    std::memset(storage, 0, sizeof(TransformHierarchyChangeDispatch));
    s_HierarchyChangeDispatch = static_cast<TransformHierarchyChangeDispatch*>(storage);
}

void TransformHierarchyChangeDispatch::DestroyInstance()
{
    if (s_HierarchyChangeDispatch == nullptr)
        return;
    FreeWithLabel(s_HierarchyChangeDispatch, kMemDefault);
    s_HierarchyChangeDispatch = nullptr;
}

// A slot counts as free while its interestKinds is zero, so a system must register with at least
// one kind to hold its slot.
TransformHierarchyChangeDispatch::SystemHandle
TransformHierarchyChangeDispatch::RegisterSystem(uint32_t interestKinds, Callback callback)
{
    for (int i = 0; i < kMaxSystems; ++i)
    {
        if (m_Entries[i].interestKinds != 0)
            continue;
        m_Entries[i].interestKinds = interestKinds;
        m_Entries[i].callback = callback;
        m_UsedMask |= 1u << i;
        return i;
    }
    LogReport(kLogModeError, 0, "TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

void TransformHierarchyChangeDispatch::UnregisterSystem(SystemHandle& handle)
{
    if (handle == -1)
        return;
    m_UsedMask &= ~(1u << handle);
    m_Entries[handle] = Entry{0, nullptr};
    handle = -1;
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& hierarchy, uint32_t node,
                                                           SystemHandle handle, bool interested)
{
    if (handle == -1)
        return;
    const uint32_t bit = 1u << handle;
    if (interested)
        hierarchy.hierarchyChangeInterest[node] |= bit;
    else
        hierarchy.hierarchyChangeInterest[node] &= ~bit;
}

namespace
{
constexpr uint32_t kStackListSize = 124;

// A node list on the stack for small walks, else under TempAlloc.
class TemporaryRefList
{
public:
    // Up to 124 references fit in the object itself; a list of 125 is allocated. The entries start
    // uninitialized, so callers read only as many as they wrote.
    explicit TemporaryRefList(uint32_t size)
        : m_Data(size <= kStackListSize
                     ? m_Stack
                     : static_cast<TransformRef*>(AllocateWithLabel(size * sizeof(TransformRef),
                                                                    alignof(TransformRef), kMemTempAlloc)))
    {
    }
    ~TemporaryRefList()
    {
        if (m_Data != m_Stack)
            FreeWithLabel(m_Data, kMemTempAlloc);
    }
    // A copy would point into the other object's stack array or free the same allocation twice.
    TemporaryRefList(const TemporaryRefList&) = delete;
    TemporaryRefList& operator=(const TemporaryRefList&) = delete;
    TransformRef* Data() { return m_Data; }

private:
    TransformRef m_Stack[kStackListSize];
    TransformRef* m_Data;
};
} // namespace

void TransformHierarchyChangeDispatch::DispatchSubtree(TransformHierarchy& hierarchy, uint32_t node,
                                                       uint32_t kind)
{
    if (m_UsedMask == 0)
        return;
    // Counts the node itself, so a leaf has 1. Following next for that many steps visits exactly
    // the node and its descendants, which relies on callbacks leaving the hierarchy's structure
    // alone.
    const uint32_t size = hierarchy.deepChildCount[node];
    bool anyEntry = false;
    // Looks for an interested system first, so that no list is set up when nobody listens for this
    // kind.
    for (int j = 0; j < kMaxSystems && !anyEntry; ++j)
        anyEntry = (m_Entries[j].interestKinds & kind) != 0;
    if (!anyEntry)
        return;
    TemporaryRefList list(size);
    for (int j = 0; j < kMaxSystems; ++j)
    {
        if ((m_Entries[j].interestKinds & kind) == 0)
            continue;
        const uint32_t bit = 1u << j;
        int32_t count = 0;
        int32_t n = static_cast<int32_t>(node);
        for (uint32_t i = 0; i < size; ++i, n = hierarchy.next[n])
        {
            if ((hierarchy.hierarchyChangeInterest[n] & bit) != 0)
                list.Data()[count++] = TransformRef{&hierarchy, static_cast<uint32_t>(n)};
        }
        // Each system gets its nodes in a single call. The list is refilled for the next system,
        // so it is valid only during the callback.
        if (count != 0 && m_Entries[j].callback != nullptr)
            m_Entries[j].callback(list.Data(), count);
    }
}

void TransformHierarchyChangeDispatch::DispatchAncestors(TransformHierarchy& hierarchy, int32_t node,
                                                         uint32_t kind)
{
    if (node == -1 || m_UsedMask == 0)
        return;
    uint32_t depth = 0;
    // Counts the node and all its ancestors, the most one system can receive: a node two levels
    // below the root gives 3.
    for (int32_t n = node; n != -1; n = hierarchy.parentIndices[n])
        ++depth;
    TemporaryRefList list(depth);
    for (int j = 0; j < kMaxSystems; ++j)
    {
        if ((m_Entries[j].interestKinds & kind) == 0)
            continue;
        const uint32_t bit = 1u << j;
        int32_t count = 0;
        // Starts with the given node and climbs, so a callback sees the nearest nodes first and
        // the root last.
        for (int32_t n = node; n != -1; n = hierarchy.parentIndices[n])
        {
            if ((hierarchy.hierarchyChangeInterest[n] & bit) != 0)
                list.Data()[count++] = TransformRef{&hierarchy, static_cast<uint32_t>(n)};
        }
        if (count != 0 && m_Entries[j].callback != nullptr)
            m_Entries[j].callback(list.Data(), count);
    }
}
