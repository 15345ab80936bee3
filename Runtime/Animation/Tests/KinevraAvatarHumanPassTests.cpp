/*
 * Tests the human part of avatar evaluation: placing the foot goals, turning muscles into a
 * skeleton pose, solving the limbs towards weighted goals and writing the result to the avatar's
 * own skeleton. The functions share the constant, input, memory, workspace and output records held
 * by the fixture. The body's local pose passes through the workspace, while the memory carries the
 * feet from one frame to the next. Goal weights steer the solve and are used up along the way, so
 * the functions depend on being run in order.
 */
#include "Runtime/Animation/Kinevra/Avatar/AvatarHumanPass.h"
#include "Runtime/Animation/Kinevra/Human/HumanIK.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraHumanAvatarFixture.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kinevra;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;
using kinevra_test::ExpectSameRotation;
using kinevra_test::HumanAvatarFixture;

// One degree in radians, so 30 times this is about 0.5236.
constexpr float kFootTurnDegree = 0.017453293f;

// The remembered left foot at the origin, the pose's left goal half a metre ahead and turned by goalYaw;
// the root moves by rootStep and turns by rootYaw over the frame.
void SetUpStabilisedFoot(HumanAvatarFixture& avatar, float dt, float rootStep, float rootYaw, float goalYaw)
{
    avatar.input->deltaTime = dt;
    avatar.input->stabilizeFeet = true;
    // Clears the first-frame state, so the remembered foot set below is used as the starting
    // point.
    avatar.memory->m_FirstEval = false;
    avatar.memory->m_LeftFootX = xform();
    // The movement is read as a speed over dt: a step of 0.05 in 0.1 seconds is 0.5 per second.
    avatar.workspace->avatarX.t = float3(rootStep, 0, 0);
    avatar.workspace->avatarX.q = AxisAngle(0, 1, 0, rootYaw);
    HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[kLeftFootGoal];
    // A turned goal stays at the origin and only an unturned one lies half a metre ahead, so a
    // test sees either travel or turning, not both.
    goal.m_X.t = float3(0, 0, goalYaw == 0 ? 0.5f : 0);
    goal.m_X.q = AxisAngle(0, 1, 0, goalYaw);
}

float FootYaw(const float4& q)
{
    // Holds only for a rotation about y, where q.y is the sine and q.w the cosine of half the
    // angle. For 60 degrees they are 0.5 and 0.866, and doubling the recovered 30 gives 60.
    return 2 * std::atan2(q.y, q.w);
}

// Steps are distances over one frame, while animatedFootSpeed is per second; expectedStep is
// measured along z from the remembered foot towards the goal.
struct FootFollowCase
{
    const char* name;
    float rootStep;
    float animatedFootSpeed;
    float expectedStep;
};

TEST(KinevraFootGoal, FootFollowsAtTheSummedSpeedOfBodyAndFoot)
{
    // With 0.1 seconds per frame the body speeds are 0.5, 0.05, 2 and 0.05. The first is followed
    // as it is, the second is too slow to move the foot, and the third is doubled to 4, giving
    // 0.4. In the last, 0.05 and 0.3 add up to 0.35, giving 0.035. The goal is 0.5 away, beyond
    // all these steps, so speed alone limits them.
    const FootFollowCase cases[] = {
        {"a walking body lets the foot follow at its speed", 0.05f, 0, 0.05f},
        {"a nearly still body keeps the foot planted", 0.005f, 0, 0},
        {"a fast body makes the foot follow twice as fast", 0.2f, 0, 0.4f},
        {"the animated foot's own speed counts", 0.005f, 0.3f, 0.035f},
    };
    for (const FootFollowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatarFixture avatar;
        SetUpStabilisedFoot(avatar, 0.1f, c.rootStep, 0, 0);
        avatar.motion.leftFootValues[0] = c.animatedFootSpeed;

        PlaceFootGoal(kLeftFootGoal, *avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                      *avatar.output);

        const HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[kLeftFootGoal];
        EXPECT_NEAR(goal.m_X.t.z, c.expectedStep, 1e-5f);
        // The placed foot is also remembered, so the next frame continues from here and not from
        // the animated goal.
        EXPECT_NEAR(avatar.memory->m_LeftFootX.t.z, c.expectedStep, 1e-5f);
        // Full weights let the later solve pull the leg all the way to the placed goal.
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
    }
}

