/*
 * Checks skeleton creation, copying, ID maps and the conversions between local and global poses,
 * as transforms and as matrices. Expected values are worked out by hand or come from a second
 * route, with LocalPoseToGlobal serving as the reference for the chain functions, which refresh
 * just the nodes from a start node up to a stop node. Fresh poses hold identity transforms, so an
 * entry still at identity, or at a marker value, shows that a call left it alone. A chain that
 * stops below the root takes the global of the stop node's parent as given, so that entry has to
 * be valid beforehand.
 */
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Sine and cosine of 45°, so the quaternion (0, 0, kHalfSqrt2, kHalfSqrt2) turns by 90° about z.
const float kHalfSqrt2 = std::sqrt(0.5f);

// root(0) <- a(1) <- b(2) <- c(3), and root <- d(4).
struct SkeletonChainFixture
{
    // Members are initialised in declaration order: the skeleton is made from the allocator, and
    // the poses take their node count from the skeleton, so this order has to stay.
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 5, 0);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonChainFixture()
    {
        // Every parent has a lower index than its child. Node 4 hangs beside the chain, so a walk
        // up from node 3 does not pass it and it can show stray writes.
        const int32_t parents[5] = {-1, 0, 1, 2, 0};
        for (uint32_t i = 0; i < 5; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = 100 + i;
            local->m_X[i].t = float3(float(i), 1, 0);
            // The x part grows with the index, so each node turns differently: node 3 gets (0.3,
            // 0, 0.2, 1) before normalising. A parent that is skipped then shows in the result.
            local->m_X[i].q = math::Normalize(float4(0.1f * float(i), 0, 0.2f, 1));
            local->m_X[i].s = float3(1, 2, 1, 1);
        }
    }
};
} // namespace

TEST(KinevraSkeletonOps, CreatorsLayOutTheirRecords)
{
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 3, 2);
    EXPECT_EQ(skeleton->m_Node[2].m_ParentId, -1);
    EXPECT_EQ(skeleton->m_Node[2].m_AxesId, -1);
    EXPECT_EQ(skeleton->m_ID[1], 0u);
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Type, 3u);
    // A fresh limit is inverted, with its minimum of 1 above its maximum of -1, so the x range
    // contains no value.
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Limit.m_Min.x, 1);
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Limit.m_Max.x, -1);
    // Every axes record starts unmirrored in all four sign components, between identity rotations.
    for (uint32_t i = 0; i < skeleton->m_AxesCount; ++i)
    {
        const Axes& axes = skeleton->m_AxesArray[i];
        const float sgn[4] = {axes.m_Sgn.x, axes.m_Sgn.y, axes.m_Sgn.z, axes.m_Sgn.w};
        const float pre[4] = {axes.m_PreQ.x, axes.m_PreQ.y, axes.m_PreQ.z, axes.m_PreQ.w};
        const float post[4] = {axes.m_PostQ.x, axes.m_PostQ.y, axes.m_PostQ.z, axes.m_PostQ.w};
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(sgn[c], 1.0f) << i << " component " << c;
            EXPECT_EQ(pre[c], c == 3 ? 1.0f : 0.0f) << i << " component " << c;
            EXPECT_EQ(post[c], c == 3 ? 1.0f : 0.0f) << i << " component " << c;
        }
        EXPECT_EQ(axes.m_Length, 1) << i;
    }

    // With the earlier requests dropped, index 0 is the pose record and index 1 its matrix array:
    // three matrices of four 16-byte columns, 3 * 64 = 192 bytes.
    allocator.requests.clear();
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    ASSERT_EQ(allocator.requests.size(), 2u);
    EXPECT_EQ(allocator.requests[1].size, 3u * 64u);
    EXPECT_EQ(allocator.requests[1].align, 16u);
    EXPECT_EQ(matrices->m_Count, 3u);
    EXPECT_EQ(matrices->m_X[2].c1.y, 1);
    // The translation column starts with w = 0, so a fresh matrix is not a full 4x4 identity.
    EXPECT_EQ(matrices->m_X[2].c3.w, 0);

    const SkeletonMaskElement elements[] = {{11, 0.5f}, {22, 1}};
    SkeletonMask* mask = CreateSkeletonMask(2, elements, allocator);
    EXPECT_EQ(mask->m_Count, 2u);
    EXPECT_EQ(mask->m_Data[1].m_PathHash, 22u);
    EXPECT_EQ(mask->m_Data[0].m_Weight, 0.5f);
    SkeletonMask* emptyMask = CreateSkeletonMask(0, nullptr, allocator);
    EXPECT_TRUE(emptyMask->m_Data.IsNull());

    Skeleton* empty = CreateSkeleton(allocator, 0, 0);
    SkeletonPose* emptyPose = CreateSkeletonPose(*empty, allocator);
    EXPECT_EQ(emptyPose->m_Count, 0u);
    EXPECT_TRUE(emptyPose->m_X.IsNull());
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    // One side has a null array, so neither direction may move anything; the identity rotation
    // checked below has to survive both copies. The conversion after them also has to cope with
    // zero nodes.
    CopySkeletonPose(*emptyPose, *pose);
    CopySkeletonPose(*pose, *emptyPose);
    LocalPoseToGlobal(*empty, *emptyPose, *emptyPose);
    EXPECT_EQ(pose->m_X[0].q.w, 1);

    DestroySkeletonMask(mask, allocator);
    DestroySkeletonMask(emptyMask, allocator);
    DestroySkeletonMatrixPose(matrices, allocator);
    DestroySkeletonPose(emptyPose, allocator);
    DestroySkeletonPose(pose, allocator);
    DestroySkeletonPose(nullptr, allocator);
    DestroySkeletonMatrixPose(nullptr, allocator);
    DestroySkeletonMask(nullptr, allocator);
    // Without nodes and axes the empty skeleton is a single allocation, so releasing the record is
    // enough. A leftover array would push the count below above 4.
    allocator.Deallocate(empty);
    EXPECT_EQ(allocator.LiveCount(), 4u); // the skeleton: record, nodes, IDs, axes
}

