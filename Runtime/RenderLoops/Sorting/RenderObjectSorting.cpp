/*
 * Puts the render loops' draw lists into order, either at once or in a worker job. Each comparison
 * walks a fixed list of keys and stops at the first one that differs, reading the render nodes
 * through the context and, for forward and motion-vector lists, the objects as well. The Sort
 * functions hand one of these comparisons to a shared introspective sort that works in place on
 * the caller's array. The Schedule functions copy the context into a job record and run the same
 * Sort functions behind a dependency. That copy is shallow, so the arrays it points to must
 * outlive the job.
 */
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>
#include <utility>

namespace
{
// Up to 31 elements go to insertion sort; 32 is the smallest range that gets partitioned.
const ptrdiff_t kInsertionSortLimit = 31;
const ptrdiff_t kNintherLimit = 64;
const uint32_t kNoSortingGroup = 0xFFFFF;

// Three-way result of one key: negative when a goes first, positive when b does, 0 to go on.
template <typename T>
int Ascending(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename T>
int Descending(T a, T b)
{
    return Ascending(b, a);
}

uint32_t DistanceBucket(float sortValue)
{
    uint32_t bits;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules.
    std::memcpy(&bits, &sortValue, sizeof(bits));
    return bits >> 24;
}

// The dynamic index sits in the upper half and outweighs the other: lightmap 5 with dynamic 0
// gives 5, lightmap 0 with dynamic 1 gives 65536.
uint32_t LightmapWord(const RenderNode& node)
{
    return uint32_t(node.lightmapIndex) | uint32_t(node.dynamicLightmapIndex) << 16;
}

// An entry without a shader counts as 0, so the comparisons need no null test of their own.
int32_t ShaderId(const RenderListEntry& entry)
{
    return entry.shader != nullptr ? entry.shader->GetInstanceID() : 0;
}

const RenderNode& NodeOf(const RenderObjectSortContext& context, const RenderListEntry& entry)
{
    return context.nodes->nodes[entry.nodeIndex];
}

// The low 12 bits do not matter here: every word from 0xFFFFF000 up means no group.
bool InSortingGroup(uint32_t groupWord)
{
    return (groupWord >> 12) != kNoSortingGroup;
}

// Statically batched objects first, then by batch, static-batch mesh and first sub-mesh; 0 when neither
// is statically batched (the order goes on), 2 when both are and every key is equal (ties end here).
int StaticBatchOrder(const RenderListEntry& a, const RenderNode& na, const RenderListEntry& b, const RenderNode& nb)
{
    const bool staticA = na.staticBatchSubMeshCount != 0;
    const bool staticB = nb.staticBatchSubMeshCount != 0;
    if (staticA != staticB)
        return staticA ? -1 : 1;
    if (!staticA)
        return 0;
    if (int r = Ascending(a.batchWord, b.batchWord))
        return r;
    if (int r = Ascending(na.staticBatchId, nb.staticBatchId))
        return r;
    if (int r = Ascending(na.staticBatchSubMeshStart, nb.staticBatchSubMeshStart))
        return r;
    // Because 2 is not negative, a caller's batch < 0 is false for either argument order, which
    // keeps the comparison strict.
    return 2;
}

bool FirstPass(const ForwardPassEntry& entry)
{
    return (entry.passInfo & ForwardPassEntry::kFirstPass) != 0;
}

uint32_t PassIndex(const ForwardPassEntry& entry)
{
    return entry.passInfo & ForwardPassEntry::kPassIndexMask;
}

// Deferred and light pre-pass objects: equal up to the distance when 0 is returned.
int DeferredOrder(const RenderObjectSortContext& context, const RenderListEntry& a, const RenderListEntry& b,
                  bool* tied)
{
    *tied = false;
    if (int r = Ascending(a.sortingKey, b.sortingKey))
        return r;
    if (int r = Ascending(a.queue, b.queue))
        return r;
    const RenderNode& na = NodeOf(context, a);
    const RenderNode& nb = NodeOf(context, b);
    const int batch = StaticBatchOrder(a, na, b, nb);
    // The flag is needed because a bare 0 would let LightPrePassObjectLess go on to its tie-break.
    if (batch == 2)
    {
        *tied = true;
        return 0;
    }
    if (batch != 0)
        return batch;
    // Pairs with a statically batched object have returned by now, so distance does not affect
    // them. The coarse bucket leaves room for lightmap and batch grouping among objects at similar
    // distances; the exact sortValue comes last.
    if (context.frontToBack)
        if (int r = Ascending(DistanceBucket(a.sortValue), DistanceBucket(b.sortValue)))
            return r;
    if (int r = Ascending(LightmapWord(na), LightmapWord(nb)))
        return r;
    if (int r = Ascending(a.batchWord, b.batchWord))
        return r;
    if (int r = Descending(a.subMeshAndBatchId, b.subMeshAndBatchId))
        return r;
    return Descending(a.sortValue, b.sortValue);
}

// The sort: introspective, over a strict less-than.
template <typename T, typename Less>
T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    // For 5, 9, 7 the first test holds, 9 < 7 fails and 5 < 7 holds, so c, the 7, is returned.
    if (less(*a, *b))
        return less(*b, *c) ? b : (less(*a, *c) ? c : a);
    return less(*a, *c) ? a : (less(*b, *c) ? c : b);
}

template <typename T, typename Less>
T* ChoosePivot(T* first, T* last, Less& less)
{
    const ptrdiff_t count = last - first;
    T* middle = first + count / 2;
    if (count <= kNintherLimit)
        return MedianOfThree(first, middle, last - 1, less);
    // Longer ranges use the median of three medians, which makes lopsided splits on patterned
    // input less likely. With 80 elements step is 10 and the samples lie at 0, 10, 20, then 30,
    // 40, 50, then 59, 69, 79.
    const ptrdiff_t step = count / 8;
    T* low = MedianOfThree(first, first + step, first + 2 * step, less);
    T* mid = MedianOfThree(middle - step, middle, middle + step, less);
    T* high = MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1, less);
    return MedianOfThree(low, mid, high, less);
}

