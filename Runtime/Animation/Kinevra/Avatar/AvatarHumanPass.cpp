/*
 * Carries a humanoid's muscle pose to avatar bones in three steps that hand over through
 * humanPoseBase and the workspace's human poses. RetargetHumanPose fills the human skeleton's pose
 * and sets up the foot goals, SolveHumanIK bends that pose toward the goals, and ApplyHumanIK
 * writes the result under the avatar's root. The steps must run in this order within a frame.
 * Between frames the foot transforms live in AvatarMemory: SolveHumanIK stores them and
 * PlaceFootGoal starts from them at the next evaluation.
 */
#include "Runtime/Animation/Kinevra/Avatar/AvatarHumanPass.h"

#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Human/HumanIK.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanSkeletonPose.h"
#include "Runtime/Animation/Kinevra/Human/HumanTwist.h"
#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

#include <algorithm>
#include <cmath>

namespace kinevra
{
namespace
{
using namespace math;

// Speeds in distance per second and turn rates in radians per second; the turn rates equal 10 and
// 100 degrees per second. FollowRate takes them in pairs as threshold and doubling speed.
constexpr float kFootFollowSpeed = 0.1f;
constexpr float kFootDoubleSpeed = 1.0f;
constexpr float kFootFollowTurnRate = 0.17453292f;
constexpr float kFootDoubleTurnRate = 1.7453293f;

// The scratch poses exist only in a workspace made for an avatar with a human skeleton, so the
// passes test them here before dereferencing.
bool CanRunHumanPass(const AvatarConstant& constant, const AvatarOutput& output,
                     const AvatarWorkspace& workspace)
{
    return HasHumanSkeleton(constant) && output.humanPoseBase != nullptr &&
           workspace.humanLocalPose != nullptr && workspace.humanGlobalPose != nullptr &&
           workspace.humanScratchPose != nullptr;
}

// The weights are spent once a pass has used them; the next frame's graph sets them again.
void ClearGoalAndLookAtWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4(0, 0, 0, 0);
}

// Twice the arctangent of each vector component over the scalar part.
float3 AngleVector(const float4& q)
{
    // Keeps a half turn, where w is 0, from dividing by zero; the component then comes out close
    // to pi. For a quarter turn about x, q.x and q.w are both 0.7071, so the angle is 2 * atan(1)
    // = 1.5708.
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return float3(2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0);
}

float FastTan(float x)
{
    return FastSin(x) / FastCos(x);
}

// Subtracts the nearest whole number of turns, leaving a value from -pi to pi: 3.5 becomes 3.5 -
// 6.2832 = -2.7832.
float WrapAngle(float x)
{
    return x - 2.0f * kPi * std::nearbyint(x / (2.0f * kPi));
}

// Inverse of AngleVector: the tangent of each half angle restores x/w, y/w and z/w, and
// normalizing with w = 1 restores the rotation up to sign.
float4 QuaternionFromAngleVector(const float3& angles)
{
    // The clamp stops just short of pi/2, where the tangent would grow without bound.
    auto half = [](float x) { return std::clamp(WrapAngle(x) * 0.5f, -1.5707954f, 1.5707954f); };
    return Normalize(float4(FastTan(half(angles.x)), FastTan(half(angles.y)), FastTan(half(angles.z)), 1.0f));
}

// The rate a foot may follow at: the body's and the animated foot's summed speed, nothing below the
// threshold and twice the sum above the doubling speed.
float FollowRate(float speed, float threshold, float doubling)
{
    // Written as a negation so that a NaN speed also yields 0. With threshold 0.1 and doubling
    // speed 1, a speed of 0.05 gives 0, 0.5 gives 0.5 and 1.5 gives 3.
    if (!(speed > threshold))
        return 0.0f;
    return speed > doubling ? 2.0f * speed : speed;
}
} // namespace