// Both angles are the change over one frame about the y axis, in degrees.
struct FootTurnCase
{
    const char* name;
    float rootYawDegrees;
    float expectedYawDegrees;
};

TEST(KinevraFootGoal, FootTurnsAtTheSummedTurnRate)
{
    // Over 0.1 seconds, 30 degrees is 300 per second, which is doubled to 600 and turns the foot
    // by 60. A turn of 5 degrees is 50 per second and is followed one to one, while 0.5 degrees is
    // only 5 per second and leaves the foot alone.
    const FootTurnCase cases[] = {
        {"a fast turn doubles the follow rate", 30, 60},
        {"a slow turn is followed at its rate", 5, 5},
        {"a tiny turn keeps the foot", 0.5f, 0},
    };
    for (const FootTurnCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatarFixture avatar;
        // The goal is turned by 90 degrees, further than any expected result, so the follow rate
        // and not the goal decides where the foot stops.
        SetUpStabilisedFoot(avatar, 0.1f, 0, c.rootYawDegrees * kFootTurnDegree, 90 * kFootTurnDegree);

        PlaceFootGoal(kLeftFootGoal, *avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                      *avatar.output);

        const HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[kLeftFootGoal];
        EXPECT_NEAR(FootYaw(goal.m_X.q) / kFootTurnDegree, c.expectedYawDegrees, 0.05f);
        ExpectSameRotation(avatar.memory->m_LeftFootX.q, goal.m_X.q);
    }
}

TEST(KinevraFootGoal, ZeroTimeStepKeepsTheRememberedFoot)
{
    HumanAvatarFixture avatar;
    // No speed can be formed from a zero time step, as it would mean dividing by zero. Although
    // the root moves and turns here, the foot has to stay put without producing invalid numbers.
    SetUpStabilisedFoot(avatar, 0, 0.2f, 30 * kFootTurnDegree, 0);
    avatar.memory->m_LeftFootX.t = float3(0.1f, 0, -0.2f);
    avatar.memory->m_LeftFootX.q = AxisAngle(0, 1, 0, 0.3f);

    PlaceFootGoal(kLeftFootGoal, *avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                  *avatar.output);

    const HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[kLeftFootGoal];
    ExpectNear(goal.m_X.t, float3(0.1f, 0, -0.2f), false);
    ExpectNear(goal.m_X.q, AxisAngle(0, 1, 0, 0.3f));
    ExpectNear(avatar.memory->m_LeftFootX.t, float3(0.1f, 0, -0.2f), false);
}

TEST(KinevraFootGoal, FirstEvaluationKeepsThePoseGoal)
{
    HumanAvatarFixture avatar;
    SetUpStabilisedFoot(avatar, 0.1f, 0.2f, 0, 0);
    avatar.memory->m_FirstEval = true;
    // A remembered foot far from the goal, so any use of it on the first evaluation would show in
    // the result.
    avatar.memory->m_LeftFootX.t = float3(3, 3, 3);

    PlaceFootGoal(kLeftFootGoal, *avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                  *avatar.output);

    const HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[kLeftFootGoal];
    ExpectNear(goal.m_X.t, float3(0, 0, 0.5f), false);
    EXPECT_EQ(goal.m_WeightT, 1.0f);
    // The memory is left as it was too; on a first evaluation it is SolveHumanIK that stores the
    // feet for the next frame.
    ExpectNear(avatar.memory->m_LeftFootX.t, float3(3, 3, 3), false);
}

// The offset is in the same space as the goal position, after the goal's rotation has been applied
// and the vertical part dropped.
struct FeetSpacingCase
{
    const char* name;
    int32_t foot;
    float4 goalRotation;
    float3 expectedOffset;
};

