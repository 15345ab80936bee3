/*
 * Checks the culling functions on small hand-built records, first one rule at a time and then
 * through the scheduled jobs. Records and boxes sit in parallel arrays joined by index, and a
 * VisibleIndexList carries the surviving indices in storage the test owns. Range functions fill
 * such a list from a span of records, while list functions shrink one already filled, in place and
 * without reordering. The last test chains these steps through jobs, so it has to wait on the
 * fence before it reads a list.
 */
#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

// Which renderer records a camera culling keeps: the flag test, the view volume and the per-layer cull
// distances, in jobs over every renderer source.
namespace
{
// Culling only asks whether a record has a renderer; it never touches it.
BaseRenderer* SomeRenderer()
{
    // Only the address matters: it is non-null and stays valid for the whole run. Dereferencing
    // the result would be invalid, since an int lies behind it.
    static int storage;
    return reinterpret_cast<BaseRenderer*>(&storage);
}

// Builds a record that passes the flag test under CullingBoxParameters, so a case changes only
// what it is about. The low bits of flags stay zero, which means the record belongs to no
// level-of-detail group.
RendererCullNode NodeInLayer(uint32_t layer)
{
    RendererCullNode node;
    node.renderer = SomeRenderer();
    node.layer = layer;
    // Shares bit 0 with the mask set in CullingBoxParameters; a record with mask 2 has no bit in
    // common and is rejected.
    node.sceneCullingMask = 1;
    node.flags = 1u << 30;
    return node;
}

// The box -10..10 on every axis, normals inwards; the far plane (index 5) faces -z.
CullingParameters CullingBoxParameters()
{
    CullingParameters parameters;
    // A point is inside a plane when dot(normal, point) + w is not negative. For the first plane
    // that is x + 10 >= 0, for the second 10 - x >= 0.
    const Vector4f planes[6] = {{1, 0, 0, 10},  {-1, 0, 0, 10}, {0, 1, 0, 10},
                                {0, -1, 0, 10}, {0, 0, 1, 10},  {0, 0, -1, 10}};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = planes[i];
    parameters.cullingPlaneCount = 6;
    parameters.sceneCullingMask = 1;
    return parameters;
}

std::vector<int32_t> Indices(const VisibleIndexList& list)
{
    // Copies the first size entries, so the size must already be final and not negative.
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}
} // namespace

TEST(CullingJobs, TheFlagTestChecksLayerSceneRendererRemovalAndLevelOfDetail)
{
    // Provider 0 shows level 1 of group 3 and nothing of group 4.
    const uint8_t masks[5] = {0, 0, 0, 0b010, 0};
    // The group number in a record's flags indexes masks, and the 5 bounds it: group 3 reads
    // 0b010, while group 9 is past the end and hides the record. A record shows when its lodMask
    // shares a bit with that entry, so 0b110 & 0b010 passes and 0b100 & 0b010 gives zero.
    const CullingLODData lod[1] = {{masks, nullptr, 5}};
    struct Case
    {
        const char* what;
        std::function<void(RendererCullNode&, CullingParameters&)> change;
        bool visible;
    };
    const Case cases[] = {
        {"a plain record", [](RendererCullNode&, CullingParameters&) {}, true},
        {"layer 5 outside the culling mask",
         [](RendererCullNode& n, CullingParameters& p) { n.layer = 5, p.cullingMask = ~(1u << 5); }, false},
        {"layer 5 inside it",
         [](RendererCullNode& n, CullingParameters& p) { n.layer = 5, p.cullingMask = 1u << 5; }, true},
        {"no common scene", [](RendererCullNode& n, CullingParameters&) { n.sceneCullingMask = 2; }, false},
        {"no renderer", [](RendererCullNode& n, CullingParameters&) { n.renderer = nullptr; }, false},
        {"pending removal",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= RendererCullNode::kPendingRemoval; },
         false},
        {"a level the camera shows",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 3, n.lodMask = 0b010; }, true},
        {"in that level and the next",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 3, n.lodMask = 0b110; }, true},
        {"a level the camera does not show",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 3, n.lodMask = 0b100; }, false},
        {"a group shown at no level",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 4, n.lodMask = 0xFF; }, false},
        {"a group past the provider's records",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 9, n.lodMask = 0xFF; }, false},
        {"a provider without a choice",
         [](RendererCullNode& n, CullingParameters&) { n.flags |= 3, n.lodMask = 0b010, n.lodProvider = 1; },
         false},
        {"no group, whatever its mask", [](RendererCullNode& n, CullingParameters&) { n.lodMask = 0; }, true},
    };
    for (const Case& c : cases)
    {
        // Both are rebuilt for each case, because the change edits them in place and would
        // otherwise leak into the next one.
        RendererCullNode node = NodeInLayer(0);
        CullingParameters parameters = CullingBoxParameters();
        parameters.lodData = lod;
        // Only provider 0 exists, so the case with lodProvider 1 points past this count and must
        // come out hidden.
        parameters.lodDataCount = 1;
        c.change(node, parameters);
        EXPECT_EQ(IsNodeVisible(node, parameters), c.visible) << c.what;
        // The list filters apply the same test.
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // The list starts out holding index 0, as if an earlier step had kept it; the filter can
        // only leave it or shrink the size to 0.
        int32_t storage[1] = {0};
        VisibleIndexList list{storage, 1, 1};
        CullNodesByFlagsAndDistance(parameters, &node, &box, list);
        EXPECT_EQ(list.size, c.visible ? 1 : 0) << c.what;
    }
}

