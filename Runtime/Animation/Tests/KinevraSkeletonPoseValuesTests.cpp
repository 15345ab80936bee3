#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonPoseValues.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// A chain root(0) <- hips(1) <- spine(2) <- head(3) with a default pose, and values for four positions,
// quaternions and scales.
struct PoseValuesFixture
{
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 4, 0);
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* output = CreateSkeletonPose(*skeleton, allocator);
    ValueArrayConstant* constant = MakeValueConstant(
        {kPositionType, kPositionType, kPositionType, kPositionType, kQuaternionType, kQuaternionType,
         kQuaternionType, kQuaternionType, kScaleType, kScaleType, kScaleType, kScaleType},
        allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    BoneValueBinding bindings[4];
    PoseValuesFixture()
    {
        for (uint32_t i = 0; i < 4; ++i)
        {
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            defaults->m_X[i].t = float3(-1.0f - float(i), 0, 0);
            defaults->m_X[i].q = float4(0, 0, 0, -1);
            defaults->m_X[i].s = float3(5, 5, 5);
            output->m_X[i].t = float3(99, 99, 99);
            values->m_PositionValues[i] = float3(10.0f + float(i), 0, 0);
            // Stored unnormalised on purpose: poses take quaternions as they are.
            values->m_QuaternionValues[i] = float4(float(i), 0, 0, 2);
            values->m_ScaleValues[i] = float3(20.0f + float(i), 1, 1);
        }
        // Node 0 fully bound, node 1 position only, node 2 unbound, node 3 rotation and scale.
        bindings[0] = {0, 0, 0};
        bindings[1] = {1, kUnboundValue, kUnboundValue};
        bindings[3] = {kUnboundValue, 3, 3};
    }
};
} // namespace

TEST(KinevraSkeletonPoseValues, PoseFromValuesFallsBackToTheDefaultPerPart)
{
    PoseValuesFixture f;
    SkeletonPoseFromValues(*f.skeleton, *f.defaults, *f.values, f.bindings, *f.output, nullptr, 1);
    EXPECT_EQ(f.output->m_X[0].t.x, 99); // before the first node
    EXPECT_EQ(f.output->m_X[1].t.x, 11);
    EXPECT_EQ(f.output->m_X[1].q.w, -1);
    EXPECT_EQ(f.output->m_X[1].s.x, 5);
    EXPECT_EQ(std::memcmp(&f.output->m_X[2], &f.defaults->m_X[2], sizeof(xform)), 0);
    EXPECT_EQ(f.output->m_X[3].t.x, -4);
    EXPECT_EQ(f.output->m_X[3].q.x, 3);
    EXPECT_EQ(f.output->m_X[3].q.w, 2);
    EXPECT_EQ(f.output->m_X[3].s.x, 23);

    // Nodes that belong to the human keep what the output held.
    PoseValuesFixture g;
    const int32_t reverse[4] = {-1, 0, -1, 1};
    SkeletonPoseFromValues(*g.skeleton, *g.defaults, *g.values, g.bindings, *g.output, reverse, 0);
    EXPECT_EQ(g.output->m_X[0].t.x, 10);
    EXPECT_EQ(g.output->m_X[1].t.x, 99);
    EXPECT_EQ(g.output->m_X[2].t.x, -3);
    EXPECT_EQ(g.output->m_X[3].t.x, 99);
}

TEST(KinevraSkeletonPoseValues, ValuesFromPoseWriteOnlyBoundParts)
{
    PoseValuesFixture f;
    for (uint32_t i = 0; i < 4; ++i)
    {
        f.output->m_X[i].t = float3(-50.0f - float(i), 0, 0);
        f.output->m_X[i].q = float4(0, 1, 0, 0);
        f.output->m_X[i].s = float3(0.5f, 0.5f, 0.5f);
    }
    ValuesFromSkeletonPose(*f.skeleton, *f.output, f.bindings, *f.values);
    EXPECT_EQ(f.values->m_PositionValues[0].x, -50);
    EXPECT_EQ(f.values->m_PositionValues[1].x, -51);
    EXPECT_EQ(f.values->m_PositionValues[2].x, 12); // no node binds it
    EXPECT_EQ(f.values->m_PositionValues[3].x, 13);
    EXPECT_EQ(f.values->m_QuaternionValues[1].x, 1);
    EXPECT_EQ(f.values->m_QuaternionValues[3].y, 1);
    EXPECT_EQ(f.values->m_ScaleValues[3].x, 0.5f);
    EXPECT_EQ(f.values->m_ScaleValues[1].x, 21);
}

