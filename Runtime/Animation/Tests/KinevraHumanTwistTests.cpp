/*
 * Checks that limb twist can be moved from a bone to its child without changing the visible pose.
 * A bent and twisted pose is built from muscle triples, copied, and then changed in place by
 * ScaleBoneTwist for one bone pair or HumanDistributeTwist for the limbs. The copy supplies the
 * expected values: the combined rotation down to the hand or foot and the direction of the bone
 * have to stay, while the x component of the triple, the twist, shrinks by the factor.
 */
#include "Runtime/Animation/Kinevra/Human/HumanTwist.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
const int32_t kTwistedBones[] = {kLeftUpperArm,  kLeftLowerArm,  kLeftHand,      kRightUpperArm,
                                 kRightLowerArm, kRightHand,     kLeftUpperLeg,  kLeftLowerLeg,
                                 kLeftFoot,      kRightUpperLeg, kRightLowerLeg, kRightFoot};

// Limbs bent and twisted through their muscles, scaled and moved off the rest pose.
SkeletonPose* TwistedPose(HumanoidFixture& rig, float twist)
{
    SkeletonPose* pose = rig.NewPose();
    float k = 0;
    for (int32_t bone : kTwistedBones)
    {
        // The left lower arm is second, so k is 0.1 and a twist of 0.4 gives it the triple (0.5,
        // 0.2, 0.3). Distinct values per bone keep a mix-up of bones or sides from going
        // unnoticed.
        k += 0.05f;
        DofToRotation(rig.skeleton(), *pose, float4(twist + k, 0.3f - k, 0.2f + k, 0), rig.Node(bone));
        pose->m_X[rig.Node(bone)].s = float3(1 + k, 1, 1 - k, 1);
    }
    return pose;
}

// Climbs from node and multiplies each parent on the left; the ancestor's own rotation is left
// out. ancestor must be node itself or lie above it, otherwise the climb passes the root and
// indexes with -1.
float4 RelativeTo(const Skeleton& skeleton, const SkeletonPose& local, int32_t node, int32_t ancestor)
{
    float4 q(0, 0, 0, 1);
    for (int32_t n = node; n != ancestor; n = skeleton.m_Node[n].m_ParentId)
        q = math::Mul(local.m_X[n].q, q);
    return q;
}

// Gives the bone's direction in its parent's space: the post rotation turns x onto the bone and
// the local rotation then moves it. Twist about the bone leaves this vector unchanged, so
// comparing it tests the swing alone.
float3 BoneAxis(HumanoidFixture& rig, const SkeletonPose& local, int32_t bone)
{
    const int32_t node = rig.Node(bone);
    return math::Rotate(math::Normalize(math::Mul(local.m_X[node].q, rig.BoneAxes(bone).m_PostQ)),
                        float3(1, 0, 0));
}
} // namespace

TEST(KinevraHumanTwist, FactorOneKeepsThePose)
{
    for (uint32_t type : {1u, 2u, 0u})
    {
        SCOPED_TRACE(type);
        HumanoidOptions options;
        options.axesType = type;
        HumanoidFixture rig(options);
        Human& human = rig.human();
        // All four factors are set because one left below 1 would pass part of its segment's twist
        // on.
        human.m_ArmTwist = human.m_ForeArmTwist = human.m_UpperLegTwist = human.m_LegTwist = 1;
        SkeletonPose* pose = TwistedPose(rig, 0.3f);
        SkeletonPose* before = rig.NewPose();
        CopySkeletonPose(*pose, *before);
        SkeletonPose* scratch = rig.NewPose();
        HumanDistributeTwist(human, *pose, *scratch);
        for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
            ExpectSameRotation(pose->m_X[i].q, before->m_X[i].q, 1e-5f);
    }
}