TEST(CullingJobs, ShadowsOnlyRecordsPassTheFlagTestButStayOutOfTheCamerasList)
{
    RendererCullNode nodes[3] = {NodeInLayer(0), NodeInLayer(0), NodeInLayer(0)};
    // Sets bit 31 beside the bit 30 that NodeInLayer gives. IsNodeVisible still accepts the
    // record, but the three list functions below must leave out index 1.
    nodes[1].flags = 3u << 30;
    const AABB boxes[3] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))};
    const CullingParameters parameters = CullingBoxParameters();
    EXPECT_TRUE(IsNodeVisible(nodes[1], parameters));
    int32_t storage[3];
    VisibleIndexList list{storage, 0, 3};
    CullNodeRangeByFlags(parameters, nodes, 0, 3, list);
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{0, 2}));
    int32_t all[3] = {0, 1, 2};
    VisibleIndexList filtered{all, 3, 3};
    FilterCameraVisibleNodes(parameters, nodes, boxes, filtered);
    EXPECT_EQ(Indices(filtered), (std::vector<int32_t>{0, 2}));
    // Reuses the storage of the first list; starting at size 0 makes the function write from the
    // front again.
    VisibleIndexList fused{storage, 0, 3};
    CullNodeRangeByFlagsAndFrustum(parameters, nodes, boxes, 0, 3, fused);
    EXPECT_EQ(Indices(fused), (std::vector<int32_t>{0, 2}));
}

