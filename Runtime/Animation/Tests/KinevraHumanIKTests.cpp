/*
 * Checks the human IK solver on a small test rig: look-at for body, head and eyes, limb goals, the
 * transfer of end twist and the hint positions. A test fills in the goals and weights of a run,
 * solves, then rebuilds global transforms from the solved local pose and measures angles and
 * positions there. Targets are placed from the run's global pose before solving, because the
 * solver is handed that same pose to work with. Where an angle is not enough, the expected
 * rotation is worked out separately with the look-at function for one bone.
 */
#include "Runtime/Animation/Kinevra/Human/HumanIK.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Radians per degree, so 80 * kDegree is about 1.396.
const float kDegree = 0.017453292f;

// One solve with poses of its own on a rig that several runs may share. The local pose carries the
// result, the global pose starts at rest and has to match the local one before Solve, and scratch
// is working space.
struct IKRun
{
    // Has to stay the first member: the pose initialisers below use it, and members are
    // initialised in the order they are declared.
    HumanoidFixture& rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.NewGlobalRestPose();
    SkeletonPose* scratch = rig.NewPose();
    HumanPose pose;
    explicit IKRun(HumanoidFixture& fixture) : rig(fixture) {}
    void Solve() { HumanSolveIK(rig.human(), pose, *local, *global, *scratch); }
    // Rebuilds the globals from the local pose in a new pose instead of reading the global member,
    // so a check sees what the solved local rotations really produce.
    SkeletonPose* Globals()
    {
        SkeletonPose* out = rig.NewPose();
        LocalPoseToGlobal(rig.skeleton(), *local, *out);
        return out;
    }
    float3 P(const SkeletonPose& g, int32_t bone) const { return g.m_X[rig.Node(bone)].t; }
    // The bone's global rotation followed by the post rotation of its axes, which gives the frame
    // that look directions and goal rotations are measured in.
    float4 PostFrame(const SkeletonPose& g, int32_t bone)
    {
        return math::Normalize(math::Mul(g.m_X[rig.Node(bone)].q, rig.BoneAxes(bone).m_PostQ));
    }
    // Where the head looks: -y of its post frame.
    float3 HeadLook(const SkeletonPose& g) { return math::Rotate(PostFrame(g, kHead), float3(0, -1, 0)); }
};

// Angle in radians between two vectors of any length but zero. The cosine is clamped because
// rounding can carry it just past 1 for parallel vectors, and acos would then return NaN.
float Angle(const float3& a, const float3& b)
{
    const float c = math::Dot3(a, b) / (math::Length3(a) * math::Length3(b));
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}

// Compares bytes, not values within a tolerance, so even a last-place change or a zero of the
// other sign counts as a difference. The counts are compared first, which keeps memcmp inside both
// arrays.
bool SamePose(const SkeletonPose& a, const SkeletonPose& b)
{
    return a.m_Count == b.m_Count && std::memcmp(a.m_X.Get(), b.m_X.Get(), sizeof(xform) * a.m_Count) == 0;
}

bool Finite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        for (float v : {pose.m_X[i].t.x, pose.m_X[i].t.y, pose.m_X[i].t.z, pose.m_X[i].q.x, pose.m_X[i].q.w})
            if (!std::isfinite(v))
                return false;
    return true;
}

// A point at distance from the eyes, angle (radians) from straight ahead, turned about the vertical.
float3 AroundTheHead(IKRun& run, float angle, float distance)
{
    // Reads the run's global head, so call it before Solve. At 80 degrees and distance 10 the
    // point lies about 9.85 along x and 1.74 along z from the eyes; at distance 0 it is the eye
    // point itself.
    const float3 eyes = math::Add(run.P(*run.global, kHead), float3(0, 0.08f, 0.08f));
    return math::Add(eyes, float3(distance * std::sin(angle), 0, distance * std::cos(angle)));
}
} // namespace

TEST(KinevraHumanIK, NoWeightsChangeNothingAndReadNoTarget)
{
    HumanoidFixture rig;
    IKRun run(rig);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN spreads through arithmetic, so a solver that used this target despite the zero weights
    // would leave a pose that differs from the saved one.
    run.pose.m_LookAtPosition = float3(nan, nan, nan);
    SkeletonPose* before = rig.NewPose();
    CopySkeletonPose(*run.local, *before);
    run.Solve();
    EXPECT_TRUE(SamePose(*run.local, *before));
}