TEST(KinevraHumanTwist, ForearmFactorZeroMovesTheTwistIntoTheHand)
{
    HumanoidFixture rig;
    const Skeleton& skeleton = rig.skeleton();
    SkeletonPose* pose = TwistedPose(rig, 0.4f);
    SkeletonPose* before = rig.NewPose();
    CopySkeletonPose(*pose, *before);
    SkeletonPose* scratch = rig.NewPose();
    const int32_t upper = rig.Node(kLeftUpperArm), lower = rig.Node(kLeftLowerArm),
                  hand = rig.Node(kLeftHand);

    ScaleBoneTwist(rig.human(), *pose, *scratch, kLeftLowerArm, kLeftHand, 0.0f);
    // This product is the lower arm's rotation times the hand's, so it stays equal only if the
    // hand takes on exactly what the lower arm lost.
    ExpectSameRotation(RelativeTo(skeleton, *pose, hand, upper), RelativeTo(skeleton, *before, hand, upper));
    ExpectNear(BoneAxis(rig, *pose, kLeftLowerArm), BoneAxis(rig, *before, kLeftLowerArm), false);
    EXPECT_NEAR(RotationToDof(skeleton, *pose, lower).x, 0.0f, 1e-4f);
    // Half the factor keeps half the twist; the swing stays.
    SkeletonPose* halved = rig.NewPose();
    // Starts again from the untouched copy, because pose has already lost its twist.
    CopySkeletonPose(*before, *halved);
    ScaleBoneTwist(rig.human(), *halved, *scratch, kLeftLowerArm, kLeftHand, 0.5f);
    const float4 was = RotationToDof(skeleton, *before, lower), now = RotationToDof(skeleton, *halved, lower);
    // The twist was 0.4 + 0.1 = 0.5, so about 0.25 has to remain.
    EXPECT_NEAR(now.x, 0.5f * was.x, 1e-4f);
    EXPECT_NEAR(now.z, was.z, 1e-4f);
}

TEST(KinevraHumanTwist, DistributionKeepsHandsFeetTranslationsAndScales)
{
    HumanoidFixture rig;
    const Skeleton& skeleton = rig.skeleton();
    SkeletonPose* pose = TwistedPose(rig, 0.5f);
    SkeletonPose* before = rig.NewPose();
    CopySkeletonPose(*pose, *before);
    SkeletonPose* scratch = rig.NewPose();
    // The factors are those CreateHuman leaves in place. The last check needs the arm's to be one
    // half, which takes the left upper arm from 0.5 + 0.05 = 0.55 to 0.275.
    HumanDistributeTwist(rig.human(), *pose, *scratch);
    for (int32_t bone : {kLeftHand, kRightHand, kLeftFoot, kRightFoot})
        ExpectSameRotation(GlobalRotationFromLocalPose(skeleton, *pose, rig.Node(bone)),
                           GlobalRotationFromLocalPose(skeleton, *before, rig.Node(bone)), 1e-5f);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        // Compared byte by byte, so even a rounding change to a translation or scale fails.
        EXPECT_EQ(std::memcmp(&pose->m_X[i].t, &before->m_X[i].t, sizeof(float3)), 0) << i;
        EXPECT_EQ(std::memcmp(&pose->m_X[i].s, &before->m_X[i].s, sizeof(float3)), 0) << i;
    }
    // The upper arm gave away half its twist.
    EXPECT_NEAR(RotationToDof(skeleton, *pose, rig.Node(kLeftUpperArm)).x,
                0.5f * RotationToDof(skeleton, *before, rig.Node(kLeftUpperArm)).x, 1e-4f);
}

TEST(KinevraHumanTwist, NoTwistNoChange)
{
    HumanoidFixture rig;
    SkeletonPose* pose = TwistedPose(rig, 0.0f);
    for (int32_t bone : kTwistedBones)
    {
        // A twist argument of 0 still leaves x at k, so x is cleared here while y and z keep the
        // limb bent.
        float4 dof = RotationToDof(rig.skeleton(), *pose, rig.Node(bone));
        dof.x = 0;
        DofToRotation(rig.skeleton(), *pose, dof, rig.Node(bone));
    }
    SkeletonPose* before = rig.NewPose();
    CopySkeletonPose(*pose, *before);
    SkeletonPose* scratch = rig.NewPose();
    // Both factors act on the same pose in turn, so drift from one call would add to that of the
    // next.
    for (float factor : {0.0f, 0.5f})
    {
        ScaleBoneTwist(rig.human(), *pose, *scratch, kRightLowerArm, kRightHand, factor);
        ScaleBoneTwist(rig.human(), *pose, *scratch, kRightUpperArm, kRightLowerArm, factor);
    }
    for (uint32_t i = 0; i < rig.skeleton().m_Count; ++i)
        ExpectSameRotation(pose->m_X[i].q, before->m_X[i].q, 1e-5f);
}
