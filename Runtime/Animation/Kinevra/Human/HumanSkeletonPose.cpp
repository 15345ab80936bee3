/*
 * Turns a muscle-space pose into a skeleton pose. HumanPoseToSkeletonPose drives the rest: it
 * places root and goals in a working copy, folds the muscles of missing bones into their
 * neighbours, writes bone rotations over the rest pose and builds globals from them. From those
 * globals it measures the body's mass centre and orientation and sets the hips relative to that
 * body frame. An optional final pose then replaces the muscles, translation offsets follow, and
 * the root goes into node 0 last.
 */
#include "Runtime/Animation/Kinevra/Human/HumanSkeletonPose.h"

#include "Runtime/Animation/Kinevra/Human/HumanAccess.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

namespace kinevra
{
using namespace math;

namespace
{
constexpr float kThird = 0.33333334f;

void MoveMuscle(float* dof, int from, int to, float share)
{
    dof[to] += dof[from] * share;
    dof[from] = 0;
}

inline float MuscleOrZero(const float* dof, int32_t index)
{
    return index >= 0 ? dof[index] : 0.0f;
}

// Unit vector, or false for a zero length.
bool NormalizeVector(const float3& v, float3& out)
{
    const float length = Length3(v);
    if (!(length > 0.0f))
        return false;
    out = Scale(v, 1.0f / length);
    return true;
}
} // namespace

// Changes the pose in place, so callers pass a copy. The order matters: upper chest goes into
// chest before chest goes into spine, so the motion can pass through both. With neither bone,
// muscle 6 at 0.4 adds 0.2 to muscle 3, which then moves whole to muscle 0.
void HumanFoldMissingBones(const Human& human, HumanPose& pose)
{
    float* dof = pose.m_DoFArray;
    if (!HasHumanBone(human, kNeck))
        for (int k = 0; k < 3; ++k)
            MoveMuscle(dof, 9 + k, 12 + k, 1.0f);
    if (!HasHumanBone(human, kUpperChest))
        for (int k = 0; k < 3; ++k)
            MoveMuscle(dof, 6 + k, 3 + k, 0.5f);
    if (!HasHumanBone(human, kChest))
        for (int k = 0; k < 3; ++k)
            MoveMuscle(dof, 3 + k, k, 1.0f);
    if (!HasHumanBone(human, kLeftShoulder))
    {
        MoveMuscle(dof, 37, 39, 0.15f);
        MoveMuscle(dof, 38, 40, 0.28125f);
    }
    if (!HasHumanBone(human, kRightShoulder))
    {
        MoveMuscle(dof, 46, 48, 0.15f);
        MoveMuscle(dof, 47, 49, 0.28125f);
    }
}

void HumanSetBoneRotation(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int32_t bone)
{
    const int32_t node = HumanNode(human, bone);
    if (node < 0)
        return;
    const int32_t* muscles = kHumanBoneMuscles[bone];
    // The table lists a bone's muscles in the order Z, Y, X, the reverse of the vector. An axis
    // without a muscle gets 0.
    const float4 dof(MuscleOrZero(pose.m_DoFArray, muscles[2]), MuscleOrZero(pose.m_DoFArray, muscles[1]),
                     MuscleOrZero(pose.m_DoFArray, muscles[0]), 0);
    DofToRotation(*human.m_Skeleton, localPose, dof, node);
}

void HandSetBoneRotations(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                          SkeletonPose& localPose)
{
    for (int f = 0; f < kFingerCount; ++f)
        for (int j = 0; j < kPhalanxCount; ++j)
        {
            const int32_t node = hand.m_HandBoneIndex[f * kPhalanxCount + j];
            if (node < 0)
                continue;
            const int32_t* slots = kPhalanxMuscles[j];
            const float* dof = handPose.m_DoFArray + f * kFingerMuscleCount;
            // Fingers get no X rotation. The first slot is read unchecked, so it must hold a valid
            // index, while the second may be negative.
            DofToRotation(skeleton, localPose, float4(0, MuscleOrZero(dof, slots[1]), dof[slots[0]], 0),
                          node);
        }
}

void HumanSetBoneRotations(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    // Bone 0 takes no rotation from muscles.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        HumanSetBoneRotation(human, pose, localPose, bone);
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandSetBoneRotations(*human.m_LeftHand, *human.m_Skeleton, pose.m_LeftHandPose, localPose);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandSetBoneRotations(*human.m_RightHand, *human.m_Skeleton, pose.m_RightHandPose, localPose);
}

// Gives the point where a bone's mass is taken to sit, mostly midway to the next joint. The bone
// must be mapped, and so must the neighbours that its case does not test for.
float3 HumanBoneMassPosition(const Human& human, const SkeletonPose& globalPose, int32_t bone)
{
    auto p = [&](int32_t b) { return HumanPosition(human, globalPose, b); };
    auto mid = [&](int32_t a, int32_t b) { return Scale(Add(p(a), p(b)), 0.5f); };
    auto third = [&](int32_t a, int32_t b, int32_t c) { return Scale(Add(Add(p(a), p(b)), p(c)), kThird); };
    auto quarter = [&](int32_t a, int32_t b, int32_t c, int32_t d)
    { return Scale(Add(Add(p(a), p(b)), Add(p(c), p(d))), 0.25f); };
    const bool neckAndShoulders = HasHumanBone(human, kNeck) && HasHumanBone(human, kLeftShoulder) &&
                                  HasHumanBone(human, kRightShoulder);
    switch (bone)
    {
    case kHips:
        return third(kLeftUpperLeg, kRightUpperLeg, kSpine);
    case kLeftUpperLeg:
        return mid(kLeftUpperLeg, kLeftLowerLeg);
    case kRightUpperLeg:
        return mid(kRightUpperLeg, kRightLowerLeg);
    case kLeftLowerLeg:
        return mid(kLeftLowerLeg, kLeftFoot);
    case kRightLowerLeg:
        return mid(kRightLowerLeg, kRightFoot);
    case kSpine:
        if (HasHumanBone(human, kChest))
            return mid(kSpine, kChest);
        // The weights add up to 1: a spine at height 1.0 with both upper arms at 1.4 gives 1.36.
        return Add(Scale(p(kSpine), 0.1f), Scale(Add(p(kLeftUpperArm), p(kRightUpperArm)), 0.45f));
    case kChest:
        if (HasHumanBone(human, kUpperChest))
            return mid(kChest, kUpperChest);
        if (neckAndShoulders)
            return quarter(kChest, kNeck, kLeftShoulder, kRightShoulder);
        return third(kChest, kLeftUpperArm, kRightUpperArm);
    case kUpperChest:
        if (neckAndShoulders)
            return quarter(kUpperChest, kNeck, kLeftShoulder, kRightShoulder);
        return third(kUpperChest, kLeftUpperArm, kRightUpperArm);
    case kNeck:
        return mid(kNeck, kHead);
    case kLeftShoulder:
        return mid(kLeftShoulder, kLeftUpperArm);
    case kRightShoulder:
        return mid(kRightShoulder, kRightUpperArm);
    case kLeftUpperArm:
        return mid(kLeftUpperArm, kLeftLowerArm);
    case kRightUpperArm:
        return mid(kRightUpperArm, kRightLowerArm);
    // The two sides differ on purpose: retargeted bodies of stored content are placed by this table.
    case kLeftLowerArm:
        return mid(kLeftUpperArm, kLeftHand);
    case kRightLowerArm:
        return mid(kRightLowerArm, kRightHand);
    default:
        return p(bone);
    }
}

float4 HumanBodyOrientation(const Human& human, const SkeletonPose& globalPose)
{
    auto p = [&](int32_t b) { return HumanPosition(human, globalPose, b); };
    const float3 shoulders = Scale(Add(p(kLeftUpperArm), p(kRightUpperArm)), 0.5f);
    const float3 hips = Scale(Add(p(kLeftUpperLeg), p(kRightUpperLeg)), 0.5f);
    float3 up, right, forward;
    // Forward needs up and right, so the order of these tests counts. The last one rejects a right
    // axis nearly parallel to up, where forward would be noise.
    const bool defined =
        NormalizeVector(Sub(shoulders, hips), up) &&
        NormalizeVector(
            Add(Sub(p(kRightUpperLeg), p(kLeftUpperLeg)), Sub(p(kRightUpperArm), p(kLeftUpperArm))), right) &&
        NormalizeVector(Cross(right, up), forward) && Length3(Cross(right, up)) > 1e-6f;
    if (!defined)
        return Normalize(human.m_RootX.q);
    // The measured right axis may lean toward up; this one is square to both other axes, as a
    // rotation matrix needs.
    const float3 x = Cross(up, forward);
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    float4 qb;
    // The branches pick the diagonal sum that is at least 1, so normalising never starts from a
    // vector near zero. An unturned body gives (0, 0, 0, 4), which becomes identity.
    if (m00 >= 0.0f)
    {
        if (m11 + m22 < 0.0f)
            qb = float4(1 + m00 - m11 - m22, m01 + m10, m02 + m20, m21 - m12);
        else
            qb = float4(m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22);
    }
    else
    {
        if (m11 - m22 < 0.0f)
            qb = float4(m02 + m20, m12 + m21, 1 - m00 - m11 + m22, m10 - m01);
        else
            qb = float4(m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20);
    }
    // Taking out the human's own root rotation makes a body in that orientation read as identity.
    return Normalize(Mul(Normalize(qb), Conj(human.m_RootX.q)));
}

xform HumanBodyX(const Human& human, const SkeletonPose& globalPose)
{
    float mass = 0;
    float3 weighted;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!HasHumanBone(human, bone))
            continue;
        const float m = human.m_HumanBoneMass[bone];
        mass += m;
        weighted = MulAdd(weighted, HumanBoneMassPosition(human, globalPose, bone), m);
    }
    xform body;
    // Dividing by the mass actually found keeps the average right when bones are missing: mass 1
    // at x = 0 and 3 at x = 4 give x = 3.
    body.t = mass > 0.0f ? Scale(weighted, 1.0f / mass) : weighted;
    body.q = HumanBodyOrientation(human, globalPose);
    return body;
}

