/*
 * Bends a posed skeleton so that it looks at a point and its limbs reach their goals. Look-at runs
 * first and turns the spine, chest, neck, head and eyes; limb positions follow, and end rotations
 * come last, because moving a limb turns its end again. Results travel from step to step in the
 * local pose. A turn leaves the globals below it out of date, so the steps rebuild the chain they
 * are about to read.
 */
#include "Runtime/Animation/Kinevra/Human/HumanIK.h"

#include "Runtime/Animation/Kinevra/Human/HumanAccess.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Human/LimbIK.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

#include <cmath>
#include <initializer_list>

namespace kinevra
{
using namespace math;

namespace
{
constexpr float kGoalTwistThreshold = 0.05f;
constexpr float kHintFraction = 0.05f;

inline float Saturate(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Goal rotations and look directions are measured in this frame, so a goal result must lose
// m_PostQ again before it becomes a bone rotation, as SolveGoalRotations does.
inline float4 PostFrame(const Human& human, const SkeletonPose& global, int32_t bone)
{
    return Normalize(Mul(global.m_X[HumanNode(human, bone)].q, HumanAxes(human, bone).m_PostQ));
}

// Takes the eyes' rest translations as points in the head's space, so turning the eyes does not
// move the result. If either eye is missing, the head's position stands in.
float3 EyeCentre(const Human& human, const SkeletonPose& global)
{
    const xform& head = global.m_X[HumanNode(human, kHead)];
    if (!HasHumanBone(human, kLeftEye) || !HasHumanBone(human, kRightEye))
        return head.t;
    const SkeletonPose& rest = *human.m_SkeletonPose;
    const float3 middle =
        Scale(Add(rest.m_X[HumanNode(human, kLeftEye)].t, rest.m_X[HumanNode(human, kRightEye)].t), 0.5f);
    return Add(head.t, Rotate(head.q, CompMul(head.s, middle)));
}

struct LookAt
{
    const Human& human;
    SkeletonPose& local;
    SkeletonPose& global;
    float3 target;

    // Applies the correction in front of the global rotation and converts this one node back to
    // local. Globals below it stay stale until Chain runs.
    void Turn(int32_t bone, const float3& eye, const float4& eyeRotation, const float3& axis, float weight)
    {
        const int32_t node = HumanNode(human, bone);
        xform& x = global.m_X[node];
        x.q = Normalize(Mul(LookAtBoneRotation(x.t, eye, eyeRotation, axis, target, weight), x.q));
        GlobalChainToLocalRotation(*human.m_Skeleton, global, local, node, node);
    }
    void Chain(int32_t bone, int32_t stopBone)
    {
        LocalChainToGlobal(*human.m_Skeleton, local, global, HumanNode(human, bone),
                           HumanNode(human, stopBone));
    }
};

// Pulls a target lying beyond the clamp cone back toward the current look direction.
float3 ClampLookTarget(const Human& human, const SkeletonPose& global, const float3& target,
                       float clampWeight)
{
    const float3 eye = EyeCentre(human, global);
    const float4 head = PostFrame(human, global, kHead);
    const float3 a = Sub(target, eye);
    const float3 g = Rotate(head, float3(0, -Length3(a), 0));
    float4 h = Normalize(ArcBetween(g, a));
    // A quaternion and its negative are the same rotation; a positive w is the cosine of half the
    // shorter angle, comparable with c.
    if (h.w < 0.0f)
        h = Scale(h, -1.0f);
    // The cone reaches 180 degrees off the look direction at weight 0 and closes at weight 1:
    // weight 0.5 allows 90, so c = cos 45 = 0.707. The division below needs c above zero, hence a
    // positive clampWeight.
    const float c = std::cos((1.0f - clampWeight) * 180.0f * 0.017453292f * 0.5f);
    if (h.w < c)
    {
        // k is 0 at the cone's edge, so nothing jumps there, and 1 for a target straight behind,
        // which comes back to straight ahead. With c = 0.707 and h.w = 0.6, k is about 0.15 and w
        // rises to 0.75.
        const float k = (c - h.w) / c;
        h = float4(h.x * (1.0f - k), h.y * (1.0f - k), h.z * (1.0f - k), c + (1.0f - c) * k);
    }
    return Add(eye, Rotate(h, g));
}

void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const float4 w(Saturate(pose.m_LookAtWeight.x), Saturate(pose.m_LookAtWeight.y),
                   Saturate(pose.m_LookAtWeight.z), Saturate(pose.m_LookAtWeight.w));
    if (!(w.x > 0.0f || w.y > 0.0f || w.z > 0.0f || w.w > 0.0f))
        return;
    LookAt look{human, local, global, pose.m_LookAtPosition};
    if (w.x > 0.0f)
        look.target = ClampLookTarget(human, global, look.target, w.x);

    const float3 up(0, 1, 0);
    const bool chest = HasHumanBone(human, kChest), upperChest = chest && HasHumanBone(human, kUpperChest);
    if (w.y > 0.0f)
    {
        auto headPosition = [&]() { return HumanPosition(human, global, kHead); };
        // A bone with another after it takes half the body weight, the last one all of it, on what
        // the earlier turns left: w.y = 0.8 gives 0.4, 0.4 and 0.8 over three bones.
        look.Turn(kSpine, headPosition(), PostFrame(human, global, kHead), up, chest ? w.y * 0.5f : w.y);
        if (chest)
        {
            // The spine has moved the head; without a rebuild the chest would repeat a turn
            // already made.
            look.Chain(kHead, kSpine);
            look.Turn(kChest, headPosition(), PostFrame(human, global, kHead), up,
                      upperChest ? w.y * 0.5f : w.y);
        }
        if (upperChest)
        {
            look.Chain(kHead, kChest);
            look.Turn(kUpperChest, headPosition(), PostFrame(human, global, kHead), up, w.y);
        }
    }
    if (w.z > 0.0f)
    {
        look.Chain(kHead, kSpine);
        if (HasHumanBone(human, kNeck))
            look.Turn(kNeck, EyeCentre(human, global), PostFrame(human, global, kHead), up, w.z * 0.5f);
        // The head's global is not refreshed after the neck: the first turn starts from the head as it was,
        // and its recomputed local rotation takes back what the neck turned.
        for (int i = 0; i < 3; ++i)
        {
            // Three passes at the squared weight share out the turn. For small angles, w.z = 0.5
            // closes about a quarter of the remaining gap per pass and leaves about 0.42 of it.
            look.Turn(kHead, EyeCentre(human, global), PostFrame(human, global, kHead), up, w.z * w.z);
            look.Chain(kHead, kHead);
        }
    }
    if (w.w > 0.0f)
    {
        // LookAtBoneRotation looks against the axis it is given, so the eyes look along positive X
        // of their frame and the head, given up, along negative Y.
        const float3 eyeAxis(-1, 0, 0);
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            if (!HasHumanBone(human, eye))
                continue;
            look.Chain(eye, kSpine);
            look.Turn(eye, HumanPosition(human, global, eye), PostFrame(human, global, eye), eyeAxis, w.w);
        }
    }
}

void SolveGoalPositions(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t hips = HumanNode(human, kHips);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        const int32_t top = HumanNode(human, kHumanGoalBones[g].top);
        const int32_t mid = HumanNode(human, kHumanGoalBones[g].middle);
        const int32_t end = HumanNode(human, kHumanGoalBones[g].end);
        if (goal.m_WeightT > 0.0f)
        {
            const float wT = Saturate(goal.m_WeightT);
            LocalChainToGlobal(skeleton, local, global, end, hips);
            const float3& endPosition = global.m_X[end].t;
            // The stretch aims part of the way, while the bend below gets the full goal plus the
            // weight. With the end at x = 1, the goal at x = 3 and wT = 0.5, this is x = 2.
            const float3 target3 = MulAdd(endPosition, Sub(goal.m_X.t, endPosition), wT);
            const float4 target(target3.x, target3.y, target3.z, target3.w);
            const float s = wT * (g < kLeftHandGoal ? human.m_LegStretch : human.m_ArmStretch);
            StretchLimbToGoal(skeleton, top, mid, end, target, float4(s, s, s, s), local, global);
            LocalChainToGlobal(skeleton, local, global, end, top);
            const float4 aim(goal.m_X.t.x, goal.m_X.t.y, goal.m_X.t.z, goal.m_X.t.w);
            SolveTwoBoneLimb(skeleton, top, mid, end, aim, local, global, wT);
        }
        if (goal.m_HintWeightT > 0.0f)
        {
            LocalChainToGlobal(skeleton, local, global, end, top);
            const float4 hint(goal.m_HintT.x, goal.m_HintT.y, goal.m_HintT.z, goal.m_HintT.w);
            TwistLimbTowardHint(skeleton, top, mid, end, hint, local, global, Saturate(goal.m_HintWeightT),
                                kHintFraction);
        }
    }
}

