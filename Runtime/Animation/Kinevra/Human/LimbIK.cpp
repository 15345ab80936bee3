/*
 * Bends, stretches and turns a three-joint chain by editing local transforms from positions read
 * in the global pose, so the chain's globals must be current on entry. The solver sets the middle
 * joint's angle first, because that fixes the top-to-end distance, and only then swings the top
 * joint to aim the end at the goal. Turns are made on global rotations and converted back to
 * local.
 */
#include "Runtime/Animation/Kinevra/Human/LimbIK.h"

#include "Runtime/Animation/Kinevra/Human/HumanAccess.h"
#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

namespace kinevra
{
using namespace math;

namespace
{
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Applies the unnormalised turn r before q; a turn without direction keeps q.
inline bool TurnBy(const float4& r, float4& q)
{
    // The negated test makes a NaN length count as no direction too.
    if (!(Dot(r, r) > 0.0f))
        return false;
    q = Normalize(Mul(Normalize(r), q));
    return true;
}

inline float3 Position(const SkeletonPose& pose, int32_t node)
{
    return pose.m_X[node].t;
}

// The bone's x axis under rotation, through its post frame.
float3 BoneAxis(const float4& rotation, const float4& post)
{
    const float4 q = Normalize(Mul(rotation, post));
    // First column of the matrix of q, which is where (1, 0, 0) ends up.
    return float3(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y));
}
} // namespace

void StretchLimbToGoal(const Skeleton&, int32_t top, int32_t mid, int32_t end, const float4& target,
                       const float4& stretch, SkeletonPose& local, SkeletonPose& global)
{
    const float3 a = Position(global, top), b = Position(global, mid), c = Position(global, end);
    const float reach = Length3(Sub(b, a)) + Length3(Sub(c, b));
    if (!(reach > 0.0f))
        return;
    const float3 t(target.x, target.y, target.z);
    const float ratio = Length3(Sub(t, a)) / reach;
    const float s = stretch.x;
    if (!(ratio > 1.0f - s) || !(s > 0.0f))
        return;
    // With stretch 0.1 and the target exactly at full reach, u is 0.1 / 0.2 = 0.5 and k is 1.025;
    // from ratio 1.1 on, k stays at 1.1. Squaring u makes the lengthening start gradually.
    const float u = Clamp((ratio - (1.0f - s)) / (2.0f * s), 0.0f, 1.0f);
    const float k = 1.0f + s * u * u;
    local.m_X[mid].t = Scale(local.m_X[mid].t, k);
    local.m_X[end].t = Scale(local.m_X[end].t, k);
}