TEST(CullingJobs, LayerCullDistancesAreSpheresAroundThePositionOrPlanesAlongTheFarPlane)
{
    struct Case
    {
        const char* what;
        LayerCullMode mode;
        float distance;
        AABB box;
        bool kept;
    };
    // Spherical mode compares the centre alone, so a box centred at 10.5 goes although it reaches
    // in to 5.5. Planar mode counts the extents: at z = 16 with half size 1 the near face lies at
    // 15, on the layer's plane, and is kept, while at z = 20 it lies at 19 and is dropped. A
    // distance of 0 means no limit.
    const Case cases[] = {
        {"spherical, no limit", kLayerCullSpherical, 0.0f, AABB(Vector3f(500, 0, 0), Vector3f(1, 1, 1)),
         true},
        {"spherical, centre beyond even though the box reaches closer", kLayerCullSpherical, 10.0f,
         AABB(Vector3f(10.5f, 0, 0), Vector3f(5, 5, 5)), false},
        {"spherical, centre inside", kLayerCullSpherical, 10.0f,
         AABB(Vector3f(0, 9.5f, 0), Vector3f(0, 0, 0)), true},
        {"spherical, centre on the sphere", kLayerCullSpherical, 10.0f,
         AABB(Vector3f(0, 0, 10), Vector3f(0, 0, 0)), true},
        {"planar, short of the layer's plane", kLayerCullPlanar, 15.0f,
         AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), true},
        {"planar, past it", kLayerCullPlanar, 15.0f, AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), false},
        {"planar, touching it", kLayerCullPlanar, 15.0f, AABB(Vector3f(0, 0, 16), Vector3f(1, 1, 1)), true},
        {"no distance culling", kLayerCullNone, 1.0f, AABB(Vector3f(0, 0, 900), Vector3f(0, 0, 0)), true},
    };
    for (const Case& c : cases)
    {
        CullingParameters parameters = CullingBoxParameters();
        parameters.layerCullMode = c.mode;
        parameters.layerCullDistances[7] = c.distance;
        // Another layer's limit does not apply.
        parameters.layerCullDistances[0] = 0.001f;
        const RendererCullNode node = NodeInLayer(7);
        EXPECT_EQ(IsNodeWithinLayerCullDistance(node, c.box, parameters), c.kept) << c.what;
        int32_t storage[1] = {0};
        VisibleIndexList list{storage, 1, 1};
        CullNodesByLayerCullDistance(parameters, &node, &c.box, list);
        EXPECT_EQ(list.size, c.kept ? 1 : 0) << c.what;
    }
}

TEST(CullingJobs, TheViewVolumeKeepsBoxesInsideOrTouchingItInOrder)
{
    // Against x <= 10, box 1 begins at 11 and is out, while box 2 begins at 10 and just touches.
    // Box 3 ends at z = -29, outside, and box 4 reaches up to y = -9.5, so it overlaps.
    const AABB boxes[5] = {
        AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(12, 0, 0), Vector3f(1, 1, 1)),
        AABB(Vector3f(11, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)),
        AABB(Vector3f(0, -10.5f, 0), Vector3f(1, 1, 1))};
    const CullingParameters parameters = CullingBoxParameters();
    int32_t storage[5];
    VisibleIndexList range{storage, 0, 5};
    // The range starts at 1, so box 0 is absent although it is inside. The indices written count
    // from the start of the array, not of the range.
    CullNodeRangeByFrustum(range, parameters, boxes, 1, 5);
    EXPECT_EQ(Indices(range), (std::vector<int32_t>{2, 4}));
    // Deliberately unsorted: dropping 3 must leave 4, 0, 2 in the order given.
    int32_t listed[4] = {4, 3, 0, 2};
    VisibleIndexList list{listed, 4, 4};
    CullNodesByFrustum(parameters, boxes, list);
    EXPECT_EQ(Indices(list), (std::vector<int32_t>{4, 0, 2}));
}

TEST(CullingJobs, ListBoundsStartInvertedAndGrowByEveryListedBox)
{
    const AABB boxes[3] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(4, -2, 3), Vector3f(1, 2, 3))};
    VisibleIndexList none{nullptr, 0, 0};
    const MinMaxAABB empty = CalculateNodeListBounds(boxes, none);
    // With minimum at +infinity and maximum at -infinity, the first box added replaces both, and
    // an empty list cannot be mistaken for a box at the origin.
    EXPECT_EQ(empty.m_Min.x, INFINITY);
    EXPECT_EQ(empty.m_Max.z, -INFINITY);
    int32_t listed[2] = {2, 0};
    // Box 2 spans (3, -4, 0) to (5, 0, 6) and box 0 spans -1 to 1 on each axis. Box 1, out at x =
    // 50, is not listed and must not widen the result.
    const MinMaxAABB both = CalculateNodeListBounds(boxes, VisibleIndexList{listed, 2, 2});
    EXPECT_EQ(both.m_Min, Vector3f(-1, -4, -1));
    EXPECT_EQ(both.m_Max, Vector3f(5, 1, 6));
}