void SolveGoalRotations(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                        SkeletonPose& scratch)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0f))
            continue;
        const float wR = Saturate(goal.m_WeightR);
        const int32_t endBone = kHumanGoalBones[g].end;
        LocalChainToGlobal(skeleton, local, global, HumanNode(human, endBone), HumanNode(human, kHips));
        float4 current = PostFrame(human, global, endBone);
        // Picks the sign of the goal quaternion nearer to current, or the blend could go the long
        // way round.
        const float4 wanted = Align(goal.m_X.q, current);
        current = Normalize(MulAdd(current, Sub(wanted, current), wR));
        const float4 desired = Normalize(Mul(current, Conj(HumanAxes(human, endBone).m_PostQ)));
        HumanSetGoalRotation(human, desired, g, local, global, scratch);
    }
}
} // namespace

// The arc is measured from the bone, the pivot, not from the eyes. With the bone at the origin,
// eyes at (0, 1, 0) looking along +Z and target (4, 1, 3), the distance is 5 and the turn carries
// (0, 1, 5) onto the target.
float4 LookAtBoneRotation(const float3& bonePosition, const float3& eyePosition, const float4& eyeRotation,
                          const float3& lookAxis, const float3& target, float weight)
{
    const float distance = Length3(Sub(target, eyePosition));
    const float3 looked = Sub(eyePosition, Rotate(eyeRotation, Scale(lookAxis, distance)));
    const float4 r = Normalize(ArcBetween(Sub(looked, bonePosition), Sub(target, bonePosition)));
    return QuatWeight(r, weight);
}

void HumanSolveIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose,
                  SkeletonPose& globalPose, SkeletonPose& scratchPose)
{
    SolveLookAt(human, pose, localPose, globalPose);
    SolveGoalPositions(human, pose, localPose, globalPose);
    SolveGoalRotations(human, pose, localPose, globalPose, scratchPose);
}

// The parent's rotation in globalPose must be current. The pose is only read here, so the limb's
// globals need a rebuild before their next use.
void HumanSetGoalRotation(const Human& human, const float4& rotation, int32_t goal, SkeletonPose& localPose,
                          SkeletonPose& globalPose, SkeletonPose& scratchPose)
{
    const int32_t end = HumanNode(human, kHumanGoalBones[goal].end);
    const int32_t parent = NodeParent(*human.m_Skeleton, end);
    const float4 parentRotation = parent >= 0 ? globalPose.m_X[parent].q : float4(0, 0, 0, 1);
    localPose.m_X[end].q = Normalize(Mul(Conj(parentRotation), rotation));
    HumanTransferEndTwist(human, localPose, scratchPose, kHumanGoalBones[goal].middle,
                          kHumanGoalBones[goal].end, kGoalTwistThreshold);
}

// Works relative to the middle bone's parent: both bones go to their zero rotation, the middle is
// turned to bring the end to its saved rotation, and the end's local then absorbs what remains.
void HumanTransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose,
                           int32_t middleBone, int32_t endBone, float threshold)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t m = HumanNode(human, middleBone), e = HumanNode(human, endBone);
    const int32_t parent = NodeParent(skeleton, m);
    if (parent >= 0)
        scratchPose.m_X[parent].q = float4(0, 0, 0, 1);
    LocalChainToGlobalRotation(skeleton, localPose, scratchPose, e, m);
    const float4 old = localPose.m_X[m].q;
    const float4 endRelative = scratchPose.m_X[e].q;

    const Axes& middleAxes = NodeAxes(skeleton, m);
    const Axes& endAxes = NodeAxes(skeleton, e);
    // The end's rotation in its axes frame, with twist about X: x = 0.2588 and w = 0.9659 give 30
    // degrees.
    const float4 p = Normalize(Mul(Mul(Conj(endAxes.m_PreQ), localPose.m_X[e].q), endAxes.m_PostQ));
    const float w = std::fabs(p.w) < 1e-6f ? 1e-6f : p.w;
    const float degrees = std::fabs(2.0f * std::atan(p.x / w) * 57.29578f);
    if (degrees < threshold)
        return;

    // Pre times conjugate post is the local rotation that reads as identity in the axes frame.
    localPose.m_X[m].q = Normalize(Mul(middleAxes.m_PreQ, Conj(middleAxes.m_PostQ)));
    localPose.m_X[e].q = Normalize(Mul(endAxes.m_PreQ, Conj(endAxes.m_PostQ)));
    LocalChainToGlobalRotation(skeleton, localPose, scratchPose, e, m);
    localPose.m_X[m].q = Normalize(Mul(Mul(endRelative, Conj(scratchPose.m_X[e].q)), localPose.m_X[m].q));
    AlignBoneAxisTo(skeleton, old, localPose.m_X[m].q, m);

    LocalChainToGlobalRotation(skeleton, localPose, scratchPose, e, m);
    scratchPose.m_X[e].q = endRelative;
    GlobalChainToLocalRotation(skeleton, scratchPose, localPose, e, e);
}

float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& globalPose, int32_t goal)
{
    const float3& knee = HumanPosition(human, globalPose, kHumanGoalBones[goal].middle);
    if (goal >= kLeftHandGoal)
        return float4(knee.x, knee.y, knee.z, knee.w);
    const float4 q = PostFrame(human, globalPose, kHumanGoalBones[goal].end);
    const float k = 0.25f * human.m_Scale * 2.0f;
    // The terms are half the Y column of q's matrix, hence the factor 2 in k. An unturned foot
    // frame and scale 1 give (0, 0.25, 0), putting the hint 0.25 below the knee.
    const float3 down(k * (q.x * q.y - q.z * q.w), k * (q.y * q.y + q.w * q.w - 0.5f),
                      k * (q.y * q.z + q.x * q.w));
    const float3 hint = Sub(knee, down);
    return float4(hint.x, hint.y, hint.z, hint.w);
}
} // namespace kinevra
