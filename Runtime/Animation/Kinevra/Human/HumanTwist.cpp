/*
 * Moves part of a limb bone's twist into the bone below it, with the scratch pose as workspace for
 * chain rotations. Each step records the child's orientation, scales the bone's twist, then
 * rewrites the child's local rotation to restore that orientation.
 */
#include "Runtime/Animation/Kinevra/Human/HumanTwist.h"

#include "Runtime/Animation/Kinevra/Human/HumanAccess.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Human/LimbIK.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

namespace kinevra
{
void ScaleBoneTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t bone,
                    int32_t child, float factor)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t s = HumanNode(human, bone), c = HumanNode(human, child);
    const int32_t parent = NodeParent(skeleton, s);
    // With the parent's rotation as identity, the chain is measured in the parent's frame, so the
    // bones above need no evaluation.
    if (parent >= 0)
        scratchPose.m_X[parent].q = float4(0, 0, 0, 1);
    LocalChainToGlobalRotation(skeleton, localPose, scratchPose, c, s);
    const float4 old = localPose.m_X[s].q;
    const float4 keep = scratchPose.m_X[c].q;

    float4 dof = RotationToDof(skeleton, localPose, s);
    // At factor 0.25 a twist of 0.8 leaves 0.2 here; the rest passes to the child.
    dof.x *= factor;
    DofToRotation(skeleton, localPose, dof, s);
    AlignBoneAxisTo(skeleton, old, localPose.m_X[s].q, s);

    // The child's local rotation is relative to the bone's new rotation, so the chain is
    // recomputed before the recorded one is put back.
    LocalChainToGlobalRotation(skeleton, localPose, scratchPose, c, s);
    scratchPose.m_X[c].q = keep;
    GlobalChainToLocalRotation(skeleton, scratchPose, localPose, c, c);
}

void HumanDistributeTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose)
{
    // Lower segments first, so the twist an upper bone gives away is not scaled again.
    struct Step
    {
        int32_t bone, child;
        // Pointer to member, so one static table serves any Human.
        float Human::*factor;
    };
    static const Step kSteps[] = {
        {kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist},
        {kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist},
        {kRightLowerArm, kRightHand, &Human::m_ForeArmTwist},
        {kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist},
        {kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, &Human::m_LegTwist},
        {kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist},
    };
    for (const Step& step : kSteps)
        ScaleBoneTwist(human, localPose, scratchPose, step.bone, step.child, human.*step.factor);
}
} // namespace kinevra
