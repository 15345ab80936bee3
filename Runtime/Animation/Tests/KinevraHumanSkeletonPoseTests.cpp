/*
 * Turns human poses, made of muscle values, a root transform and goals, into skeleton poses with
 * HumanPoseToSkeletonPose and checks the results on a small rig. A run leaves a local pose and a
 * working human pose: the checks read muscles back from the local pose with RotationToDof, rebuild
 * global transforms from it, or read the placed root, goals and folded muscles from the working
 * pose. Body mass and orientation are also measured directly on hand-made global poses. The rig is
 * shared, mutable state, so settings such as m_Scale must be changed before the run they are meant
 * for.
 */
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Holds the input and results of one conversion. rig has to stay declared before local and global,
// because members are initialised in declaration order and both poses are allocated from it.
struct PoseRun
{
    HumanoidFixture& rig;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* global = rig.NewPose();
    HumanPose work;
    explicit PoseRun(HumanoidFixture& fixture) : rig(fixture) {}
    // With final left null the body pose alone drives the run. body is const, so placement, scale
    // and folding show up in work and not in the caller's pose.
    void Run(const HumanPose& body, const HumanPose* final = nullptr, const xform& avatarX = xform())
    {
        HumanPoseToSkeletonPose(rig.human(), body, final, avatarX, work, *local, *global);
    }
    // The global pose of the finished local pose.
    SkeletonPose* Globals()
    {
        // Built afresh from local on each call, so global checks depend on the finished local
        // transforms and not on what the conversion left in global.
        SkeletonPose* out = rig.NewPose();
        LocalPoseToGlobal(rig.skeleton(), *local, *out);
        return out;
    }
};

bool FiniteTransform(const xform& x)
{
    const float values[] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w, x.s.x, x.s.y, x.s.z};
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Later checks rely on these slots: muscle 24 comes back as the z component of the left lower leg
// and 42 as that of the left lower arm, while goal 0 is checked as the left foot and goal 2 as a
// hand. The root is both moved and turned, so losing either part in placement would show.
HumanPose PoseWithMuscles()
{
    HumanPose pose;
    pose.m_DoFArray[0] = 0.2f;
    pose.m_DoFArray[21] = 0.4f;
    pose.m_DoFArray[24] = -0.5f;
    pose.m_DoFArray[39] = 0.3f;
    pose.m_DoFArray[42] = 0.6f;
    pose.m_DoFArray[12] = -0.2f;
    pose.m_RootX.t = float3(0.2f, 1.1f, -0.3f);
    pose.m_RootX.q = AxisAngle(0, 1, 0, 0.7f);
    pose.m_GoalArray[2].m_X.t = float3(-0.5f, 1.2f, 0.3f);
    pose.m_GoalArray[0].m_X.t = float3(-0.1f, 0.1f, 0.2f);
    pose.m_GoalArray[0].m_X.q = AxisAngle(1, 0, 0, 0.3f);
    return pose;
}
} // namespace

TEST(KinevraHumanSkeletonPose, BodyLandsOnThePoseRoot)
{
    // Whatever the muscles do, the placed skeleton's centre of mass and body orientation are the root.
    HumanoidFixture rig;
    // The second placement moves and turns the avatar, so it matters that the pose's root is
    // rotated first and the avatar's translation added afterwards.
    const xform avatars[] = {xform(), []
                             {
                                 xform x;
                                 x.t = float3(3, 0, -2);
                                 x.q = AxisAngle(0, 1, 0, -1.1f);
                                 return x;
                             }()};
    for (const xform& avatarX : avatars)
    {
        PoseRun run(rig);
        run.Run(PoseWithMuscles(), nullptr, avatarX);
        SkeletonPose* globals = run.Globals();
        // The body is measured again from the finished bones, so an error in placing the hips
        // appears as a gap between this and the root in work.
        const xform body = HumanBodyX(rig.human(), *globals);
        ExpectNear(body.t, run.work.m_RootX.t, false);
        ExpectSameRotation(body.q, run.work.m_RootX.q, 1e-5f);
        ExpectNear(run.work.m_RootX.t,
                   math::Add(avatarX.t, math::Rotate(avatarX.q, PoseWithMuscles().m_RootX.t)), false);
        // Muscles reached their bones.
        const int32_t knee = rig.Node(kLeftLowerLeg);
        // Muscle 24 was set to -0.5 and returns as z; the zeros show that no other muscle leaked
        // into this joint.
        ExpectNear(RotationToDof(rig.skeleton(), *run.local, knee), float4(0, 0, -0.5f, 0));
    }
}