TEST(KinevraFootGoal, FeetSpacingPushesTheFeetApartHorizontally)
{
    // The spacing of 0.1 runs along the goal's own z axis, negative for the left foot and positive
    // for the right. Rolled a quarter turn about x, that axis points straight down, so nothing
    // horizontal is left to add.
    const FeetSpacingCase cases[] = {
        {"left foot", kLeftFootGoal, float4(0, 0, 0, 1), float3(0, 0, -0.1f)},
        {"right foot", kRightFootGoal, float4(0, 0, 0, 1), float3(0, 0, 0.1f)},
        {"a goal rolled onto its side has only a vertical offset, which is dropped", kRightFootGoal,
         AxisAngle(1, 0, 0, 1.57079633f), float3()},
    };
    for (const FeetSpacingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatarFixture avatar;
        avatar.humanoid.human().m_FeetSpacing = 0.1f;
        HumanGoal& goal = avatar.output->humanPoseBase->m_GoalArray[c.foot];
        goal.m_X.t = float3(0.2f, 0.1f, 0.3f);
        goal.m_X.q = c.goalRotation;

        PlaceFootGoal(c.foot, *avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                      *avatar.output);

        // For the left foot, z goes from 0.3 to 0.2 while x and y stay as they were.
        ExpectNear(goal.m_X.t, math::Add(float3(0.2f, 0.1f, 0.3f), c.expectedOffset), false);
    }
}

TEST(KinevraRetargetHumanPose, FinalMusclesComeFromTheBasePoseAndTheWeightsAreSpent)
{
    for (bool singleHumanPose : {true, false})
    {
        SCOPED_TRACE(singleHumanPose ? "single human pose" : "separate body pose");
        HumanAvatarFixture avatar;
        HumanPose& base = *avatar.output->humanPoseBase;
        HumanPose& body = *avatar.output->humanPose;
        // The two poses bend the spine in opposite directions, so the result tells which of them
        // was used.
        base.m_DoFArray[kHumanBoneMuscles[kSpine][0]] = 0.5f;
        body.m_DoFArray[kHumanBoneMuscles[kSpine][0]] = -0.7f;
        base.m_LookAtWeight = float4(1, 1, 1, 1);
        for (HumanGoal& goal : base.m_GoalArray)
        {
            goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1;
        }
        // Keeps the two foot goals in use, which is why their weights come out as 1 below while
        // the other goals drop to 0.
        avatar.input->footGoalsActive = true;

        RetargetHumanPose(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace,
                          singleHumanPose);

        // With a single human pose the base muscles are copied over the body pose; with a separate
        // one the body pose keeps its own value.
        EXPECT_EQ(body.m_DoFArray[kHumanBoneMuscles[kSpine][0]], singleHumanPose ? 0.5f : -0.7f);
        // The spine bends by the base pose's muscle either way.
        HumanAvatarFixture reference;
        // The reference runs the base pose's muscle straight through HumanPoseToSkeletonPose, so
        // the test needs no bend angle worked out by hand.
        reference.output->humanPose->m_DoFArray[kHumanBoneMuscles[kSpine][0]] = 0.5f;
        HumanPose work;
        HumanPoseToSkeletonPose(reference.humanoid.human(), *reference.output->humanPose, nullptr, xform(),
                                work, *reference.workspace->humanLocalPose,
                                *reference.workspace->humanGlobalPose);
        const int32_t spine = avatar.humanoid.Node(kSpine);
        ExpectSameRotation(avatar.workspace->humanLocalPose->m_X[spine].q,
                           reference.workspace->humanLocalPose->m_X[spine].q);

        ExpectNear(base.m_LookAtWeight, float4());
        for (int32_t g = 0; g < kHumanGoalCount; ++g)
        {
            const bool foot = g == kLeftFootGoal || g == kRightFootGoal;
            EXPECT_EQ(base.m_GoalArray[g].m_WeightT, foot ? 1.0f : 0.0f) << g;
            // Hint weights are cleared for the feet as well, although their position weights stay.
            EXPECT_EQ(base.m_GoalArray[g].m_HintWeightT, 0.0f) << g;
        }
    }
}

TEST(KinevraSolveHumanIK, WithoutWeightsOnlyTheRootAndTheFeetAreStored)
{
    HumanAvatarFixture avatar;
    HumanPose& pose = *avatar.output->humanPoseBase;
    pose.m_RootX.t = float3(0.3f, 1, 0);
    pose.m_GoalArray[kLeftFootGoal].m_X.t = float3(-0.1f, 0, 0.2f);
    pose.m_GoalArray[kRightFootGoal].m_X.t = float3(0.1f, 0, -0.2f);
    SkeletonPose& global = *avatar.workspace->humanGlobalPose;
    // A marker value: a solve would recompute the global pose and overwrite it, so its survival
    // shows that the solve was skipped.
    global.m_X[3].t = float3(9, 9, 9);

    SolveHumanIK(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace, false);

    // The human pose's root goes into node 0 of the local pose even when there is nothing to
    // solve.
    ExpectNear(avatar.workspace->humanLocalPose->m_X[0].t, float3(0.3f, 1, 0), false);
    ExpectNear(global.m_X[3].t, float3(9, 9, 9), false);
    // The goals become the remembered feet for the next frame, the starting point that
    // PlaceFootGoal follows from.
    ExpectNear(avatar.memory->m_LeftFootX.t, float3(-0.1f, 0, 0.2f), false);
    ExpectNear(avatar.memory->m_RightFootX.t, float3(0.1f, 0, -0.2f), false);
}