TEST(KinevraHumanIK, HeadFacesTheTargetAndTheClampPullsBack)
{
    HumanoidFixture rig;
    // Returns how far the head's look direction ends up from +z. A new run per call starts again
    // from the rest pose, so one turn never adds to another.
    auto turnFor = [&](float targetAngle, float clamp)
    {
        IKRun run(rig);
        const float3 target = AroundTheHead(run, targetAngle, 10.0f);
        run.pose.m_LookAtPosition = target;
        // The four parts are the clamp, then the weights of body, head and eyes. Here the head
        // does the whole turn.
        run.pose.m_LookAtWeight = float4(clamp, 0, 1, 0);
        run.Solve();
        SkeletonPose* after = run.Globals();
        return Angle(float3(0, 0, 1), run.HeadLook(*after));
    };
    // Unclamped, the head turns the whole way (within the offset of the eyes from the pivot).
    EXPECT_NEAR(turnFor(80 * kDegree, 0), 80 * kDegree, 1.5f * kDegree);
    EXPECT_NEAR(turnFor(120 * kDegree, 0), 120 * kDegree, 1.5f * kDegree);
    // A clamp of 0.5 allows 90 degrees: 80 is untouched, 120 is pulled back toward the look direction.
    EXPECT_NEAR(turnFor(80 * kDegree, 0.5f), turnFor(80 * kDegree, 0), 1e-5f);
    // The clamped angle is held to a range, not to one value: the head must give up at least 10 of
    // the 120 degrees and still be turned by more than 60.
    const float clamped = turnFor(120 * kDegree, 0.5f);
    EXPECT_LT(clamped, 110 * kDegree);
    EXPECT_GT(clamped, 60 * kDegree);
    // A tighter clamp pulls back further.
    EXPECT_LT(turnFor(120 * kDegree, 1.0f), clamped - 5 * kDegree);
}