void PlaceFootGoal(int32_t foot, const AvatarConstant& constant, const AvatarInput& input,
                   AvatarMemory& memory, const AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!HasHumanSkeleton(constant) || output.humanPoseBase == nullptr ||
        (foot != kLeftFootGoal && foot != kRightFootGoal))
        return;
    const Human& human = *constant.m_Human;
    HumanGoal& goal = output.humanPoseBase->m_GoalArray[foot];
    xform& remembered = foot == kLeftFootGoal ? memory.m_LeftFootX : memory.m_RightFootX;
    const xform& rootX = memory.m_AvatarX;
    // Full weight is set whether or not the feet are stabilized, so the next SolveHumanIK sees
    // this goal as active.
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;

    // On the first evaluation there is no earlier foot to hold on to, so the goal keeps its
    // animated transform.
    if (input.stabilizeFeet && !memory.m_FirstEval)
    {
        const float dt = input.deltaTime;
        // Without time passing nothing may move: the foot stays where it was remembered.
        if (dt > 0.0f)
        {
            float footSpeed = 0, footTurnRate = 0;
            if (output.motion != nullptr)
            {
                const float* values =
                    foot == kLeftFootGoal ? output.motion->leftFootValues : output.motion->rightFootValues;
                footSpeed = values[0];
                footTurnRate = values[1];
            }
            const xform& target = goal.m_X;
            // The step is measured in the remembered foot's own axes and is turned back by the
            // same rotation when it is added below.
            float3 step = Rotate(Conj(remembered.q), Sub(target.t, remembered.t));
            step.w = 0;
            const float distance = Length3(step);
            if (distance > 0.0f)
            {
                // Body speed is the distance from the remembered root to this evaluation's
                // candidate root over dt. PrepareRootMotion must therefore have written avatarX
                // already, and the remembered root must not have been moved yet.
                const float speed = FollowRate(Length3(Sub(workspace.avatarX.t, rootX.t)) / dt + footSpeed,
                                               kFootFollowSpeed, kFootDoubleSpeed);
                // Takes the fraction of the way the speed allows, never past the target. With a
                // distance of 0.02 and dt 0.02 the foot needs speed 1, so a rate of 0.5 covers
                // half of it and a rate of 3 covers it fully.
                step = Scale(step, std::min(speed, distance / dt) / (distance / dt));
            }

            float3 turn = AngleVector(Mul(Conj(remembered.q), target.q));
            const float angle = Length3(turn);
            float4 turnQ;
            if (angle > 0.0f)
            {
                const float rootTurnRate = Length3(AngleVector(Mul(Conj(rootX.q), workspace.avatarX.q))) / dt;
                const float rate =
                    FollowRate(rootTurnRate + footTurnRate, kFootFollowTurnRate, kFootDoubleTurnRate);
                // The same limit for the rotation: each component shrinks by one common factor,
                // which keeps the direction of the turn.
                turn = Scale(turn, std::min(rate, angle / dt) / (angle / dt));
                turnQ = QuaternionFromAngleVector(turn);
            }
            else
            {
                // With no angle left the scaling above would divide 0 by 0, so the difference is
                // used as it is.
                turnQ = Mul(Conj(remembered.q), target.q);
            }
            // The translation has to come first, because step is expressed in the rotation that
            // the next line replaces.
            remembered.t = Add(remembered.t, Rotate(remembered.q, CompMul(step, remembered.s)));
            remembered.q = Mul(remembered.q, turnQ);
        }
        goal.m_X = remembered;
    }

    // The left foot moves by -spacing and the right by +spacing along the goal's own z axis. The y
    // part of the rotated offset is dropped, so spreading the feet leaves their height alone even
    // when a foot is tilted.
    const float spacing = human.m_Scale * human.m_FeetSpacing * (foot == kLeftFootGoal ? -1.0f : 1.0f);
    const float3 offset = Rotate(goal.m_X.q, float3(0, 0, spacing, 0));
    goal.m_X.t = Add(goal.m_X.t, CompMul(rootX.s, float3(offset.x, 0, offset.z, 0)));
}

void RetargetHumanPose(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace, bool singleHumanPose)
{
    if (!CanRunHumanPass(constant, output, workspace) || output.humanPose == nullptr)
        return;
    HumanPose finalPose;
    const HumanPose* finalPoseUsed = nullptr;
    if (singleHumanPose)
    {
        // The input is copied because humanPoseBase itself is also passed to
        // HumanPoseToSkeletonPose below.
        HumanPoseCopy(*output.humanPose, *output.humanPoseBase, false);
    }
    else
    {
        HumanPoseReset(finalPose);
        HumanPoseCopy(finalPose, *output.humanPoseBase, false);
        finalPoseUsed = &finalPose;
    }
    const xform rootX = memory.m_AvatarX;
    HumanPoseToSkeletonPose(*constant.m_Human, *output.humanPose, finalPoseUsed, rootX, *output.humanPoseBase,
                            *workspace.humanLocalPose, *workspace.humanGlobalPose);
    // Must precede PlaceFootGoal, which sets the weights of the two feet to 1; clearing afterwards
    // would switch those goals off.
    ClearGoalAndLookAtWeights(*output.humanPoseBase);
    if (input.footGoalsActive)
    {
        PlaceFootGoal(kLeftFootGoal, constant, input, memory, workspace, output);
        PlaceFootGoal(kRightFootGoal, constant, input, memory, workspace, output);
    }
}

