/*
 * Checks how avatar records are built from skeletons and an optional human, which values they
 * start with, and that destroying them returns their memory. Skeletons and humans come from one
 * counting allocator and are passed to CreateAvatarConstant, while the constant and the records
 * created from it use a second one. The fixture requires that second allocator to be empty at the
 * end, so its tests must destroy what they create. The first evaluation flag and the clip set are
 * tested without the fixture.
 */
#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"

#include <gtest/gtest.h>

namespace
{
using namespace kinevra;

// A chain of nodes with the given IDs, each the child of the one before.
Skeleton* Chain(memory::Allocator& allocator, std::initializer_list<uint32_t> ids)
{
    Skeleton* skeleton = CreateSkeleton(allocator, static_cast<uint32_t>(ids.size()), 0);
    uint32_t i = 0;
    for (uint32_t id : ids)
    {
        // The first node gets parent -1, which marks the root. The cast comes before the
        // subtraction so that 0 - 1 is computed as a signed value.
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        // Advances i, so the parent has to be written first.
        skeleton->m_ID[i++] = id;
    }
    return skeleton;
}

struct AvatarRecordsTest : ::testing::Test
{
    // The parts live in their own allocator: the constant does not own them.
    kinevra_test::CountingAllocator parts;
    kinevra_test::CountingAllocator allocator;
    // Must stay below parts, because members are initialised in declaration order and Chain
    // allocates from it. The skeletons are matched by ID, not by position: 30 is node 2 here but
    // node 0 in the root motion skeleton.
    Skeleton* avatarSkeleton = Chain(parts, {10, 20, 30});
    Skeleton* rootMotionSkeleton = Chain(parts, {30, 10});
    Human* human = nullptr;

    // Runs after each test body, so a record left alive fails that test. The count of parts is not
    // checked, since the tests never free the skeletons.
    ~AvatarRecordsTest() override { EXPECT_EQ(allocator.LiveCount(), 0u); }

    // Called only by tests that need a human; elsewhere the pointer stays null. Its IDs 20 and 30
    // match avatar nodes 1 and 2, while avatar node 10 has no counterpart.
    void MakeHuman()
    {
        human = CreateHuman(parts);
        human->m_Skeleton = Chain(parts, {20, 30});
    }
};

TEST_F(AvatarRecordsTest, WithoutHumanOnlyARootMotionBoneGivesAnIndexArray)
{
    AvatarConstant* plain =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, rootMotionSkeleton, -1, xform(), allocator);
    ASSERT_NE(plain, nullptr);
    // A root motion skeleton was passed, but with bone index -1 no map is built for it.
    EXPECT_TRUE(plain->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_TRUE(plain->m_HumanSkeletonIndexArray.IsNull());
    EXPECT_EQ(plain->m_RootMotionBoneIndex, -1);

    xform bone;
    bone.t = float3(1, 2, 3);
    AvatarConstant* rooted =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, rootMotionSkeleton, 2, bone, allocator);
    ASSERT_NE(rooted, nullptr);
    // One entry per root motion node, holding the avatar node with the same ID: 30 is avatar node
    // 2 and 10 is avatar node 0.
    ASSERT_EQ(rooted->m_RootMotionSkeletonIndexCount, 2u);
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray[0], 2);
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray[1], 0);
    EXPECT_EQ(rooted->m_RootMotionBoneX.t.y, 2.0f);
    EXPECT_TRUE(rooted->m_HumanSkeletonIndexArray.IsNull());

    // No human: no human poses anywhere.
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*rooted, allocator);
    AvatarOutput* output = CreateAvatarOutput(*rooted, false, allocator);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(workspace->humanLocalPose, nullptr);
    EXPECT_EQ(output->humanPose, nullptr);
    EXPECT_EQ(output->humanPoseBase, nullptr);
    ASSERT_NE(output->skeletonPose, nullptr);
    // Sized by the three nodes of the avatar skeleton, not by the two of the root motion skeleton.
    EXPECT_EQ(output->skeletonPose->m_Count, 3u);
    EXPECT_NE(output->skeletonMatrixPose, nullptr);
    // The human-only output of an avatar without a human has no skeleton pose either.
    AvatarOutput* humanOnly = CreateAvatarOutput(*rooted, true, allocator);
    EXPECT_EQ(humanOnly->skeletonPose, nullptr);

    DestroyAvatarOutput(humanOnly, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarConstant(rooted, allocator);
    DestroyAvatarConstant(plain, allocator);
}

