// The render loops' sort orders over render-list entries of a small node queue, and the sort itself.
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// One node per object; the cases set the keys they compare.
class SortedObjects : public ::testing::Test
{
protected:
    RenderListEntry& AddObject(int16_t queue = 2000, float sortValue = -1.0f)
    {
        RenderListEntry entry;
        entry.nodeIndex = uint32_t(nodes.nodes.size());
        entry.queue = queue;
        entry.sortValue = sortValue;
        nodes.nodes.emplace_back();
        objects.push_back(entry);
        return objects.back();
    }
    RenderNode& NodeOf(size_t object) { return nodes.nodes[objects[object].nodeIndex]; }
    RenderObjectSortContext Context(bool frontToBack = false)
    {
        RenderObjectSortContext context;
        context.objects = objects.data();
        context.nodes = &nodes;
        context.frontToBack = frontToBack;
        return context;
    }
    static std::vector<uint32_t> Order(const std::vector<ForwardPassEntry>& passes)
    {
        std::vector<uint32_t> order;
        for (const ForwardPassEntry& pass : passes)
            order.push_back(pass.objectIndex * 10 + (pass.passInfo & 0xFF));
        return order;
    }

    RenderNodeQueue nodes;
    std::vector<RenderListEntry> objects;
};
} // namespace

// Opaque: base passes of a queue go before every additive pass; equal objects up to the distance put the
// nearer first; statically batched objects go before the others.
TEST_F(SortedObjects, OpaquePassesPutBasePassesFirstAndNearerObjectsFirst)
{
    AddObject(2000, -9.0f);
    AddObject(2000, -1.0f);
    AddObject(2000, -4.0f);
    NodeOf(2).staticBatchSubMeshCount = 1;
    std::vector<ForwardPassEntry> passes;
    for (uint32_t object = 0; object < 3; ++object)
    {
        passes.push_back(ForwardPassEntry{object, 0 | ForwardPassEntry::kFirstPass});
        passes.push_back(ForwardPassEntry{object, 1});
    }
    std::reverse(passes.begin(), passes.end());
    SortForwardOpaque(passes.data(), passes.data() + passes.size(), Context());
    EXPECT_EQ(Order(passes), (std::vector<uint32_t>{20, 10, 0, 21, 11, 1}));

    // A lower queue or sorting key goes first whatever the pass.
    objects[0].queue = 1000;
    SortForwardOpaque(passes.data(), passes.data() + passes.size(), Context());
    EXPECT_EQ(Order(passes), (std::vector<uint32_t>{0, 1, 20, 10, 21, 11}));
    objects[1].sortingKey = 1;
    SortForwardOpaque(passes.data(), passes.data() + passes.size(), Context());
    EXPECT_EQ(Order(passes), (std::vector<uint32_t>{0, 1, 20, 21, 10, 11}));
}

// Transparent: farther first; at equal distance the sorting-group word decides when one is in a group,
// and two objects outside groups fall through to the tie-break.
TEST_F(SortedObjects, TransparentObjectsAtOneDistanceFollowTheirGroupThenTheTieBreak)
{
    AddObject(3000, -4.0f);
    AddObject(3000, -4.0f).sortingGroup = 5u << 12;
    AddObject(3000, -4.0f);
    AddObject(3000, -16.0f);
    NodeOf(0).sortTieBreak = 7;
    NodeOf(2).sortTieBreak = 3;
    std::vector<ForwardPassEntry> passes;
    for (uint32_t object = 0; object < 4; ++object)
        passes.push_back(ForwardPassEntry{object, ForwardPassEntry::kFirstPass});
    SortForwardTransparent(passes.data(), passes.data() + passes.size(), Context());
    EXPECT_EQ(Order(passes), (std::vector<uint32_t>{30, 10, 20, 0}));
}