TEST(KinevraSkeletonOps, CopiesAndScatterStopAtTheirCounts)
{
    CountingAllocator allocator;
    SkeletonPose* five = CreateSkeletonPose(allocator, 5);
    SkeletonPose* three = CreateSkeletonPose(allocator, 3);
    for (uint32_t i = 0; i < 5; ++i)
        five->m_X[i].t = float3(float(i + 1), 0, 0);
    // The smaller count bounds the copy: min(5, 3) = 3 entries, so nothing is written behind the
    // end of the target.
    CopySkeletonPose(*five, *three);
    EXPECT_EQ(three->m_X[2].t.x, 3);
    three->m_X[0].t.x = 9;
    // With the shorter pose as source, entries 0 to 2 are replaced while entry 3 keeps its 4.
    CopySkeletonPose(*three, *five);
    EXPECT_EQ(five->m_X[0].t.x, 9);
    EXPECT_EQ(five->m_X[3].t.x, 4);

    // The list is indexed by source entry and names the target: source 0 (x = 9) goes to entry 4,
    // source 1 (x = 2) to entry 0. The count of 2 leaves source 2 out.
    const int32_t indices[] = {4, 0};
    ScatterSkeletonPose(*three, *five, 2, indices);
    EXPECT_EQ(five->m_X[4].t.x, 9);
    EXPECT_EQ(five->m_X[0].t.x, 2);

    Skeleton* source = CreateSkeleton(allocator, 2, 1);
    // The values set here differ from what a new skeleton holds (parent -1, ID 0, length 1), so an
    // array that is not copied shows up.
    source->m_Node[1].m_ParentId = 0;
    source->m_Node[1].m_AxesId = 0;
    source->m_ID[1] = 42;
    source->m_AxesArray[0].m_Length = 3;
    Skeleton* copy = CreateSkeleton(allocator, 2, 1);
    CopySkeleton(*source, *copy);
    EXPECT_EQ(copy->m_Node[1].m_ParentId, 0);
    EXPECT_EQ(copy->m_ID[1], 42u);
    EXPECT_EQ(copy->m_AxesArray[0].m_Length, 3);
    allocator.Reset();
}