TEST_F(AvatarRecordsTest, HumanWithRootMotionBoneFillsOnlyTheHumanMaps)
{
    MakeHuman();
    AvatarConstant* constant =
        CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, human, rootMotionSkeleton, 1, xform(), allocator);
    ASSERT_NE(constant, nullptr);
    // The bone index is valid here, yet the presence of a human keeps this map null.
    EXPECT_TRUE(constant->m_RootMotionSkeletonIndexArray.IsNull());
    // Maps human nodes to avatar nodes: 20 is avatar node 1 and 30 is avatar node 2.
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 2u);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[0], 1);
    EXPECT_EQ(constant->m_HumanSkeletonIndexArray[1], 2);
    // The inverse map has one entry per avatar node, with -1 where the human lacks that ID, as for
    // node 10.
    ASSERT_EQ(constant->m_HumanSkeletonReverseIndexCount, 3u);
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[0], -1);
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[1], 0);
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[2], 1);
    EXPECT_TRUE(HasHumanSkeleton(*constant));

    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    ASSERT_NE(workspace, nullptr);
    // The human poses take their size from the human's two nodes, not from the avatar's three.
    for (SkeletonPose* pose : {workspace->humanLocalPose, workspace->humanGlobalPose, workspace->humanScratchPose})
    {
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(pose->m_Count, 2u);
    }
    EXPECT_FALSE(workspace->computeGoalHints || workspace->ikPassEnabled || workspace->writePending);

    AvatarOutput* output = CreateAvatarOutput(*constant, true, allocator);
    ASSERT_NE(output, nullptr);
    // With a human, the human-only output keeps its skeleton pose and drops just the matrix pose.
    EXPECT_NE(output->skeletonPose, nullptr);
    EXPECT_EQ(output->skeletonMatrixPose, nullptr);
    ASSERT_NE(output->humanPose, nullptr);
    EXPECT_NE(output->humanPoseBase, nullptr);

    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarConstant(constant, allocator);
}

TEST_F(AvatarRecordsTest, InputMemoryAndOutputValuesStartAsTheAnimatorExpects)
{
    // A constant without any parts is valid, and the other records can still be created from it.
    AvatarConstant* empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    ASSERT_NE(empty, nullptr);
    AvatarInput* input = CreateAvatarInput(*empty, allocator);
    AvatarMemory* memory = CreateAvatarMemory(*empty, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*empty, allocator);
    AvatarOutput* output = CreateAvatarOutput(*empty, false, allocator);
    ASSERT_TRUE(input && memory && workspace && output);
    EXPECT_EQ(input->targetIndex, -1);
    EXPECT_EQ(input->factor, 1.0f);
    EXPECT_EQ(input->feetPivotActive, 1.0f);
    EXPECT_FALSE(input->skipHumanPose || input->keepDeltas || input->humanPoseWritten);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    EXPECT_EQ(output->skeletonPose, nullptr);

    ValueArrayConstant* values = CreateValueArrayConstant(kPositionType, 2, allocator);
    // The second argument decides whether a motion record comes with the values; the call below
    // passes false and motion stays null.
    ASSERT_TRUE(AttachAvatarOutputValues(*output, true, *values, allocator));
    EXPECT_NE(output->motion, nullptr);
    EXPECT_EQ(output->values->m_PositionCount, 2u);
    EXPECT_EQ(output->writtenMask->m_PositionCount, 2u);
    // Clears the pointers as well, so that the output can be given values a second time.
    DetachAvatarOutputValues(*output, allocator);
    EXPECT_EQ(output->values, nullptr);
    EXPECT_EQ(output->motion, nullptr);
    // Destroying with attached values frees them too.
    ASSERT_TRUE(AttachAvatarOutputValues(*output, false, *values, allocator));
    EXPECT_EQ(output->motion, nullptr);

    // The value constant goes before the output, so freeing the attached values must not depend on
    // it.
    DestroyValueArrayConstant(values, allocator);
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarConstant(empty, allocator);
    // Destroying null is allowed and does nothing that the allocator count would show.
    DestroyAvatarConstant(nullptr, allocator);
    DestroyAvatarOutput(nullptr, allocator);
}

TEST(KinevraAvatarMemory, FirstEvaluationFlagSurvivesOnlyZeroSteps)
{
    AvatarMemory memory;
    // The flag outlasts the two zero steps, the 0.016 step clears it, and the last zero step must
    // not set it again.
    const float steps[] = {0.0f, 0.0f, 0.016f, 0.0f};
    const bool after[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i)
    {
        UpdateAvatarFirstEval(memory, steps[i]);
        EXPECT_EQ(memory.m_FirstEval, after[i]) << i;
    }
}

TEST(KinevraClipSet, ZeroClipsHaveNoEntryArray)
{
    kinevra_test::CountingAllocator allocator;
    AnimationClipSet* set = CreateAnimationClipSet(0, allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->clips, nullptr);
    // Both indices use -1 for unset, since 0 could be a real index.
    EXPECT_EQ(set->gravityWeightIndex, -1);
    EXPECT_EQ(set->clipSetKind, -1);
    // Handed over to the set: the count of 0 after the destroy call shows that the set frees it.
    set->valueConstant = CreateValueArrayConstant(kFloatType, 1, allocator);
    DestroyAnimationClipSet(set, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);

    AnimationClipSet* two = CreateAnimationClipSet(2, allocator);
    ASSERT_EQ(two->clipCount, 2u);
    EXPECT_EQ(two->clips[1].clip, nullptr);
    EXPECT_EQ(two->clips[1].bindings.positions, nullptr);
    // Comes from the set's own allocator, because destroying the set frees the binding arrays of
    // its clips. The second clip is used so that the clean-up has to go past the first.
    int16_t* positions = static_cast<int16_t*>(allocator.Allocate(4, 2));
    two->clips[1].bindings.positions = positions;
    DestroyAnimationClipSet(two, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}
} // namespace