TEST(KinevraHumanSkeletonPose, BodyMeasures)
{
    HumanoidFixture rig;
    SkeletonPose* rest = rig.NewGlobalRestPose();
    ExpectSameRotation(HumanBodyOrientation(rig.human(), *rest), float4(0, 0, 0, 1));

    // Turned as a whole, the body turns with it; the human's root rotation is taken out.
    SkeletonPose* local = rig.NewPose();
    // Node 0 is the skeleton root above the hips, so turning it carries the whole body by the same
    // 0.4 rad.
    local->m_X[0].q = AxisAngle(0, 0, 1, 0.4f);
    SkeletonPose* turned = rig.NewPose();
    LocalPoseToGlobal(rig.skeleton(), *local, *turned);
    ExpectSameRotation(HumanBodyOrientation(rig.human(), *turned), local->m_X[0].q);
    // turned is not rebuilt: only the human's reference rotation changes, and its inverse is
    // expected on the right of the measured orientation.
    rig.human().m_RootX.q = AxisAngle(1, 0, 0, 0.2f);
    ExpectSameRotation(HumanBodyOrientation(rig.human(), *turned),
                       math::Mul(local->m_X[0].q, math::Conj(rig.human().m_RootX.q)));

    // The two lower arms are weighed differently on purpose.
    auto p = [&](int32_t bone) { return rest->m_X[rig.Node(bone)].t; };
    // At rest the left mass lies between the upper arm at x -0.15 and the hand at -0.68, so at
    // -0.415. The right one lies between the lower arm at 0.43 and the hand at 0.68, so at 0.555.
    // Treating both sides alike would fail one of the two checks.
    ExpectNear(HumanBoneMassPosition(rig.human(), *rest, kLeftLowerArm),
               math::Scale(math::Add(p(kLeftUpperArm), p(kLeftHand)), 0.5f), false);
    ExpectNear(HumanBoneMassPosition(rig.human(), *rest, kRightLowerArm),
               math::Scale(math::Add(p(kRightLowerArm), p(kRightHand)), 0.5f), false);
}

TEST(KinevraHumanSkeletonPose, MassesOfMissingBonesAreLeftOut)
{
    HumanoidOptions options;
    options.upperChest = false;
    HumanoidFixture rig(options);
    SkeletonPose* rest = rig.NewGlobalRestPose();
    float mass = 0;
    float3 sum;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        // An unmapped bone has node -1 and so no position to read. Skipping it leaves its mass out
        // of the divisor as well, which keeps the result a weighted average of the bones that
        // remain.
        if (bone == kUpperChest || rig.Node(bone) < 0)
            continue;
        mass += rig.human().m_HumanBoneMass[bone];
        sum = math::MulAdd(sum, HumanBoneMassPosition(rig.human(), *rest, bone),
                           rig.human().m_HumanBoneMass[bone]);
    }
    ExpectNear(HumanBodyX(rig.human(), *rest).t, math::Scale(sum, 1.0f / mass), false);
    // Chest falls back to the neck and shoulders without an upper chest.
    auto p = [&](int32_t bone) { return rest->m_X[rig.Node(bone)].t; };
    // The chest at height 1.25, the neck at 1.55 and both shoulders at 1.5 average to 1.45, and
    // the shoulders' x offsets cancel.
    ExpectNear(
        HumanBoneMassPosition(rig.human(), *rest, kChest),
        math::Scale(math::Add(math::Add(p(kChest), p(kNeck)), math::Add(p(kLeftShoulder), p(kRightShoulder))),
                    0.25f),
        false);
}