TEST(KinevraSkeletonOps, LookUpsAndIndexMaps)
{
    CountingAllocator allocator;
    Skeleton* from = CreateSkeleton(allocator, 4, 0);
    Skeleton* to = CreateSkeleton(allocator, 3, 0);
    // ID 6 occurs twice on both sides. Source nodes 1 and 3 both find target node 0, and target
    // node 2 is not reached because the search ends at the first match.
    const uint32_t fromIds[] = {5, 6, 7, 6};
    const uint32_t toIds[] = {6, 9, 6};
    for (uint32_t i = 0; i < 4; ++i)
        from->m_ID[i] = fromIds[i];
    for (uint32_t i = 0; i < 3; ++i)
        to->m_ID[i] = toIds[i];
    EXPECT_EQ(FindSkeletonNodeById(*to, 6), 0); // the first of two
    EXPECT_EQ(FindSkeletonNodeById(*to, 5), -1);
    int32_t indices[4];
    MapSkeletonNodesById(indices, *from, *to);
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(indices[3], 0);
    // Seeded with 7 so that the -1 results prove unmapped entries are written, not skipped. The
    // size follows the target skeleton, not the length of the map.
    int32_t reverse[3] = {7, 7, 7};
    InvertNodeIndexMap(reverse, indices, *from, *to);
    EXPECT_EQ(reverse[0], 3); // nodes 1 and 3 both map to 0: the later wins
    EXPECT_EQ(reverse[1], -1);
    EXPECT_EQ(reverse[2], -1);
    allocator.Reset();
}

TEST(KinevraSkeletonOps, CompositionOfAChildUnderARotatedScaledRoot)
{
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 0);
    skeleton->m_Node[1].m_ParentId = 0;
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    local->m_X[0].t = float3(0, 2, 0);
    local->m_X[0].q = float4(0, 0, kHalfSqrt2, kHalfSqrt2);
    local->m_X[0].s = float3(2, 2, 2);
    // The child's offset (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and added to the
    // root's (0, 2, 0), which gives (0, 4, 0).
    local->m_X[1].t = float3(1, 0, 0);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    LocalPoseToGlobal(*skeleton, *local, *global);
    EXPECT_NEAR(global->m_X[1].t.x, 0, 1e-4f);
    EXPECT_NEAR(global->m_X[1].t.y, 4, 1e-4f);
    ExpectNear(global->m_X[1].q, local->m_X[0].q);
    ExpectNear(global->m_X[1].s, float3(2, 2, 2), false);

    // And back: the local transform of the child is recovered.
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    GlobalChainToLocal(*skeleton, *global, *back, 1, 0);
    ExpectNear(back->m_X[1].t, float3(1, 0, 0), false);
    ExpectNear(back->m_X[0].t, float3(0, 2, 0), false);
    allocator.Reset();
}

TEST(KinevraSkeletonOps, TinyParentScalesGiveZeroBelowTheThresholdOnly)
{
    struct Case
    {
        float parentScale;
        bool divides;
    };
    // The cut-off works on the magnitude and leaves out 1e-9 itself: there the offset gives 2e-9 /
    // 1e-9 = 2 and the scale 1e-9 / 1e-9 = 1, while 5e-10 of either sign gives 0 instead of a
    // quotient of size 4.
    for (const Case& c : {Case{5e-10f, false}, Case{1e-9f, true}, Case{-5e-10f, false}})
    {
        SCOPED_TRACE(c.parentScale);
        CountingAllocator allocator;
        Skeleton* skeleton = CreateSkeleton(allocator, 2, 0);
        skeleton->m_Node[1].m_ParentId = 0;
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        global->m_X[0].s = float3(c.parentScale, 1, 1);
        global->m_X[1].t = float3(2e-9f, 3, 0);
        global->m_X[1].s = float3(1e-9f, 1, 1);
        SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
        // Start and stop are both node 1, so it alone is converted, against the global of node 0.
        GlobalChainToLocal(*skeleton, *global, *local, 1, 1);
        if (c.divides)
        {
            EXPECT_NEAR(local->m_X[1].t.x, 2, 1e-5f);
            EXPECT_NEAR(local->m_X[1].s.x, 1, 1e-5f);
        }
        else
        {
            EXPECT_EQ(local->m_X[1].t.x, 0);
            EXPECT_EQ(local->m_X[1].s.x, 0);
        }
        EXPECT_FALSE(std::isinf(local->m_X[1].t.x) || std::isnan(local->m_X[1].s.x));
        // Components are judged one by one: the parent's y scale is 1, so 3 / 1 = 3 stays even
        // where x became 0.
        EXPECT_EQ(local->m_X[1].t.y, 3);
        allocator.Reset();
    }
}