TEST(KinevraSkeletonPoseValues, ChainsRunRootFirstThroughTheIndexMap)
{
    // A root-motion skeleton of three nodes mapping onto avatar nodes 0, 1 and 3.
    PoseValuesFixture f;
    Skeleton* chain = CreateSkeleton(f.allocator, 3, 0);
    chain->m_Node[1].m_ParentId = 0;
    chain->m_Node[2].m_ParentId = 1;
    const int32_t map[3] = {0, 1, 3};
    SkeletonPose* pose = CreateSkeletonPose(*chain, f.allocator);
    for (uint32_t i = 0; i < 3; ++i)
        pose->m_X[i].t = float3(77, 77, 77);
    SkeletonPoseChainFromValues(*chain, *f.defaults, *f.values, f.bindings, map, *pose, 2, 0);
    EXPECT_EQ(pose->m_X[0].t.x, 77); // the stop node is never written
    EXPECT_EQ(pose->m_X[1].t.x, 11);
    EXPECT_EQ(pose->m_X[1].s.x, 5);
    EXPECT_EQ(pose->m_X[2].t.x, -4); // binding 3 has no position: default of node 3
    EXPECT_EQ(pose->m_X[2].q.x, 3);

    // Writing back visits the same nodes through the same bindings.
    pose->m_X[1].t = float3(-7, 0, 0);
    pose->m_X[2].q = float4(0, 0, 1, 0);
    ValuesFromSkeletonPoseChain(*chain, *pose, f.bindings, map, *f.values, 2, 0);
    EXPECT_EQ(f.values->m_PositionValues[1].x, -7);
    EXPECT_EQ(f.values->m_QuaternionValues[3].z, 1);
    EXPECT_EQ(f.values->m_PositionValues[0].x, 10);

    // a = b or a = -1: nothing happens.
    const std::string before(reinterpret_cast<const char*>(pose->m_X.Get()), 3 * sizeof(xform));
    SkeletonPoseChainFromValues(*chain, *f.defaults, *f.values, f.bindings, map, *pose, 1, 1);
    SkeletonPoseChainFromValues(*chain, *f.defaults, *f.values, f.bindings, map, *pose, -1, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pose->m_X.Get()), 3 * sizeof(xform)), before);
    ValuesFromSkeletonPoseChain(*chain, *f.defaults, f.bindings, map, *f.values, -1, 0);
    ValuesFromSkeletonPoseChain(*chain, *f.defaults, f.bindings, map, *f.values, 2, 2);
    EXPECT_EQ(f.values->m_PositionValues[1].x, -7);
}

// Written into the default pose itself, a chain shows its order: a node whose bound node is its parent
// takes its unbound parts from what the parent was given just before.
TEST(KinevraSkeletonPoseValues, ChainsAreWrittenRootFirst)
{
    PoseValuesFixture f;
    Skeleton* chain = CreateSkeleton(f.allocator, 3, 0);
    chain->m_Node[1].m_ParentId = 0;
    chain->m_Node[2].m_ParentId = 1;
    // Node 1 is posed from bound node 3, whose position is bound; node 2 from bound node 1, which binds
    // nothing and so reads the default of node 1: the pose node 1 has just been written into.
    const int32_t map[3] = {0, 3, 1};
    BoneValueBinding bindings[4] = {{}, {}, {}, {3, kUnboundValue, kUnboundValue}};
    SkeletonPoseChainFromValues(*chain, *f.defaults, *f.values, bindings, map, *f.defaults, 2, 0);
    EXPECT_EQ(f.defaults->m_X[1].t.x, 13);
    EXPECT_EQ(f.defaults->m_X[2].t.x, 13);
}