// Hoare's scheme around the pivot moved to the front: both sides come out non-empty.
template <typename T, typename Less>
T* Partition(T* first, T* last, Less& less)
{
    std::swap(*first, *ChoosePivot(first, last, less));
    // This has to be a copy, because the swaps below move the element at first.
    const T pivot = *first;
    T* i = first - 1;
    T* j = last;
    for (;;)
    {
        // Neither scan tests its bounds. In the first round the pivot at first stops both, and
        // after a swap the exchanged elements do. This relies on a strict less: one that is true
        // for equal elements would run past the ends.
        do
            ++i;
        while (less(*i, pivot));
        do
            --j;
        while (less(pivot, *j));
        // Equal elements stop both scans and are swapped, which keeps the sides balanced: four
        // equal ones give two swaps, then i at 2 and j at 1, so a split into 2 and 2.
        if (i >= j)
            return j + 1;
        std::swap(*i, *j);
    }
}

// Lets the element at root sink until no child is greater. Both subtrees below root must already
// be heaps with their greatest element on top.
template <typename T, typename Less>
void SiftDown(T* first, ptrdiff_t root, ptrdiff_t count, Less& less)
{
    for (;;)
    {
        ptrdiff_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(first[child], first[child + 1]))
            ++child;
        if (!less(first[root], first[child]))
            return;
        std::swap(first[root], first[child]);
        root = child;
    }
}

template <typename T, typename Less>
void HeapSort(T* first, T* last, Less& less)
{
    const ptrdiff_t count = last - first;
    // Starts at the last element that has a child and walks to the front: with 5 elements, root 1
    // and then root 0.
    for (ptrdiff_t root = count / 2; root-- > 0;)
        SiftDown(first, root, count, less);
    // Each round moves the greatest element left in the heap to its final place behind the
    // shrinking heap.
    for (ptrdiff_t end = count; end-- > 1;)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

template <typename T, typename Less>
void InsertionSort(T* first, T* last, Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = *i;
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = *(j - 1);
        *j = value;
    }
}

// The budget starts at the element count and shrinks to about three quarters with each partition:
// 32 goes to 24, 18, 13, 9, 6, 4, 3, 1 and 0, so at most nine partitions follow one another on one
// path. This bounds what bad pivots can cost before heap sort takes over.
template <typename T, typename Less>
void IntroSortRange(T* first, T* last, ptrdiff_t budget, Less& less, RenderObjectSortStats* stats)
{
    while (last - first > kInsertionSortLimit && budget > 0)
    {
        T* split = Partition(first, last, less);
        if (stats != nullptr)
            ++stats->partitions;
        budget = budget / 2 + budget / 4;
        // Recursing into the shorter side and looping on the longer one keeps the stack depth
        // logarithmic even when the splits are lopsided.
        if (split - first < last - split)
        {
            IntroSortRange(first, split, budget, less, stats);
            first = split;
        }
        else
        {
            IntroSortRange(split, last, budget, less, stats);
            last = split;
        }
    }
    // A range that is still long here has used up its budget.
    if (last - first > kInsertionSortLimit)
    {
        HeapSort(first, last, less);
        if (stats != nullptr)
            ++stats->heapSorts;
    }
    else if (last - first >= 2)
        InsertionSort(first, last, less);
}