// The deferred, light pre-pass and motion-vector orders: lightmaps then batch words for the deferred
// objects, the tie-break after the distance for the pre-pass, and the distance bucket always for motion
// vectors.
TEST_F(SortedObjects, DeferredPrePassAndMotionVectorOrders)
{
    AddObject(2000, -2.0f).batchWord = 2;
    AddObject(2000, -2.0f).batchWord = 1;
    AddObject(2000, -2.0f).batchWord = 1;
    NodeOf(0).lightmapIndex = 0;
    NodeOf(1).sortTieBreak = 1;
    NodeOf(2).sortTieBreak = 9;
    std::vector<RenderListEntry> list = objects;
    SortLightPrePassObjects(list.data(), list.data() + list.size(), Context());
    EXPECT_EQ(list[0].nodeIndex, 0u) << "the lower lightmap word first";
    EXPECT_EQ(list[1].nodeIndex, 2u) << "the larger tie-break first";
    EXPECT_EQ(list[2].nodeIndex, 1u);
    list = objects;
    SortDeferredObjects(list.data(), list.data() + list.size(), Context());
    EXPECT_EQ(list[0].nodeIndex, 0u);

    objects[0].sortValue = -100.0f;
    std::vector<MotionVectorItem> items(3);
    for (uint32_t i = 0; i < 3; ++i)
        items[i].objectIndex = i;
    SortMotionVectorItems(items.data(), items.data() + items.size(), Context(false));
    EXPECT_EQ(items[0].objectIndex, 2u);
    EXPECT_EQ(items[1].objectIndex, 1u);
    EXPECT_EQ(items[2].objectIndex, 0u) << "the farther bucket last";
}

// Up to 31 elements are only insertion-sorted; 32 partition once. Any list comes out in order, also from
// a worker job after its dependency.
TEST_F(SortedObjects, ShortListsAreNotPartitionedAndEveryListComesOutOrdered)
{
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i)
    {
        RenderListEntry& entry = AddObject(int16_t(2000 + random() % 3), -float(random() % 50));
        entry.batchWord = random() % 4;
        entry.subMeshAndBatchId = random() % 3;
        NodeOf(size_t(i)).staticBatchSubMeshCount = uint16_t(random() % 5 == 0);
        NodeOf(size_t(i)).staticBatchId = int32_t(random() % 3);
    }
    for (uint32_t count : {31u, 32u})
    {
        std::vector<ForwardPassEntry> passes;
        for (uint32_t i = 0; i < count; ++i)
            passes.push_back(ForwardPassEntry{i, ForwardPassEntry::kFirstPass});
        RenderObjectSortStats stats;
        SortForwardOpaque(passes.data(), passes.data() + passes.size(), Context(), &stats);
        EXPECT_EQ(stats.partitions, count == 31 ? 0u : 1u) << count;
    }
    std::vector<ForwardPassEntry> passes;
    for (uint32_t i = 0; i < 1000; ++i)
        passes.push_back(ForwardPassEntry{i, random() % 2 != 0 ? ForwardPassEntry::kFirstPass : 1u});
    const RenderObjectSortContext context = Context(true);
    for (bool opaque : {true, false})
    {
        std::vector<ForwardPassEntry> sorted = passes;
        CreateJobSystemQueue();
        JobDoneFence fence;
        ScheduleForwardSort(fence, sorted.data(), sorted.data() + sorted.size(), context, opaque, JobDoneFence());
        WaitForJobFence(fence);
        DestroyJobSystemQueue();
        auto less = [&](const ForwardPassEntry& a, const ForwardPassEntry& b)
        { return opaque ? ForwardOpaqueLess(context, a, b) : ForwardTransparentLess(context, a, b); };
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less)) << opaque;
        std::vector<uint32_t> seen;
        for (const ForwardPassEntry& pass : sorted)
            seen.push_back(pass.objectIndex);
        std::sort(seen.begin(), seen.end());
        for (uint32_t i = 0; i < 1000; ++i)
            ASSERT_EQ(seen[i], i);
    }
    std::vector<RenderListEntry> list = objects;
    SortDeferredObjects(list.data(), list.data() + list.size(), context);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [&](const RenderListEntry& a, const RenderListEntry& b)
                               { return DeferredObjectLess(context, a, b); }));
}