TEST(KinevraSolveHumanIK, WeightedGoalIsReachedHintsComputedAndWeightsSpent)
{
    HumanAvatarFixture avatar;
    SkeletonPose& local = *avatar.workspace->humanLocalPose;
    CopySkeletonPose(*avatar.humanoid.human().m_SkeletonPose, local);
    // A bent knee: a straight leg has no plane to fold in.
    DofToRotation(avatar.humanoid.skeleton(), local, float4(0, 0, 0.3f, 0),
                  avatar.humanoid.Node(kLeftLowerLeg));
    // Kept in a pose of its own, because the solve changes the local pose in place and the state
    // before it is needed for the checks.
    SkeletonPose* before = avatar.humanoid.NewPose();
    LocalPoseToGlobal(avatar.humanoid.skeleton(), local, *before);
    HumanPose& pose = *avatar.output->humanPoseBase;
    const int32_t foot = avatar.humanoid.Node(kLeftFoot);
    HumanGoal& goal = pose.m_GoalArray[kLeftFootGoal];
    // Raises the foot by 0.15 and moves it 0.1 forward, a place the leg can reach by folding
    // further.
    goal.m_X.t = math::Add(before->m_X[foot].t, float3(0, 0.15f, 0.1f));
    goal.m_X.q = before->m_X[foot].q;
    goal.m_WeightT = 1;
    const float3 wanted = goal.m_X.t;

    SolveHumanIK(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace, true);

    SkeletonPose* after = avatar.humanoid.NewPose();
    // Global positions are rebuilt from the solved local pose, so the check covers the rotations
    // actually stored for the leg.
    LocalPoseToGlobal(avatar.humanoid.skeleton(), local, *after);
    EXPECT_LT(math::Length3(math::Sub(after->m_X[foot].t, wanted)), 1e-3f);
    // Hints come from the pose before the solve.
    const float4 hint = HumanGoalHintPosition(avatar.humanoid.human(), *before, kRightFootGoal);
    // The right foot was given no weight here, yet its hint is still filled in.
    ExpectNear(pose.m_GoalArray[kRightFootGoal].m_HintT, float3(hint.x, hint.y, hint.z), false);
    ExpectNear(avatar.memory->m_LeftFootX.t, wanted, false);
    // A spent weight keeps the same goal from being solved again by a later pass.
    EXPECT_EQ(goal.m_WeightT, 0.0f);
}