// The counters in stats are added to, not reset, so one object can sum up several sorts.
template <typename T, typename Order>
void SortWith(T* first, T* last, const RenderObjectSortContext& context, Order order, RenderObjectSortStats* stats)
{
    auto less = [&context, order](const T& a, const T& b) { return order(context, a, b); };
    IntroSortRange(first, last, last - first, less, stats);
}

// A sort job's record: the range and a copy of the context; the job frees it.
template <typename T>
struct SortJob
{
    T* first;
    T* last;
    RenderObjectSortContext context;
    void (*sort)(T*, T*, const RenderObjectSortContext&, RenderObjectSortStats*);
};

// Takes ownership of the record, which has to be freed under the same memory label that
// ScheduleSort allocated it with.
template <typename T>
void RunSortJob(void* userData)
{
    SortJob<T>* job = static_cast<SortJob<T>*>(userData);
    job->sort(job->first, job->last, job->context, nullptr);
    PLIMO_DELETE(job, kMemTempJobAlloc);
}

template <typename T>
void ScheduleSort(JobDoneFence& fence, T* first, T* last, const RenderObjectSortContext& context,
                  void (*sort)(T*, T*, const RenderObjectSortContext&, RenderObjectSortStats*),
                  const JobDoneFence& dependency)
{
    SortJob<T>* job = PLIMO_NEW(SortJob<T>, kMemTempJobAlloc)(SortJob<T>{first, last, context, sort});
    // Without a job queue the sort is finished on the calling thread before the return, and the
    // fence stays as it was passed in.
    if (GetJobQueue() == nullptr)
    {
        RunSortJob<T>(job);
        return;
    }
    ScheduleJobDepends(&fence, &RunSortJob<T>, job, dependency);
}
} // namespace

bool ForwardOpaqueLess(const RenderObjectSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    const RenderListEntry& ea = context.objects[a.objectIndex];
    const RenderListEntry& eb = context.objects[b.objectIndex];
    if (int r = Ascending(ea.sortingKey, eb.sortingKey))
        return r < 0;
    if (int r = Ascending(ea.queue, eb.queue))
        return r < 0;
    // This key stands above batching and distance, so within one sortingKey and queue the first
    // passes precede all others.
    if (FirstPass(a) != FirstPass(b))
        return FirstPass(a);
    const RenderNode& na = NodeOf(context, ea);
    const RenderNode& nb = NodeOf(context, eb);
    const int batch = StaticBatchOrder(ea, na, eb, nb);
    if (batch != 0)
        return batch < 0;
    if (context.frontToBack)
        if (int r = Ascending(DistanceBucket(ea.sortValue), DistanceBucket(eb.sortValue)))
            return r < 0;
    if (int r = Ascending(LightmapWord(na), LightmapWord(nb)))
        return r < 0;
    if (int r = Ascending(ShaderId(ea), ShaderId(eb)))
        return r < 0;
    if (int r = Ascending(ea.batchWord, eb.batchWord))
        return r < 0;
    if (int r = Ascending(PassIndex(a), PassIndex(b)))
        return r < 0;
    if (int r = Descending(ea.subMeshAndBatchId, eb.subMeshAndBatchId))
        return r < 0;
    if (int r = Descending(ea.sortValue, eb.sortValue))
        return r < 0;
    if (int r = Descending(na.sortTieBreak, nb.sortTieBreak))
        return r < 0;
    // Entries of different objects that tie on all keys above still get a fixed order, which an
    // unstable sort would not give.
    return a.objectIndex < b.objectIndex;
}

bool ForwardTransparentLess(const RenderObjectSortContext& context, const ForwardPassEntry& a,
                            const ForwardPassEntry& b)
{
    const RenderListEntry& ea = context.objects[a.objectIndex];
    const RenderListEntry& eb = context.objects[b.objectIndex];
    if (int r = Ascending(ea.sortingKey, eb.sortingKey))
        return r < 0;
    if (int r = Ascending(ea.queue, eb.queue))
        return r < 0;
    // The exact sortValue outranks the grouping keys here, since the result of blending depends on
    // the draw order.
    if (int r = Ascending(ea.sortValue, eb.sortValue))
        return r < 0;
    // Words without a group are the largest, so grouped objects go first at equal sortValue. Two
    // ungrouped words that differ in their low 12 bits decide nothing and fall through.
    if (ea.sortingGroup != eb.sortingGroup && (InSortingGroup(ea.sortingGroup) || InSortingGroup(eb.sortingGroup)))
        return ea.sortingGroup < eb.sortingGroup;
    const RenderNode& na = NodeOf(context, ea);
    const RenderNode& nb = NodeOf(context, eb);
    if (int r = Ascending(na.sortTieBreak, nb.sortTieBreak))
        return r < 0;
    if (ea.nodeIndex == eb.nodeIndex && ea.batchWord != eb.batchWord)
        if (int r = Ascending(ea.materialSlot, eb.materialSlot))
            return r < 0;
    if (FirstPass(a) != FirstPass(b))
        return FirstPass(a);
    const int batch = StaticBatchOrder(ea, na, eb, nb);
    if (batch != 0)
        return batch < 0;
    if (context.frontToBack)
        if (int r = Ascending(DistanceBucket(ea.sortValue), DistanceBucket(eb.sortValue)))
            return r < 0;
    if (int r = Ascending(LightmapWord(na), LightmapWord(nb)))
        return r < 0;
    if (int r = Ascending(ShaderId(ea), ShaderId(eb)))
        return r < 0;
    if (int r = Ascending(ea.batchWord, eb.batchWord))
        return r < 0;
    if (int r = Ascending(PassIndex(a), PassIndex(b)))
        return r < 0;
    return a.objectIndex < b.objectIndex;
}