TEST(KinevraSkeletonOps, ChainsRecomputeExactlyTheirNodes)
{
    SkeletonChainFixture f;
    LocalPoseToGlobal(*f.skeleton, *f.local, *f.global);
    SkeletonPose* whole = CreateSkeletonPose(*f.skeleton, f.allocator);
    CopySkeletonPose(*f.global, *whole);

    // Change a and c locally; the chain (c, a) refreshes a, b and c from the root's valid global.
    f.local->m_X[1].t = float3(5, 5, 5);
    f.local->m_X[3].q = float4(0, 1, 0, 0);
    SkeletonPose* chain = CreateSkeletonPose(*f.skeleton, f.allocator);
    // Copied before f.global is recomputed: the chain has to start from stale globals, otherwise
    // the comparison would pass even if the call did nothing.
    CopySkeletonPose(*f.global, *chain);
    // Node b has no local change, but its global hangs on a, so the nodes in between have to be
    // refreshed too.
    LocalChainToGlobal(*f.skeleton, *f.local, *chain, 3, 1);
    LocalPoseToGlobal(*f.skeleton, *f.local, *f.global);
    for (int n : {1, 2, 3})
        ExpectNear(chain->m_X[n].t, f.global->m_X[n].t, false);
    ExpectNear(chain->m_X[3].q, f.global->m_X[3].q);
    EXPECT_EQ(std::memcmp(&chain->m_X[4], &whole->m_X[4], sizeof(xform)), 0);
    EXPECT_EQ(std::memcmp(&chain->m_X[0], &whole->m_X[0], sizeof(xform)), 0);

    // A stop node that is not an ancestor recomputes up to the root.
    SkeletonPose* toRoot = CreateSkeletonPose(*f.skeleton, f.allocator);
    // The output starts at identity, so the root's own offset (0, 1, 0) reaches node 3 only if
    // node 0 is recomputed as well.
    LocalChainToGlobal(*f.skeleton, *f.local, *toRoot, 3, 4);
    ExpectNear(toRoot->m_X[3].t, f.global->m_X[3].t, false);

    // Global back to local along the chain, up to and including the stop node.
    SkeletonPose* locals = CreateSkeletonPose(*f.skeleton, f.allocator);
    GlobalChainToLocal(*f.skeleton, *f.global, *locals, 3, 2);
    ExpectNear(locals->m_X[3].t, f.local->m_X[3].t, false);
    ExpectNear(locals->m_X[2].s, f.local->m_X[2].s, false);
    EXPECT_EQ(locals->m_X[1].t.x, 0); // past the stop node: untouched
}

TEST(KinevraSkeletonOps, InPlaceChainWithNodeAsStopChangesOnlyThatNode)
{
    SkeletonChainFixture f;
    LocalPoseToGlobal(*f.skeleton, *f.local, *f.global);
    SkeletonPose* pose = CreateSkeletonPose(*f.skeleton, f.allocator);
    CopySkeletonPose(*f.local, *pose);
    // Saved before entry 1 is replaced by a global, which is why that entry is compared with
    // f.global below and not with this copy.
    const xform before[5] = {pose->m_X[0], pose->m_X[1], pose->m_X[2], pose->m_X[3], pose->m_X[4]};
    // Node 2's parent entry holds a global already; only node 2 becomes global.
    pose->m_X[1] = f.global->m_X[1];
    // The pose mixes spaces here: entry 1 is global, the others local. A walk past node 2 would
    // apply the root to entry 1 a second time.
    LocalChainToGlobal(*f.skeleton, *pose, *pose, 2, 2);
    ExpectNear(pose->m_X[2].t, f.global->m_X[2].t, false);
    EXPECT_EQ(std::memcmp(&pose->m_X[1], &f.global->m_X[1], sizeof(xform)), 0);
    for (int n : {0, 3, 4})
        EXPECT_EQ(std::memcmp(&pose->m_X[n], &before[n], sizeof(xform)), 0) << n;
}

TEST(KinevraSkeletonOps, RotationChainsTouchOnlyRotations)
{
    SkeletonChainFixture f;
    SkeletonPose* global = CreateSkeletonPose(*f.skeleton, f.allocator);
    for (uint32_t i = 0; i < 5; ++i)
        global->m_X[i].t = float3(7, 7, 7);
    LocalChainToGlobalRotation(*f.skeleton, *f.local, *global, 3, 0);
    LocalPoseToGlobal(*f.skeleton, *f.local, *f.global);
    for (int n : {0, 1, 2, 3})
    {
        // The fixture's scales are all positive, so no mirroring enters and the plain product of
        // rotations has to agree with the full conversion.
        ExpectNear(global->m_X[n].q, math::Normalize(f.global->m_X[n].q));
        EXPECT_EQ(global->m_X[n].t.x, 7);
        EXPECT_EQ(global->m_X[n].s.y, 1);
    }
    SkeletonPose* local = CreateSkeletonPose(*f.skeleton, f.allocator);
    // Node 1 is resolved against the global rotation of node 0, filled in by the chain call above.
    // The root's local is past the stop node and stays at identity.
    GlobalChainToLocalRotation(*f.skeleton, *global, *local, 3, 1);
    for (int n : {1, 2, 3})
        ExpectNear(local->m_X[n].q, f.local->m_X[n].q);
    EXPECT_EQ(local->m_X[0].q.z, 0);
    EXPECT_EQ(local->m_X[3].t.x, 0);
}