TEST(KinevraApplyHumanIK, HumanBonesKeepTheirSolvedPlaceUnderTheAvatarsOwnNodes)
{
    HumanAvatarFixture avatar;
    SkeletonPose& humanLocal = *avatar.workspace->humanLocalPose;
    CopySkeletonPose(*avatar.humanoid.human().m_SkeletonPose, humanLocal);
    // The human root and the avatar's root below get different places and turns, so mixing up the
    // two would move the bones checked at the end.
    humanLocal.m_X[0].t = float3(0.5f, 0, 0.2f);
    humanLocal.m_X[0].q = AxisAngle(0, 1, 0, 0.5f);
    avatar.memory->m_AvatarX.t = float3(2, 0, 1);
    avatar.memory->m_AvatarX.q = AxisAngle(0, 1, 0, 1.57079633f);
    SkeletonPose* expected = avatar.humanoid.NewPose();
    LocalPoseToGlobal(avatar.humanoid.skeleton(), humanLocal, *expected);

    ApplyHumanIK(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace);

    const SkeletonPose& local = *avatar.output->skeletonPose;
    // The avatar's root takes its place from the memory and not from the human pose, while the
    // armature and human root nodes keep their bind pose. The hips' local transform therefore has
    // to make up the difference between these parents and the solved body.
    ExpectNear(local.m_X[0].t, float3(2, 0, 1), false);
    ExpectNear(local.m_X[HumanAvatarFixture::kArmatureNode].t,
               avatar.avatarBindPose->m_X[HumanAvatarFixture::kArmatureNode].t, false);
    ExpectNear(local.m_X[HumanAvatarFixture::kHumanRootNode].t,
               avatar.avatarBindPose->m_X[HumanAvatarFixture::kHumanRootNode].t, false);
    // Whatever the avatar's root and armature, each human bone lands where the human pose put it.
    SkeletonPose* global = CreateSkeletonPose(avatar.allocator, local.m_Count);
    LocalPoseToGlobal(*avatar.avatarSkeleton, local, *global);
    // Samples the hips and the ends of a leg, an arm and the spine; an error in a parent further
    // up would carry down to these.
    for (int32_t bone : {kHips, kLeftFoot, kRightHand, kHead})
    {
        SCOPED_TRACE(bone);
        const int32_t node = avatar.humanoid.Node(bone);
        ExpectNear(global->m_X[avatar.AvatarNode(bone)].t, expected->m_X[node].t, false);
        ExpectSameRotation(global->m_X[avatar.AvatarNode(bone)].q, expected->m_X[node].q);
    }
}

TEST(KinevraApplyHumanIK, AHumanNodeTheAvatarLacksIsSkipped)
{
    HumanAvatarFixture avatar;
    CopySkeletonPose(*avatar.humanoid.human().m_SkeletonPose, *avatar.workspace->humanLocalPose);
    const int32_t head = avatar.humanoid.Node(kHead);
    // An index of -1 says that the avatar has no node for this human bone. Used as a real index,
    // it would write in front of the pose's first node.
    avatar.constant->m_HumanSkeletonIndexArray[head] = -1;
    avatar.workspace->humanLocalPose->m_X[head].t = float3(5, 5, 5);

    const uint32_t nodes = avatar.output->skeletonPose->m_Count;

    ApplyHumanIK(*avatar.constant, *avatar.input, *avatar.output, *avatar.memory, *avatar.workspace);

    // Nothing lands before the pose's first node.
    ASSERT_EQ(avatar.output->skeletonPose->m_Count, nodes);
    ExpectNear(avatar.output->skeletonPose->m_X[avatar.AvatarNode(kHead)].t,
               avatar.avatarBindPose->m_X[avatar.AvatarNode(kHead)].t, false);
    // The neck next to it still takes the human pose, so a missing node is skipped alone and does
    // not stop the rest of the copy.
    ExpectNear(avatar.output->skeletonPose->m_X[avatar.AvatarNode(kNeck)].t,
               avatar.humanoid.human().m_SkeletonPose->m_X[avatar.humanoid.Node(kNeck)].t, false);
}

TEST(KinevraHumanPass, AvatarWithoutHumanIsLeftAlone)
{
    kinevra_test::CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 0);
    skeleton->m_Node[1].m_ParentId = 0;
    AvatarConstant* constant =
        CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    AvatarInput* input = CreateAvatarInput(*constant, allocator);
    AvatarMemory* memory = CreateAvatarMemory(*constant, allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*constant, allocator);
    AvatarOutput* output = CreateAvatarOutput(*constant, false, allocator);
    // Asks for foot goals even though there is no human, so the functions have to check for the
    // human before they follow the request.
    input->footGoalsActive = true;
    memory->m_LeftFootX.t = float3(1, 2, 3);
    output->skeletonPose->m_X[1].t = float3(4, 5, 6);

    // The three functions run in evaluation order, and each has to return before it touches human
    // data, which this avatar does not have.
    RetargetHumanPose(*constant, *input, *output, *memory, *workspace, true);
    SolveHumanIK(*constant, *input, *output, *memory, *workspace, true);
    ApplyHumanIK(*constant, *input, *output, *memory, *workspace);

    ExpectNear(memory->m_LeftFootX.t, float3(1, 2, 3), false);
    ExpectNear(output->skeletonPose->m_X[1].t, float3(4, 5, 6), false);
    // The constant goes last because the other four records were created from it; the skeleton has
    // no destroy call of its own here.
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarConstant(constant, allocator);
}
} // namespace