namespace
{
// Atomic because the callback may run in several jobs at once.
std::atomic<int> s_CallbackRanges{0};

// Drops every record whose index is a multiple of 7, as a request's own test might.
void DropSevenths(const RendererCullNode*, const AABB*, VisibleIndexList& visible, void*)
{
    s_CallbackRanges.fetch_add(1);
    // Compacts in place: kept never passes i, so no index is overwritten before it is read, and
    // the order holds.
    int32_t kept = 0;
    for (int32_t i = 0; i < visible.size; ++i)
        if (visible.indices[i] % 7 != 0)
            visible.indices[kept++] = visible.indices[i];
    visible.size = kept;
}
} // namespace

TEST(CullingJobs, JobsOverEverySourceListWhatAPlainLoopWouldInOrder)
{
    RendererServicesScope services;
    // A scene source of 1,000 records in a row along x, every third in layer 3, and a camera's ten.
    std::vector<RendererCullNode> scene(1000);
    std::vector<AABB> sceneBoxes(1000);
    for (int i = 0; i < 1000; ++i)
    {
        scene[size_t(i)] = NodeInLayer(i % 3 == 0 ? 3 : 0);
        // Centres run from x = -30 to about 30.9. None falls on the 10.5 limit where a box just
        // touches: index 319 lies at -10.541 and index 320 at -10.48, so rounding cannot decide a
        // record.
        sceneBoxes[size_t(i)] = AABB(Vector3f(-30.0f + 0.061f * float(i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }
    std::vector<RendererCullNode> own(10, NodeInLayer(0));
    std::vector<AABB> ownBoxes(10, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    own[4].flags |= RendererCullNode::kPendingRemoval;

    CullingParameters parameters = CullingBoxParameters();
    parameters.cullingMask = ~(1u << 3);
    // The sources hold bare pointers into these vectors, which must not be resized or destroyed
    // until the jobs have finished.
    parameters.rendererSources[kDynamicSceneSource] = {sceneBoxes.data(), scene.data(), scene.size()};
    parameters.rendererSources[kCameraIntermediateSource] = {ownBoxes.data(), own.data(), own.size()};
    parameters.cullCallback = &DropSevenths;

    std::vector<int32_t> storage[kRendererSourceCount];
    VisibleIndexList lists[kRendererSourceCount];
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        storage[k].resize(parameters.rendererSources[k].count);
        // The size starts at -1, a value no finished list has, so sources without records also
        // need theirs set to 0.
        lists[k] = VisibleIndexList{storage[k].data(), -1, int32_t(storage[k].size())};
    }
    s_CallbackRanges = 0;
    JobDoneFence fence;
    ScheduleSceneCullingJobs(fence, JobDoneFence(), parameters, lists);
    WaitForJobFence(fence);

    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        const CullingRendererSource& source = parameters.rendererSources[k];
        std::vector<int32_t> expected;
        // The same rules as the jobs, one record at a time: 10.5 is the plane at 10 plus the half
        // size 0.5. The camera's boxes sit at 0 and always pass that part, leaving 1, 2, 3, 5, 6,
        // 8, 9 after index 4's removal and the callback.
        for (int32_t i = 0; i < int32_t(source.count); ++i)
            if (IsNodeVisible(source.nodes[i], parameters) &&
                std::fabs(source.bounds[i].m_Center.x) <= 10.5f && i % 7 != 0)
                expected.push_back(i);
        EXPECT_EQ(Indices(lists[k]), expected) << "source " << k;
    }
    // Guards against the comparison above passing merely because both sides were empty.
    EXPECT_FALSE(lists[kDynamicSceneSource].size == 0);
    // The callback runs once per range: the scene's split by the job system's rule, the camera's one.
    JobRange ranges[kMaxParallelForRanges];
    EXPECT_EQ(s_CallbackRanges.load(), int(PrepareParallelForRanges(ranges, 1000, 256)) + 1);

    // Nothing to cull: no jobs, empty lists and an empty fence.
    CullingParameters nothing = CullingBoxParameters();
    JobDoneFence none;
    // The lists still hold the previous run's sizes, so the zero checked below has to come from
    // this call.
    ScheduleSceneCullingJobs(none, JobDoneFence(), nothing, lists);
    EXPECT_TRUE(IsJobFenceDone(none));
    EXPECT_EQ(lists[kDynamicSceneSource].size, 0);
}