TEST(KinevraSkeletonOps, MirroredGlobalRotation)
{
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 0);
    skeleton->m_Node[1].m_ParentId = 0;
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    // A parent mirrored in x keeps the x part of the child's quaternion and flips y and z.
    // Mirroring in y, as used below, flips x and z instead.
    local->m_X[0].s = float3(-1, 1, 1);
    local->m_X[1].q = float4(0.5f, 0.5f, 0.5f, 0.5f);
    ExpectNear(GlobalRotationFromLocalPose(*skeleton, *local, 1), float4(0.5f, -0.5f, -0.5f, 0.5f));
    // Negative zero counts as negative.
    local->m_X[0].s = float3(1, -0.0f, 1);
    // The sign bit has to decide, since -0.0f < 0 is false.
    ExpectNear(GlobalRotationFromLocalPose(*skeleton, *local, 1), float4(-0.5f, 0.5f, -0.5f, 0.5f));
    EXPECT_EQ(GlobalRotationFromLocalPose(*skeleton, *local, 0).w, 1); // a root has no ancestor to mirror it
    allocator.Reset();
}

TEST(KinevraSkeletonOps, MatricesOfTransformsAndTheirCompositionKeepShear)
{
    xform x;
    x.t = float3(1, 2, 3, 1);
    x.q = float4(0, 0, kHalfSqrt2, kHalfSqrt2); // 90° about z
    x.s = float3(2, 3, 4);
    // Each of the first three columns is a turned axis times its scale: x turns to (0, 1, 0) and
    // times 2 gives (0, 2, 0), y turns to (-1, 0, 0) and times 3 gives (-3, 0, 0).
    const SkeletonMatrix m = TransformToMatrix(x);
    ExpectNear(m.c0, float4(0, 2, 0, 0));
    ExpectNear(m.c1, float4(-3, 0, 0, 0));
    ExpectNear(m.c2, float4(0, 0, 4, 0));
    ExpectNear(m.c3, float4(1, 2, 3, 1));

    // A parent scaled (2, 1, 1) over a child turned 45° about z: the child's axes stop being orthogonal.
    xform parent;
    parent.s = float3(2, 1, 1);
    xform child;
    // A quaternion takes half the angle: 0.3926991 radians is 22.5°, half of 45°.
    child.q = math::Normalize(float4(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    child.t = float3(1, 1, 0, 1);
    const SkeletonMatrix composed = ComposeMatrices(TransformToMatrix(parent), TransformToMatrix(child));
    ExpectNear(composed.c0, float4(2 * kHalfSqrt2, kHalfSqrt2, 0, 0));
    ExpectNear(composed.c1, float4(-2 * kHalfSqrt2, kHalfSqrt2, 0, 0));
    // The dot product is -4 * 0.5 + 0.5 = -1.5, where orthogonal axes would give 0. A separate
    // rotation and scale could not hold this shear.
    EXPECT_GT(std::fabs(composed.c0.x * composed.c1.x + composed.c0.y * composed.c1.y), 0.5f);
    // Column 3 keeps the parent translation's w.
    ExpectNear(composed.c3, float4(2, 1, 0, 0));

    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 0);
    skeleton->m_Node[1].m_ParentId = 0;
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    pose->m_X[0] = parent;
    pose->m_X[1] = child;
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonPoseToMatrixPose(*pose, *matrices);
    // Input and output are the same array, which works because the root's entry is final before
    // node 1 reads it. The bitwise check ties the result to that of ComposeMatrices.
    LocalMatrixPoseToGlobal(*skeleton, *matrices, *matrices);
    EXPECT_EQ(std::memcmp(&matrices->m_X[1], &composed, sizeof(SkeletonMatrix)), 0);
    allocator.Reset();
}