void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& goal,
                      SkeletonPose& local, SkeletonPose& global, float weight)
{
    const float4 topStart = local.m_X[top].q;
    const float4 midStart = local.m_X[mid].q;

    // Pre-bend so a straight limb has a plane to fold in.
    const float4 bend = CompMul(RotationToDof(skeleton, local, mid), float4(1, 0, 0.9f, 0));
    DofToRotation(skeleton, local, bend, mid);
    LocalChainToGlobal(skeleton, local, global, end, mid);

    const float3 a = Position(global, top), b = Position(global, mid), c = Position(global, end);
    const float3 g(goal.x, goal.y, goal.z);
    const float upper = Length3(Sub(b, a)), lower = Length3(Sub(c, b));
    const float3 axisRaw = Cross(Sub(b, a), Sub(c, b));
    const float axisLength = Length3(axisRaw);
    if (upper * lower > 0.0f && axisLength > 0.0f)
    {
        const float ab = upper * lower;
        const float sides = upper * upper + lower * lower;
        const float3 ca = Sub(c, a), ga = Sub(g, a);
        // Law of cosines for the angle at the middle joint. With both segments 1 long, a squared
        // distance of 2 gives 0, or 90 degrees, and a goal at distance 1 gives 0.5, or 60, so
        // delta is 30 degrees of extra bend. A goal out of reach clamps to -1, a straight limb.
        const float current = Clamp((sides - Dot3(ca, ca)) / ab * 0.5f, -1.0f, 1.0f);
        const float wanted = Clamp((sides - Dot3(ga, ga)) / ab * 0.5f, -1.0f, 1.0f);
        const float delta = FastAcos(current) - FastAcos(wanted);
        const float3 n = Scale(axisRaw, 1.0f / axisLength);
        const float sh = FastSin(delta * 0.5f), ch = FastCos(delta * 0.5f);
        global.m_X[mid].q = Normalize(Mul(float4(n.x * sh, n.y * sh, n.z * sh, ch), global.m_X[mid].q));
        GlobalChainToLocal(skeleton, global, local, mid, mid);
    }

    const float4 q = local.m_X[mid].q;
    const float4 towards = Align(q, midStart);
    local.m_X[mid].q = Normalize(MulAdd(midStart, Sub(towards, midStart), weight));

    // The end has moved with the middle joint, so its position is refreshed before the swing is
    // measured; a still holds because top has not turned.
    LocalChainToGlobal(skeleton, local, global, end, mid);
    const float3 u = Sub(Position(global, end), a);
    const float3 e = Sub(g, a);
    if (TurnBy(ArcBetween(u, e), global.m_X[top].q))
        GlobalChainToLocal(skeleton, global, local, top, top);

    const float4 solved = local.m_X[top].q;
    const float4 back = Align(topStart, solved);
    // The top joint leaves its start faster than the weight rises: at 0.5 only 0.0625 of it
    // remains. The clamp keeps the argument of FastPow4 at 0 or above.
    const float keep = FastPow4(1.0f - Clamp(weight, 0.0f, 1.0f));
    local.m_X[top].q = Normalize(MulAdd(solved, Sub(back, solved), keep));
}

void TwistLimbTowardHint(const Skeleton& skeleton, int32_t top, int32_t mid, int32_t end, const float4& hint,
                         SkeletonPose& local, SkeletonPose& global, float weight, float fraction)
{
    const float3 a = Position(global, top), b = Position(global, mid), c = Position(global, end);
    const float3 ca = Sub(c, a);
    const float length = Length3(ca);
    if (!(length > 0.0f))
        return;
    const float3 w = Scale(ca, 1.0f / length);
    const float3 ba = Sub(b, a);
    // The part of the middle joint's offset at right angles to the axis. Turning it onto the
    // hint's matching part is a turn about the axis, so the end stays put.
    const float3 d = Sub(ba, Scale(w, Dot3(ba, w)));
    const float offset = Length3(d);
    if (!(offset > 0.0f))
        return;
    const float3 ha = Sub(float3(hint.x, hint.y, hint.z), a);
    const float3 h = Sub(ha, Scale(w, Dot3(w, ha)));
    if (!(Length3(h) > 0.0f))
        return;
    const float e = fraction * (Length3(ba) + Length3(Sub(c, b)));
    if (!(offset > e))
        return;
    // With e at 0.1, an offset of 0.15 gives half the weight and 0.2 or more all of it, so the
    // hint has no sudden onset.
    const float fade = offset > 2.0f * e ? weight : weight * (1.0f - (2.0f * e - offset) / (2.0f * e - e));
    float4 r = ArcBetween(d, h);
    // Scaling x, y, z but not w shortens the turn; TurnBy normalises the result.
    r = float4(r.x * fade, r.y * fade, r.z * fade, r.w);
    if (TurnBy(r, global.m_X[top].q))
        GlobalChainToLocal(skeleton, global, local, top, top);
}

void AlignBoneAxisTo(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    // Without an axes entry there is no post frame to take a bone axis from.
    if (skeleton.m_Node[node].m_AxesId == -1)
        return;
    const float4& post = NodeAxes(skeleton, node).m_PostQ;
    TurnBy(ArcBetween(BoneAxis(rotation, post), BoneAxis(reference, post)), rotation);
}
} // namespace kinevra