// Moves the first bone of a pair along the frame of the second. Globals are rebuilt relative to
// the second bone's parent, which is enough to get the moved bone's local back, but it leaves
// globalPose as mere working space.
void HumanApplyTDoF(const Human& human, const HumanPose& pose, SkeletonPose& localPose,
                    SkeletonPose& globalPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        const int32_t a = HumanNode(human, kTDoFBones[i][0]);
        const int32_t r = HumanNode(human, kTDoFBones[i][1]);
        if (a < 0 || r < 0)
            continue;
        const int32_t parent = NodeParent(skeleton, r);
        if (parent >= 0)
            globalPose.m_X[parent] = xform();
        globalPose.m_X[r] = localPose.m_X[r];
        LocalChainToGlobal(skeleton, localPose, globalPose, a, r);
        const float4 u = Normalize(Mul(globalPose.m_X[r].q, NodeAxes(skeleton, r).m_PostQ));
        const float3 offset = CompMul(globalPose.m_X[r].s, Scale(pose.m_TDoFArray[i], human.m_Scale));
        globalPose.m_X[a].t = Add(globalPose.m_X[a].t, Rotate(u, offset));
        GlobalChainToLocal(skeleton, globalPose, localPose, a, a);
    }
}

// On return globalPose does not match localPose, since the hips, root and perhaps muscles change
// after it is built; rebuild it before HumanSolveIK.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& bodyPose, const HumanPose* finalPose,
                             const xform& avatarX, HumanPose& work, SkeletonPose& localPose,
                             SkeletonPose& globalPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    HumanPoseCopy(work, bodyPose, false);

    work.m_RootX.t = Scale(work.m_RootX.t, human.m_Scale);
    work.m_RootX = Compose(avatarX, work.m_RootX);

    const HumanPose& goalSource = finalPose != nullptr ? *finalPose : bodyPose;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        xform goal = goalSource.m_GoalArray[g].m_X;
        goal.t = Scale(goal.t, human.m_Scale);
        goal = Compose(avatarX, goal);
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            const int32_t foot = kHumanGoalBones[g].end;
            const float length = HasHumanBone(human, foot) ? HumanAxes(human, foot).m_Length : 0.0f;
            // Moves a foot goal back along its own X by the foot's length: 0.1 at unit scale means
            // 0.1 along -X.
            goal.t = Add(goal.t, Rotate(goal.q, float3(-goal.s.x * length, 0, 0)));
        }
        work.m_GoalArray[g].m_X = goal;
    }

    // Nodes without muscles, and the translations, keep these rest values.
    CopySkeletonPose(*human.m_SkeletonPose, localPose);
    HumanFoldMissingBones(human, work);
    HumanSetBoneRotations(human, work, localPose);
    LocalPoseToGlobal(skeleton, localPose, globalPose);

    const xform body = HumanBodyX(human, globalPose);
    const int32_t hips = HumanNode(human, kHips);
    if (hips >= 0)
    {
        const float4 inverse = Conj(body.q);
        const xform& g = globalPose.m_X[hips];
        xform& h = localPose.m_X[hips];
        // Relative to the body frame, so that the root places the mass centre rather than the
        // hips. With hips at height 1.0 and the centre at 1.1, both unturned, this is -0.1.
        h.t = Rotate(inverse, Sub(g.t, body.t));
        h.q = Mul(inverse, g.q);
        h.s = g.s;
    }

    if (finalPose != nullptr)
    {
        // The placed root and goals stay in work. The body is not measured again, so the hips keep
        // the position found from bodyPose.
        HumanPoseCopy(work, *finalPose, true);
        HumanFoldMissingBones(human, work);
        HumanSetBoneRotations(human, work, localPose);
    }
    if (human.m_HasTDoF)
        HumanApplyTDoF(human, work, localPose, globalPose);
    // Written last, because the body was measured with the rest transform in node 0. The avatar's
    // transform is already included.
    if (skeleton.m_Count > 0)
        localPose.m_X[0] = work.m_RootX;
}
} // namespace kinevra