TEST(KinevraHumanSkeletonPose, MusclesOfMissingBonesFoldIntoNeighbours)
{
    // One rig variant, with in and out as pairs of muscle index and value. A 0 in out shows that
    // the missing bone's muscle was emptied and not merely copied to its neighbour.
    struct Case
    {
        const char* name;
        HumanoidOptions options;
        std::initializer_list<std::pair<int, float>> in;
        std::initializer_list<std::pair<int, float>> out;
    };
    HumanoidOptions noNeck, noChests, noLeftShoulder, noRightShoulder;
    noNeck.neck = false;
    noChests.chest = noChests.upperChest = false;
    noLeftShoulder.leftShoulder = false;
    noRightShoulder.rightShoulder = false;
    // The neck's values move over whole: 0.3 + 0.2 gives 0.5 in muscle 12, and the 0.1 of muscle
    // 11 turns up in 14. The others are weighted: the chests leave 0.35 in muscle 0 where a plain
    // sum would be 0.55, and the left shoulder adds 0.15 to the 0.1 already in 39. The right
    // shoulder's opposite signs show that the sign carries over.
    const Case cases[] = {
        {"neck", noNeck, {{9, 0.3f}, {12, 0.2f}, {11, 0.1f}}, {{9, 0}, {11, 0}, {12, 0.5f}, {14, 0.1f}}},
        {"chests", noChests, {{6, 0.4f}, {3, 0.1f}, {0, 0.05f}}, {{6, 0}, {3, 0}, {0, 0.35f}}},
        {"left shoulder",
         noLeftShoulder,
         {{37, 1}, {38, 1}, {39, 0.1f}},
         {{37, 0}, {38, 0}, {39, 0.25f}, {40, 0.28125f}}},
        {"right shoulder",
         noRightShoulder,
         {{46, 1}, {47, -1}},
         {{46, 0}, {47, 0}, {48, 0.15f}, {49, -0.28125f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanoidFixture rig(c.options);
        HumanPose pose;
        for (const auto& m : c.in)
            pose.m_DoFArray[m.first] = m.second;
        PoseRun run(rig);
        run.Run(pose);
        for (const auto& m : c.out)
            EXPECT_NEAR(run.work.m_DoFArray[m.first], m.second, 1e-6f) << m.first;
    }
    // Without a neck the head carries the neck's nod.
    HumanoidFixture rig(noNeck);
    HumanPose pose;
    pose.m_DoFArray[9] = 0.3f;
    pose.m_DoFArray[12] = 0.2f;
    PoseRun run(rig);
    run.Run(pose);
    SkeletonPose* expected = rig.NewPose();
    // 0.3 + 0.2 = 0.5 on z. The single-joint conversion makes the expected rotation, so this
    // proves that the folded value reached the bone and not just the muscle array.
    DofToRotation(rig.skeleton(), *expected, float4(0, 0, 0.5f, 0), rig.Node(kHead));
    ExpectSameRotation(run.local->m_X[rig.Node(kHead)].q, expected->m_X[rig.Node(kHead)].q);
}

TEST(KinevraHumanSkeletonPose, ScaleGoalsFinalPoseAndOffsets)
{
    HumanoidFixture rig;
    rig.human().m_HasTDoF = true;
    HumanPose pose = PoseWithMuscles();
    pose.m_TDoFArray[0] = float3(0.1f, 0, 0); // spine along the hips' bone axis
    xform avatarX;
    avatarX.t = float3(1, 0, 0);

    PoseRun single(rig);
    single.Run(pose, nullptr, avatarX);
    SkeletonPose* singleGlobals = single.Globals();
    // The offset lengthens the hips-to-spine bone, which lies along the hips' bone axis.
    auto spineLift = [&](const SkeletonPose& globals)
    { return math::Length3(math::Sub(globals.m_X[rig.Node(kSpine)].t, globals.m_X[rig.Node(kHips)].t)); };
    // Rest length 0.1 plus offset 0.1. A distance does not change with the placement or turn of
    // the hips, so it isolates the offset.
    EXPECT_NEAR(spineLift(*singleGlobals), 0.1f + 0.1f, 1e-5f);

    // The same pose given as the final pose changes nothing.
    PoseRun twice(rig);
    twice.Run(pose, &pose, avatarX);
    for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
    {
        ExpectNear(twice.local->m_X[i].t, single.local->m_X[i].t, false);
        ExpectSameRotation(twice.local->m_X[i].q, single.local->m_X[i].q);
    }
    // The hand goal is placed; the foot goal moves to the sole along its rotated x axis.
    ExpectNear(single.work.m_GoalArray[2].m_X.t, math::Add(avatarX.t, pose.m_GoalArray[2].m_X.t), false);
    // The goal is turned about x, which leaves its x axis alone, so with the fixture's length of
    // 0.1 the shift is (-0.1, 0, 0) and the placed goal is (0.8, 0.1, 0.2).
    const float3 sole =
        math::Rotate(pose.m_GoalArray[0].m_X.q, float3(-rig.BoneAxes(kLeftFoot).m_Length, 0, 0));
    ExpectNear(single.work.m_GoalArray[0].m_X.t,
               math::Add(math::Add(avatarX.t, pose.m_GoalArray[0].m_X.t), sole), false);

    // The scale applies to the pose's lengths before placement: the hand goal (-0.5, 1.2, 0.3)
    // doubles to (-1, 2.4, 0.6), then the avatar's unscaled offset brings it to (0, 2.4, 0.6).
    rig.human().m_Scale = 2;
    PoseRun doubled(rig);
    doubled.Run(pose, nullptr, avatarX);
    ExpectNear(doubled.work.m_RootX.t,
               math::Add(avatarX.t, math::Rotate(avatarX.q, math::Scale(pose.m_RootX.t, 2))), false);
    ExpectNear(doubled.work.m_GoalArray[2].m_X.t,
               math::Add(avatarX.t, math::Scale(pose.m_GoalArray[2].m_X.t, 2)), false);
    // A muscle value is not a length, so the scale must leave it exactly as it was.
    EXPECT_EQ(doubled.work.m_DoFArray[42], pose.m_DoFArray[42]);
    SkeletonPose* doubledGlobals = doubled.Globals();
    // Only the offset doubles, from 0.1 to 0.2; the bone's rest length stays 0.1.
    EXPECT_NEAR(spineLift(*doubledGlobals), 0.1f + 0.2f, 1e-5f);

    // The final pose's goals and muscles replace the body pose's; the hips keep their placement.
    HumanPose final = pose;
    final.m_DoFArray[42] = -0.4f;
    final.m_GoalArray[3].m_X.t = float3(0.7f, 0.8f, 0.9f);
    // Set back to 1 because the hips of the next run are compared with those of single, which ran
    // at that scale.
    rig.human().m_Scale = 1;
    PoseRun replaced(rig);
    replaced.Run(pose, &final, avatarX);
    ExpectNear(replaced.work.m_GoalArray[3].m_X.t, float3(1.7f, 0.8f, 0.9f), false);
    EXPECT_EQ(replaced.work.m_DoFArray[42], -0.4f);
    ExpectNear(RotationToDof(rig.skeleton(), *replaced.local, rig.Node(kLeftLowerArm)),
               float4(0, 0, -0.4f, 0));
    // The final pose bends the arm differently, which would shift the centre of mass and with it
    // the hips if the body were placed again from that pose.
    ExpectNear(replaced.local->m_X[rig.Node(kHips)].t, single.local->m_X[rig.Node(kHips)].t, false);
}

TEST(KinevraHumanSkeletonPose, DegenerateBodiesStayFinite)
{
    HumanoidFixture rig;
    // A rotation other than identity tells the expected fallback apart from a plain identity
    // result.
    rig.human().m_RootX.q = AxisAngle(0, 1, 0, 0.3f);
    // Every bone of zero length: no up, no right.
    SkeletonPose* flat = rig.NewPose();
    for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
        flat->m_X[i].t = float3(0, 0, 0);
    ExpectSameRotation(HumanBodyOrientation(rig.human(), *flat), rig.human().m_RootX.q);
    // Arms straight above the legs: right and up parallel.
    SkeletonPose* parallel = rig.NewGlobalRestPose();
    // From left to right the arms span (2, 2, 0), and from the middle of the legs at (-1, 0, 0) to
    // the middle of the arms at (0, 1, 0) is (1, 1, 0). The two are parallel, so their cross
    // product is zero and yields no third axis.
    parallel->m_X[rig.Node(kLeftUpperArm)].t = float3(-1, 0, 0);
    parallel->m_X[rig.Node(kRightUpperArm)].t = float3(1, 2, 0);
    parallel->m_X[rig.Node(kLeftUpperLeg)].t = float3(-1, 0, 0);
    parallel->m_X[rig.Node(kRightUpperLeg)].t = float3(-1, 0, 0);
    ExpectSameRotation(HumanBodyOrientation(rig.human(), *parallel), rig.human().m_RootX.q);

    // A whole run on a skeleton of zero-length bones places finite transforms.
    for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
        rig.human().m_SkeletonPose->m_X[i].t = float3(0, 0, 0);
    // Constructed only after the rest pose is zeroed, since PoseRun copies that pose into local
    // and global at construction.
    PoseRun run(rig);
    run.Run(PoseWithMuscles());
    for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
        EXPECT_TRUE(FiniteTransform(run.local->m_X[i])) << i;
}

TEST(KinevraHumanSkeletonPose, FingerMusclesReachTheirPhalanges)
{
    // The fixture's eye nodes stand in for an index finger's first two phalanges.
    HumanoidOptions options;
    // Unmapping the eyes takes their nodes out of the human's bones but leaves them and their axes
    // in the skeleton, free for the hand to use.
    options.eyes = false;
    HumanoidFixture rig(options);
    Hand* hand = CreateHand(rig.allocator);
    // Row numbers of the two eyes in the fixture's node table, so reordering that table changes
    // them. The nodes are siblings and not a chain, which does no harm because each triple is read
    // from a node's own local rotation.
    const int32_t proximal = 15, intermediate = 16;
    // Each finger has three bone slots here and four muscle slots below; both use finger 1.
    hand->m_HandBoneIndex[1 * 3 + 0] = proximal;
    hand->m_HandBoneIndex[1 * 3 + 1] = intermediate;
    rig.human().m_LeftHand = hand;
    HumanPose pose;
    pose.m_LeftHandPose.m_DoFArray[1 * 4 + 0] = 0.3f;  // Index 1 Stretched
    pose.m_LeftHandPose.m_DoFArray[1 * 4 + 1] = -0.2f; // Index Spread
    pose.m_LeftHandPose.m_DoFArray[1 * 4 + 2] = 0.5f;  // Index 2 Stretched
    pose.m_LeftHandPose.m_DoFArray[0] = 0.9f;          // the thumb, which has no bones here

    for (bool hasHand : {false, true})
    {
        // The hand pointer is set in both passes, so the flag alone decides whether the finger
        // muscles are applied.
        rig.human().m_HasLeftHand = hasHand;
        PoseRun run(rig);
        run.Run(pose);
        const float4 first = RotationToDof(rig.skeleton(), *run.local, proximal);
        const float4 second = RotationToDof(rig.skeleton(), *run.local, intermediate);
        if (!hasHand)
        {
            // The run starts from the rest pose, whose triple is zero, so this means the muscles
            // left the bone alone.
            ExpectNear(first, float4(0, 0, 0, 0));
            continue;
        }
        // The finger's first muscle lands on z and its spread on y of the same phalanx, while its
        // third goes to z of the next one. The thumb's 0.9 appears in neither.
        ExpectNear(first, float4(0, -0.2f, 0.3f, 0));
        ExpectNear(second, float4(0, 0, 0.5f, 0));
    }
}