TEST(KinevraHumanIK, BodyWeightGoesToTheBonesPresent)
{
    struct Case
    {
        const char* name;
        bool chest, upperChest;
        // The part of the body weight the spine takes: half when a chest can follow it, the whole
        // when the spine is the last body bone there is.
        float spineShare;
    };
    const Case cases[] = {
        {"all", true, true, 0.5f}, {"no upper chest", true, false, 0.5f}, {"no chest", false, false, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanoidOptions options;
        options.chest = c.chest;
        options.upperChest = c.upperChest;
        HumanoidFixture rig(options);
        IKRun run(rig);
        const float3 head = run.P(*run.global, kHead);
        // Level with the head and 30 units away, about 16.9 along x and 24.8 along z. At that
        // distance the half degree allowed below is about 0.26 units.
        const float3 target = math::Add(head, float3(30.0f * std::sin(0.6f), 0, 30.0f * std::cos(0.6f)));
        run.pose.m_LookAtPosition = target;
        run.pose.m_LookAtWeight = float4(0, 1, 0, 0);
        // The rest rotation and the expected turn are both taken before Solve, which receives the
        // same global pose as working data.
        const float4 spineRest = run.global->m_X[rig.Node(kSpine)].q;
        const float4 spineTurn =
            LookAtBoneRotation(run.P(*run.global, kSpine), head, run.PostFrame(*run.global, kHead),
                               float3(0, 1, 0), target, c.spineShare);
        run.Solve();
        SkeletonPose* after = run.Globals();
        // The turn is a global rotation, so it multiplies the rest rotation from the left.
        ExpectSameRotation(after->m_X[rig.Node(kSpine)].q, math::Mul(spineTurn, spineRest), 1e-5f);
        // The last bone turned takes the full weight: the head then faces the far target.
        EXPECT_LT(Angle(run.HeadLook(*after), math::Sub(target, run.P(*after, kHead))), 0.5f * kDegree);
    }
}

TEST(KinevraHumanIK, NeckThenThreeHeadTurnsFromThePreNeckHead)
{
    HumanoidFixture rig;
    IKRun run(rig);
    const float3 target = AroundTheHead(run, 0.9f, 3.0f);
    // At 0.6 the neck turns with weight 0.3 and the head with 0.36 three times over.
    const float wz = 0.6f;
    run.pose.m_LookAtPosition = target;
    run.pose.m_LookAtWeight = float4(0, 0, wz, 0);

    // The same steps by hand: the neck at wz / 2, then the head at wz * wz three times, the first one from
    // the head's global transform as it was before the neck turned.
    const Skeleton& skeleton = rig.skeleton();
    // The steps by hand use poses of their own, so neither calculation can disturb the other.
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.NewGlobalRestPose();
    const int32_t neck = rig.Node(kNeck), head = rig.Node(kHead);
    // Reads the head's current global transform at each call, so the eye point follows the head as
    // it turns.
    auto eyes = [&]
    { return math::Add(global->m_X[head].t, math::Rotate(global->m_X[head].q, float3(0, 0.08f, 0.08f))); };
    // Turns one node in global space, then writes the result back as that node's local rotation.
    // Globals of nodes below it are left stale on purpose, and the steps below depend on that.
    auto turn = [&](int32_t node, float weight)
    {
        const float4 f = LookAtBoneRotation(global->m_X[node].t, eyes(), run.PostFrame(*global, kHead),
                                            float3(0, 1, 0), target, weight);
        global->m_X[node].q = math::Normalize(math::Mul(f, global->m_X[node].q));
        GlobalChainToLocalRotation(skeleton, *global, *local, node, node);
    };
    // No refresh follows the neck's turn. The first head turn therefore still sees the old head
    // position and rotation; a refresh here would change the expected result.
    turn(neck, wz * 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        turn(head, wz * wz);
        // Brings the head's global up to date from its local rotation below the turned neck, so
        // the second and third turns start from where the head now is.
        LocalChainToGlobal(skeleton, *local, *global, head, head);
    }

    run.Solve();
    ExpectSameRotation(run.local->m_X[neck].q, local->m_X[neck].q);
    ExpectSameRotation(run.local->m_X[head].q, local->m_X[head].q);
}

TEST(KinevraHumanIK, EyesTurnTowardTheTarget)
{
    for (bool eyes : {true, false})
    {
        HumanoidOptions options;
        options.eyes = eyes;
        HumanoidFixture rig(options);
        IKRun run(rig);
        const float3 target = AroundTheHead(run, -0.4f, 2.0f);
        run.pose.m_LookAtPosition = target;
        run.pose.m_LookAtWeight = float4(0, 0, 0, 1);
        run.Solve();
        SkeletonPose* after = run.Globals();
        // Looked up by number because in the second pass the rig has no eye bone to ask for.
        const int32_t leftEye = 15; // the fixture's node, mapped or not
        const float3 look = math::Rotate(
            math::Normalize(math::Mul(after->m_X[leftEye].q, rig.skeleton().m_AxesArray[14].m_PostQ)),
            float3(1, 0, 0));
        // A mapped eye must point at the target. Without the mapping the same node keeps facing
        // +z, although the eye weight is still 1.
        if (eyes)
            EXPECT_LT(Angle(look, math::Sub(target, after->m_X[leftEye].t)), 0.1f * kDegree);
        else
            ExpectNear(look, float3(0, 0, 1), false);
    }
}

TEST(KinevraHumanIK, GoalPositionsAndRotations)
{
    HumanoidFixture rig;
    const float3 handGoal(-0.5f, 1.3f, 0.2f);
    // Solves for the left hand alone and returns the whole run, so that later checks can compare
    // the poses of several solves side by side.
    auto solveWith = [&](float weightT, float weightR, const float4& rotation)
    {
        auto run = std::make_unique<IKRun>(rig);
        // A bent elbow: a straight limb has no plane to fold in.
        DofToRotation(rig.skeleton(), *run->local, float4(0, 0, 0.3f, 0), rig.Node(kLeftLowerArm));
        // The global pose was made from the rest pose and knows nothing of the bent elbow, so it
        // is rebuilt before the solver reads it.
        LocalPoseToGlobal(rig.skeleton(), *run->local, *run->global);
        run->pose.m_GoalArray[kLeftHandGoal].m_X.t = handGoal;
        run->pose.m_GoalArray[kLeftHandGoal].m_X.q = rotation;
        run->pose.m_GoalArray[kLeftHandGoal].m_WeightT = weightT;
        run->pose.m_GoalArray[kLeftHandGoal].m_WeightR = weightR;
        run->Solve();
        return run;
    };
    const float4 wanted = math::Normalize(float4(0.2f, -0.4f, 0.1f, 0.8f));

    const auto reached = solveWith(1.0f, 0, wanted);
    SkeletonPose* after = reached->Globals();
    EXPECT_LT(math::Length3(math::Sub(reached->P(*after, kLeftHand), handGoal)), 1e-3f);
    // Other limbs are left alone.
    ExpectNear(reached->P(*after, kRightHand), reached->P(*reached->global, kRightHand), false);

    // A weight above 1 acts as exactly 1: the two local poses must match byte for byte.
    const auto over = solveWith(1.5f, 0, wanted);
    EXPECT_TRUE(SamePose(*over->local, *reached->local));

    // Rotation alone: the hand's post frame takes the goal rotation and the hand stays where it was.
    const auto turned = solveWith(0, 1.0f, wanted);
    SkeletonPose* turnedGlobals = turned->Globals();
    ExpectSameRotation(turned->PostFrame(*turnedGlobals, kLeftHand), wanted, 1e-4f);
    ExpectNear(turned->P(*turnedGlobals, kLeftHand), turned->P(*turned->global, kLeftHand), false);
}

TEST(KinevraHumanIK, EndTwistMovesToTheMiddleBone)
{
    HumanoidFixture rig;
    const Skeleton& skeleton = rig.skeleton();
    const int32_t upper = rig.Node(kLeftUpperArm), lower = rig.Node(kLeftLowerArm),
                  hand = rig.Node(kLeftHand);
    // The two angles lie on either side of the 0.05 passed to the transfer. At 0.04 degrees the
    // pose must come back untouched, at 30 the twist has to move.
    for (float twistDegrees : {0.04f, 30.0f})
    {
        SCOPED_TRACE(twistDegrees);
        SkeletonPose* local = rig.NewPose();
        SkeletonPose* scratch = rig.NewPose();
        DofToRotation(skeleton, *local, float4(0, 0, 0.4f, 0), lower);
        // Twist about the hand's bone axis, the x of its frame.
        const float4 frame = rig.BoneAxes(kLeftHand).m_PostQ;
        // Multiplying by the frame on one side and its conjugate on the other turns a twist about
        // the frame's x into the same twist in the hand's local space.
        local->m_X[hand].q = math::Normalize(
            math::Mul(math::Mul(frame, AxisAngle(1, 0, 0, twistDegrees * kDegree)), math::Conj(frame)));
        SkeletonPose* before = rig.NewPose();
        CopySkeletonPose(*local, *before);
        SkeletonPose* globalsBefore = rig.NewPose();
        LocalPoseToGlobal(skeleton, *before, *globalsBefore);

        HumanTransferEndTwist(rig.human(), *local, *scratch, kLeftLowerArm, kLeftHand, 0.05f);
        if (twistDegrees < 0.05f)
        {
            EXPECT_TRUE(SamePose(*local, *before));
            continue;
        }
        SkeletonPose* globalsAfter = rig.NewPose();
        LocalPoseToGlobal(skeleton, *local, *globalsAfter);
        // The hand keeps its global rotation, so whatever twist it loses locally the forearm must
        // have taken over.
        ExpectSameRotation(globalsAfter->m_X[hand].q, globalsBefore->m_X[hand].q, 1e-5f);
        // The forearm may roll about its length but not swing. Its -x axis must point the same way
        // before and after, or the hand would move.
        const float3 axisBefore = math::Rotate(globalsBefore->m_X[lower].q, float3(-1, 0, 0));
        const float3 axisAfter = math::Rotate(globalsAfter->m_X[lower].q, float3(-1, 0, 0));
        ExpectNear(axisAfter, axisBefore, false);
        // The x part of the joint angles is the twist, and none should be left in the hand.
        EXPECT_LT(std::fabs(RotationToDof(skeleton, *local, hand).x), 1e-3f);
        EXPECT_EQ(local->m_X[upper].q.w, before->m_X[upper].q.w);
    }
}

TEST(KinevraHumanIK, HintPositions)
{
    HumanoidFixture rig;
    IKRun run(rig);
    // For a hand goal the hint is the position of the elbow itself.
    ExpectNear(
        HumanGoalHintPosition(rig.human(), *run.global, kRightHandGoal),
        [&]
        {
            const float3 elbow = run.P(*run.global, kRightLowerArm);
            return float4(elbow.x, elbow.y, elbow.z, elbow.w);
        }(),
        false);
    for (float scale : {1.0f, 2.0f})
    {
        // The foot's hint sits off the knee, against the y axis of the foot's frame, by 0.25 times
        // the human's scale: 0.25 at scale 1 and 0.5 at scale 2.
        rig.human().m_Scale = scale;
        const float3 knee = run.P(*run.global, kLeftLowerLeg);
        const float3 footY = math::Rotate(run.PostFrame(*run.global, kLeftFoot), float3(0, 1, 0));
        const float4 hint = HumanGoalHintPosition(rig.human(), *run.global, kLeftFootGoal);
        ExpectNear(float3(hint.x, hint.y, hint.z), math::Sub(knee, math::Scale(footY, 0.25f * scale)), false);
    }
}

TEST(KinevraHumanIK, DegenerateTargetsStayFinite)
{
    HumanoidFixture rig;
    IKRun run(rig);
    // Everything aimed at the eyes' own position, and goals on the shoulders.
    run.pose.m_LookAtPosition = AroundTheHead(run, 0, 0);
    // Clamp, body, head and eyes are all in play, while the direction from the eyes to the target
    // has no length to normalise.
    run.pose.m_LookAtWeight = float4(0.5f, 1, 1, 1);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // A goal on the limb's own top bone asks the limb to fold to nothing, and a hint at the
        // same point gives no direction to bend in.
        run.pose.m_GoalArray[g].m_X.t = run.P(*run.global, kHumanGoalBones[g].top);
        run.pose.m_GoalArray[g].m_WeightT = 1;
        run.pose.m_GoalArray[g].m_WeightR = 1;
        run.pose.m_GoalArray[g].m_HintT = run.P(*run.global, kHumanGoalBones[g].top);
        run.pose.m_GoalArray[g].m_HintWeightT = 1;
    }
    run.Solve();
    EXPECT_TRUE(Finite(*run.local));
    EXPECT_TRUE(Finite(*run.global));
}