bool DeferredObjectLess(const RenderObjectSortContext& context, const RenderListEntry& a, const RenderListEntry& b)
{
    bool tied;
    // The flag can be ignored: with or without a tie, 0 means that neither goes first.
    return DeferredOrder(context, a, b, &tied) < 0;
}

bool LightPrePassObjectLess(const RenderObjectSortContext& context, const RenderListEntry& a,
                            const RenderListEntry& b)
{
    bool tied;
    if (int r = DeferredOrder(context, a, b, &tied))
        return r < 0;
    if (tied)
        return false;
    return NodeOf(context, a).sortTieBreak > NodeOf(context, b).sortTieBreak;
}

bool MotionVectorLess(const RenderObjectSortContext& context, const MotionVectorItem& a, const MotionVectorItem& b)
{
    const RenderListEntry& ea = context.objects[a.objectIndex];
    const RenderListEntry& eb = context.objects[b.objectIndex];
    if (int r = Ascending(ea.sortingKey, eb.sortingKey))
        return r < 0;
    if (int r = Ascending(ea.queue, eb.queue))
        return r < 0;
    // Unlike in the other orders, the bucket counts here whatever frontToBack says.
    if (int r = Ascending(DistanceBucket(ea.sortValue), DistanceBucket(eb.sortValue)))
        return r < 0;
    if (int r = Descending(ea.subMeshAndBatchId, eb.subMeshAndBatchId))
        return r < 0;
    if (int r = Descending(ea.sortValue, eb.sortValue))
        return r < 0;
    if (int r = Descending(NodeOf(context, ea).sortTieBreak, NodeOf(context, eb).sortTieBreak))
        return r < 0;
    return a.objectIndex < b.objectIndex;
}

void SortForwardOpaque(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortContext& context,
                       RenderObjectSortStats* stats)
{
    SortWith(first, last, context, &ForwardOpaqueLess, stats);
}

void SortForwardTransparent(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortContext& context,
                            RenderObjectSortStats* stats)
{
    SortWith(first, last, context, &ForwardTransparentLess, stats);
}

void SortDeferredObjects(RenderListEntry* first, RenderListEntry* last, const RenderObjectSortContext& context,
                         RenderObjectSortStats* stats)
{
    SortWith(first, last, context, &DeferredObjectLess, stats);
}

void SortLightPrePassObjects(RenderListEntry* first, RenderListEntry* last, const RenderObjectSortContext& context,
                             RenderObjectSortStats* stats)
{
    SortWith(first, last, context, &LightPrePassObjectLess, stats);
}

void SortMotionVectorItems(MotionVectorItem* first, MotionVectorItem* last, const RenderObjectSortContext& context,
                           RenderObjectSortStats* stats)
{
    SortWith(first, last, context, &MotionVectorLess, stats);
}

void ScheduleForwardSort(JobDoneFence& fence, ForwardPassEntry* first, ForwardPassEntry* last,
                         const RenderObjectSortContext& context, bool opaque, const JobDoneFence& dependency)
{
    // The order is chosen now and travels in the job record as a function pointer.
    ScheduleSort(fence, first, last, context, opaque ? &SortForwardOpaque : &SortForwardTransparent, dependency);
}

void ScheduleDeferredSort(JobDoneFence& fence, RenderListEntry* first, RenderListEntry* last,
                          const RenderObjectSortContext& context, const JobDoneFence& dependency)
{
    ScheduleSort(fence, first, last, context, &SortDeferredObjects, dependency);
}

void ScheduleMotionVectorSort(JobDoneFence& fence, MotionVectorItem* first, MotionVectorItem* last,
                              const RenderObjectSortContext& context, const JobDoneFence& dependency)
{
    ScheduleSort(fence, first, last, context, &SortMotionVectorItems, dependency);
}
