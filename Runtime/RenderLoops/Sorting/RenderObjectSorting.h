#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/RenderLoops/Sorting/RenderListEntry.h"

#include <cstddef>
#include <cstdint>

struct RenderNodeQueue;

// What the orders read besides the sorted elements: the objects the forward and motion-vector items
// index, the render nodes, and whether opaque objects go front to back.
struct RenderObjectSortContext
{
    const RenderListEntry* objects = nullptr;
    const RenderNodeQueue* nodes = nullptr;
    bool frontToBack = false;
};

// Strict orders of the render loops.
bool ForwardOpaqueLess(const RenderObjectSortContext& context, const ForwardPassEntry& a, const ForwardPassEntry& b);
bool ForwardTransparentLess(const RenderObjectSortContext& context, const ForwardPassEntry& a,
                            const ForwardPassEntry& b);
bool DeferredObjectLess(const RenderObjectSortContext& context, const RenderListEntry& a, const RenderListEntry& b);
bool LightPrePassObjectLess(const RenderObjectSortContext& context, const RenderListEntry& a,
                            const RenderListEntry& b);
bool MotionVectorLess(const RenderObjectSortContext& context, const MotionVectorItem& a, const MotionVectorItem& b);

// What one sort did, for callers that want to know how it split the list.
struct RenderObjectSortStats
{
    uint32_t partitions = 0;
    uint32_t heapSorts = 0;
};

// In place, not stable: introspective sort that partitions ranges above 31 elements while its depth
// budget lasts, heap-sorts what is left above that size and finishes short ranges by insertion.
void SortForwardOpaque(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortContext& context,
                       RenderObjectSortStats* stats = nullptr);
void SortForwardTransparent(ForwardPassEntry* first, ForwardPassEntry* last, const RenderObjectSortContext& context,
                            RenderObjectSortStats* stats = nullptr);
void SortDeferredObjects(RenderListEntry* first, RenderListEntry* last, const RenderObjectSortContext& context,
                         RenderObjectSortStats* stats = nullptr);
void SortLightPrePassObjects(RenderListEntry* first, RenderListEntry* last, const RenderObjectSortContext& context,
                             RenderObjectSortStats* stats = nullptr);
void SortMotionVectorItems(MotionVectorItem* first, MotionVectorItem* last, const RenderObjectSortContext& context,
                           RenderObjectSortStats* stats = nullptr);

// The same in a worker job after the dependency; the elements and what the context points to stay
// untouched until the fence is waited on.
void ScheduleForwardSort(JobDoneFence& fence, ForwardPassEntry* first, ForwardPassEntry* last,
                         const RenderObjectSortContext& context, bool opaque, const JobDoneFence& dependency);
void ScheduleDeferredSort(JobDoneFence& fence, RenderListEntry* first, RenderListEntry* last,
                          const RenderObjectSortContext& context, const JobDoneFence& dependency);
void ScheduleMotionVectorSort(JobDoneFence& fence, MotionVectorItem* first, MotionVectorItem* last,
                              const RenderObjectSortContext& context, const JobDoneFence& dependency);