void SolveHumanIK(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output,
                  AvatarMemory& memory, AvatarWorkspace& workspace, bool computeGoalHints)
{
    if (!CanRunHumanPass(constant, output, workspace))
        return;
    const Human& human = *constant.m_Human;
    HumanPose& pose = *output.humanPoseBase;
    const float4& lookAt = pose.m_LookAtWeight;
    // One positive weight is enough to run the solver; with none, the retargeted pose passes
    // through unchanged except for its root.
    bool active = lookAt.x > 0 || lookAt.y > 0 || lookAt.z > 0 || lookAt.w > 0;
    for (const HumanGoal& goal : pose.m_GoalArray)
        active = active || goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0;

    // Done even when nothing is solved, since ApplyHumanIK reads this local pose, and before the
    // global pose is derived from it.
    workspace.humanLocalPose->m_X[0] = pose.m_RootX;
    if (active || computeGoalHints)
    {
        LocalPoseToGlobal(*human.m_Skeleton, *workspace.humanLocalPose, *workspace.humanGlobalPose);
        if (computeGoalHints)
        {
            for (int32_t g = 0; g < kHumanGoalCount; ++g)
            {
                const float4 hint = HumanGoalHintPosition(human, *workspace.humanGlobalPose, g);
                pose.m_GoalArray[g].m_HintT = float3(hint.x, hint.y, hint.z, 0);
            }
        }
        if (active)
            HumanSolveIK(human, pose, *workspace.humanLocalPose, *workspace.humanGlobalPose,
                         *workspace.humanScratchPose);
    }
    // Stored even when the solver was skipped, so that the next PlaceFootGoal has an up-to-date
    // foot to follow from.
    memory.m_LeftFootX = pose.m_GoalArray[kLeftFootGoal].m_X;
    memory.m_RightFootX = pose.m_GoalArray[kRightFootGoal].m_X;
    ClearGoalAndLookAtWeights(pose);
}

void ApplyHumanIK(const AvatarConstant& constant, const AvatarInput&, AvatarOutput& output,
                  AvatarMemory& memory, AvatarWorkspace& workspace)
{
    if (!CanRunHumanPass(constant, output, workspace) || output.skeletonPose == nullptr ||
        constant.m_AvatarSkeleton.IsNull() || constant.m_AvatarSkeletonPose.IsNull() ||
        constant.m_HumanSkeletonIndexArray.IsNull())
        return;
    const Human& human = *constant.m_Human;
    const Skeleton& humanSkeleton = *human.m_Skeleton;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    SkeletonPose& humanPose = *workspace.humanGlobalPose;
    SkeletonPose& avatarPose = *output.skeletonPose;
    const int32_t* toAvatar = constant.m_HumanSkeletonIndexArray.Get();
    // The avatar node that human node 0 maps to. Without a valid one there is no place to attach
    // the body, and the output pose stays untouched.
    const int32_t hipsParent = toAvatar[0];
    if (hipsParent < 0 || uint32_t(hipsParent) >= avatarPose.m_Count || avatarPose.m_Count == 0)
        return;

    // From here on humanGlobalPose serves as a working copy in local space, so the twist and the
    // re-rooting leave humanLocalPose as the solver left it.
    CopySkeletonPose(*workspace.humanLocalPose, humanPose);
    HumanDistributeTwist(human, humanPose, *workspace.humanScratchPose);
    // Bones without a human counterpart keep the values of this stored pose, as the final loop
    // overwrites mapped nodes only.
    CopySkeletonPose(*constant.m_AvatarSkeletonPose, avatarPose);
    avatarPose.m_X[0] = memory.m_AvatarX;

    // The human skeleton's first node is re-expressed under the avatar node that carries the human root,
    // whatever lies between that node and the avatar's root.
    const bool hasBody = humanSkeleton.m_Count > 1;
    if (hasBody)
        LocalChainToGlobal(humanSkeleton, humanPose, humanPose, 1, 1);
    // Brings the chain up to hipsParent into global space in place; the matching
    // GlobalChainToLocal below turns it back.
    LocalChainToGlobal(avatarSkeleton, avatarPose, avatarPose, hipsParent, 0);
    // Swaps the parent of human node 1 while that node is in global space. Converting it back
    // afterwards gives a local transform relative to the avatar node, so the body keeps its place
    // in the world.
    humanPose.m_X[0] = avatarPose.m_X[hipsParent];
    GlobalChainToLocal(avatarSkeleton, avatarPose, avatarPose, hipsParent, 0);
    if (hasBody)
        GlobalChainToLocal(humanSkeleton, humanPose, humanPose, 1, 1);
    // The node is local again by now. The loop below writes human node 0 to hipsParent, so leaving
    // the global transform here would put it into a local pose.
    humanPose.m_X[0] = avatarPose.m_X[hipsParent];
    // A human node the avatar lacks (a stored map may hold -1) has nowhere to go.
    const uint32_t count = std::min(humanSkeleton.m_Count, constant.m_HumanSkeletonIndexCount);
    for (uint32_t i = 0; i < count; ++i)
        if (toAvatar[i] >= 0 && uint32_t(toAvatar[i]) < avatarPose.m_Count)
            avatarPose.m_X[toAvatar[i]] = humanPose.m_X[i];
}
} // namespace kinevra
