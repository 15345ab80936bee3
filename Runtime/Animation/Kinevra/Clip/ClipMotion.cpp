/*
 * Turns the values sampled from a clip at a previous and a current time into root motion for that
 * span, and into a human pose at the current time. EvaluateMuscleClipMotion runs first: it picks a
 * motion frame, closes the loop seam, unwraps whole loops and fills a MotionDeltaRecord.
 * EvaluateMuscleClipHumanPose then reads the root offset from that record, so both need the same
 * constant and input. Nothing is kept between calls; the caller's record and pose hold the
 * results.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipMotion.h"

#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <algorithm>
#include <cmath>

namespace kinevra
{
using namespace math;

namespace
{
bool AnyBound(const ClipMuscleConstant& constant, uint32_t first, uint32_t last)
{
    // Both ends are inclusive, and one bound entry is enough; -1 marks a binding without a curve.
    for (uint32_t k = first; k <= last; ++k)
        if (constant.m_IndexArray[k] != -1)
            return true;
    return false;
}

// Scales ignored; a zero rotation has no direction and counts as none.
xform RigidOffset(const xform& a, const xform& b)
{
    xform r;
    // The result is a's inverse times b, both taken as rigid. With no rotations, a at x = 1 and b
    // at x = 3 give an offset of x = 2.
    const float4 inverse = Conj(Normalize(a.q));
    r.t = Rotate(inverse, Sub(b.t, a.t));
    r.t.w = 0;
    r.q = Mul(inverse, Normalize(b.q));
    return r;
}

xform InverseOf(const xform& a, const xform& b)
{
    xform x = a;
    x.q = Normalize(a.q);
    xform r = InverseCompose(x, b);
    r.t.w = 0;
    return r;
}

float4 YawOf(const float4& q)
{
    // Keeping only y and w leaves the turn about the vertical axis. The pitch and roll dropped
    // here reappear in the offset that RigidOffset finds between this frame and the root.
    return Normalize(float4(0, q.y, 0, q.w));
}

xform MirrorOf(const xform& x)
{
    // Reflection across the YZ plane: x of the translation and y and z of the rotation change
    // sign. Applying it twice gives the input back.
    xform r = x;
    r.t.x = -x.t.x;
    r.q = float4(x.q.x, -x.q.y, -x.q.z, x.q.w);
    return r;
}

float3 ScaleMotion3(const float3& v, float k)
{
    return float3(v.x * k, v.y * k, v.z * k, 0);
}

// Divides by w, or by 1e-6 where w is nearly 0.
float3 RotationRatio(const float4& q)
{
    const float w = std::fabs(q.w) < 1e-6f ? 1e-6f : q.w;
    return float3(q.x / w, q.y / w, q.z / w, 0);
}

struct LoopCorrection
{
    float3 t;
    float4 q;
};

LoopCorrection LoopCorrectionAt(const xform& as, const xform& ae, float u)
{
    // The step from the stop offset to the start offset, weighted by u. At u = 0 it changes
    // nothing; at u = 1 it brings the stop pose onto the start pose, so the loop closes without a
    // jump.
    const float4 inverse = Conj(ae.q);
    return {ScaleMotion3(Rotate(inverse, Sub(as.t, ae.t)), u), QuatWeight(Mul(inverse, as.q), u)};
}

void ApplyCorrection(xform& x, const LoopCorrection& k)
{
    // The correction is in x's local frame, so the translation must use x.q before the last line
    // updates it.
    x.t = Add(x.t, Rotate(x.q, k.t));
    x.t.w = 0;
    x.q = Mul(x.q, k.q);
}

void ApplyFootLoopBlend(xform& foot, const xform& goal, float u)
{
    foot.t = Add(foot.t, Rotate(foot.q, CompMul(foot.s, ScaleMotion3(goal.t, u))));
    foot.t.w = 0;
    foot.q = Mul(foot.q, QuatWeight(goal.q, u));
}

// Into the motion's frame, taking the offset's scale as 1.
xform FootInMotionFrame(const xform& offset, const xform& foot)
{
    xform rigid = offset;
    rigid.s = float3(1, 1, 1, 1);
    return Compose(rigid, foot);
}

xform MirroredFootFrom(const xform& other)
{
    xform r = MirrorOf(other);
    // The reflection is followed by a half turn about the foot's own Y axis, which is what (0, 1,
    // 0, 0) stands for as a quaternion.
    r.q = Normalize(Mul(r.q, float4(0, 1, 0, 0)));
    return r;
}

float FootHeightAtStop(const xform& stopX, const xform& footStart, const xform& goal)
{
    // The goal delta leads from stop to start, so its inverse applied to the start foot gives the
    // stop foot. The division by the foot's scale matches the multiplication in
    // ApplyFootLoopBlend.
    xform inverse;
    inverse.q = Conj(goal.q);
    inverse.t = CompMul(Rotate(inverse.q, Scale(goal.t, -1.0f)), SafeReciprocal(footStart.s));
    return Compose(Compose(stopX, footStart), inverse).t.y;
}

float4 OrientationOffset(float degrees)
{
    float a = degrees * 0.017453292f;
    const float twoPi = 2.0f * kPi;
    // Wraps the magnitude into half a turn either way and then restores the sign: 270 degrees
    // becomes -90, and -270 becomes 90. The clamp below keeps the half angle just inside a quarter
    // turn.
    a = (a < 0 ? -1.0f : 1.0f) * (std::fmod(std::fabs(a) + kPi, twoPi) - kPi);
    const float h = std::min(std::max(a * 0.5f, -1.5707954f), 1.5707954f);
    return Normalize(float4(0, FastSin(h), 0, FastCos(h)));
}

void FootValues(const xform& delta, float elapsed, float values[2])
{
    // The ratio is the tangent of the half angle along the axis, so a 90 degree turn about Y gives
    // atan(1) * 2 = 1.571 radians. The caller must not pass an elapsed time of 0.
    const float3 r = RotationRatio(delta.q);
    const float3 angles(2.0f * std::atan(r.x), 2.0f * std::atan(r.y), 2.0f * std::atan(r.z));
    values[0] = Length3(delta.t) / elapsed;
    values[1] = Length3(angles) / elapsed;
}
} // namespace

bool ClipHasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnyBound(constant, 0, 6);
}

bool ClipHasRootCurves(const ClipMuscleConstant& constant)
{
    return AnyBound(constant, 7, 13);
}

bool ClipHasHumanCurves(const ClipMuscleConstant& constant)
{
    return AnyBound(constant, 14, kHumanBindingCount - 1);
}

float MuscleClipNormalizedTime(const ClipMuscleConstant& constant, const MuscleClipInput& input, float time,
                               float& wholeCycles)
{
    // The previous time unwraps with the current time's sign.
    const bool addOne = constant.m_LoopTime && input.time < 0.0f;
    float normalized = 0;
    // With a range of 0 to 1 the returned clip time equals the normalized one, so it is ignored.
    // For a forward loop without offsets, time -0.1 and previousTime 0.1 give 0.9 and 1.1, still
    // 0.2 apart.
    ClipTimeFromNormalized(constant.m_LoopTime, normalized, wholeCycles, addOne, time, 0, 1,
                           constant.m_CycleOffset + input.cycleOffset, input.speed);
    return normalized;
}

void EvaluateMuscleClipMotion(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                              const float* previousValues, const float* currentValues,
                              MotionDeltaRecord& record, bool withFeet)
{
    // The reset comes before the early return, so a clip with nothing to report still leaves no
    // old motion in the record.
    MotionDeltaRecordReset(record);
    const bool hasMotion = ClipHasMotionCurves(constant);
    const bool hasRoot = ClipHasRootCurves(constant);
    if (!hasMotion && !hasRoot && !withFeet)
        return;

    float wc = 0, wp = 0;
    const float nc = MuscleClipNormalizedTime(constant, input, input.time, wc);
    const float np = MuscleClipNormalizedTime(constant, input, input.previousTime, wp);
    const bool mirrored = constant.m_Mirror != input.mirror;

    const xform rp = ClipGroupSampledX(constant, previousValues, kRootGroupBase);
    const xform rc = ClipGroupSampledX(constant, currentValues, kRootGroupBase);
    xform lc, rfc, lp, rfp;
    if (withFeet)
    {
        lc = ClipGroupSampledX(constant, currentValues, kLeftFootGroupBase);
        rfc = ClipGroupSampledX(constant, currentValues, kRightFootGroupBase);
        lp = ClipGroupSampledX(constant, previousValues, kLeftFootGroupBase);
        rfp = ClipGroupSampledX(constant, previousValues, kRightFootGroupBase);
    }

    xform s, e, c, p;
    if (hasMotion)
    {
        // Authored motion curves are the motion frame as they stand. The adjustments in the other
        // branch apply only when the frame has to be derived from the root.
        s = ClipGroupStartX(constant, kMotionGroupBase);
        e = ClipGroupStopX(constant, kMotionGroupBase);
        c = ClipGroupSampledX(constant, currentValues, kMotionGroupBase);
        p = ClipGroupSampledX(constant, previousValues, kMotionGroupBase);
    }
    else
    {
        s = ClipGroupStartX(constant, kRootGroupBase);
        e = ClipGroupStopX(constant, kRootGroupBase);
        c = rc;
        p = rp;
        for (xform* x : {&s, &e, &c, &p})
            x->q = YawOf(x->q);
        // Takes the lower of the root and both feet as the frame's height, at all four poses
        // alike, so that their differences stay comparable.
        if (withFeet && constant.m_HeightFromFeet)
        {
            const xform& leftGoal = constant.m_DeltaPose.m_GoalArray[0].m_X;
            const xform& rightGoal = constant.m_DeltaPose.m_GoalArray[1].m_X;
            const float startLow = std::min(Compose(constant.m_StartX, constant.m_LeftFootStartX).t.y,
                                            Compose(constant.m_StartX, constant.m_RightFootStartX).t.y);
            const float stopLow =
                std::min(FootHeightAtStop(constant.m_StopX, constant.m_LeftFootStartX, leftGoal),
                         FootHeightAtStop(constant.m_StopX, constant.m_RightFootStartX, rightGoal));
            const float currentLow = std::min(Compose(rc, lc).t.y, Compose(rc, rfc).t.y);
            const float previousLow = std::min(Compose(rp, lp).t.y, Compose(rp, rfp).t.y);
            s.t.y = std::min(s.t.y, startLow);
            e.t.y = std::min(e.t.y, stopLow);
            c.t.y = std::min(c.t.y, currentLow);
            p.t.y = std::min(p.t.y, previousLow);
        }
        float3 dt(0, constant.m_Level, 0, 0);
        // With this flag the start lands exactly at m_Level: a start height of 1.2 and a level of
        // 0.1 give dt.y = -1.1. The XZ flag moves the start to the origin in the same way.
        if (constant.m_KeepOriginalPositionY)
            dt.y = constant.m_Level - s.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            dt.x = -s.t.x;
            dt.z = -s.t.z;
        }
        float4 dq = OrientationOffset(constant.m_OrientationOffsetY);
        // Cancels the start's yaw, leaving just the offset. This must read s.q before s itself is
        // moved below.
        if (constant.m_KeepOriginalOrientation)
            dq = Normalize(Mul(dq, Conj(s.q)));
        // The start is its own reference, so the keep rules leave its offset in place.
        ApplyRootMotionDelta(s, dt, dq, s, constant.m_LoopBlendOrientation, constant.m_LoopBlendPositionY,
                             constant.m_LoopBlendPositionXZ);
        // These three take their kept parts from s, so they have to follow its update.
        for (xform* x : {&e, &c, &p})
            ApplyRootMotionDelta(*x, dt, dq, s, constant.m_LoopBlendOrientation,
                                 constant.m_LoopBlendPositionY, constant.m_LoopBlendPositionXZ);
        record.pivotFollowWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    }

    // The root as seen from the motion frame. The pose is later placed at oc, while op only serves
    // the previous feet.
    xform oc = RigidOffset(c, rc);
    xform op = RigidOffset(p, rp);

    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        const xform as = RigidOffset(s, constant.m_StartX);
        const xform ae = RigidOffset(e, constant.m_StopX);
        ApplyCorrection(oc, LoopCorrectionAt(as, ae, nc));
        // Without feet, op is not read again, so its correction is skipped too.
        if (withFeet)
        {
            const xform& leftGoal = constant.m_DeltaPose.m_GoalArray[0].m_X;
            const xform& rightGoal = constant.m_DeltaPose.m_GoalArray[1].m_X;
            ApplyFootLoopBlend(lc, leftGoal, nc);
            ApplyFootLoopBlend(rfc, rightGoal, nc);
            ApplyCorrection(op, LoopCorrectionAt(as, ae, np));
            ApplyFootLoopBlend(lp, leftGoal, np);
            ApplyFootLoopBlend(rfp, rightGoal, np);
        }
    }

    if (withFeet)
    {
        // The feet must have their loop blend by now, since that works in the root's frame, and oc
        // and op must already be corrected.
        lc = FootInMotionFrame(oc, lc);
        rfc = FootInMotionFrame(oc, rfc);
        lp = FootInMotionFrame(op, lp);
        rfp = FootInMotionFrame(op, rfp);
    }

    xform d;
    if (constant.m_LoopTime)
    {
        // Loops crossed during the span. Going from 0.9 to 1.2 gives wp = 0 and wc = 1, so c is
        // moved one loop ahead and the delta runs on across the seam.
        const int32_t k = static_cast<int32_t>(std::trunc(wc - wp));
        d = InverseOf(p, ApplyLoopCycles(c, s, e, k, input.speed));
    }
    else if (input.time != input.previousTime)
        d = InverseOf(p, c);
    float3 r = RotationRatio(d.q);
    if (!hasMotion)
    {
        // A derived frame only turns about Y. Parts held by the loop blend flags are cleared as
        // well, so they stay in the pose and do not move the root.
        r.x = r.z = 0;
        if (constant.m_LoopBlendOrientation)
            r.y = 0;
        if (constant.m_LoopBlendPositionY)
            d.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
            d.t.x = d.t.z = 0;
    }
    // Rebuilding from the ratios with w = 1 gives the same rotation with a positive w, which
    // MotionAngularVelocityFromDelta relies on.
    d.q = Normalize(float4(r.x, r.y, r.z, 1));

    // This follows the delta, which has already counted its own loops, so only the reported
    // transform gains the total.
    if (constant.m_LoopTime && input.includeCycles)
        c = ApplyLoopCycles(c, s, e, static_cast<int32_t>(std::trunc(wc)), 0);

    if (mirrored && withFeet)
    {
        c = MirrorOf(c);
        s = MirrorOf(s);
        e = MirrorOf(e);
        oc = MirrorOf(oc);
        d = MirrorOf(d);
        // The sides swap, so the left values are saved before being overwritten; the right foot is
        // built from them.
        const xform oldLc = lc, oldLp = lp;
        lc = MirroredFootFrom(rfc);
        lp = MirroredFootFrom(rfp);
        rfc = MirroredFootFrom(oldLc);
        rfp = MirroredFootFrom(oldLp);
    }

    // Seconds of playback: from 0.25 to 0.5 in a 2 second clip at speed 2 is 0.25 * 2 / 2 = 0.25.
    // Speed 0 would divide by zero and counts as no time.
    const float elapsed = input.speed == 0.0f
                              ? 0.0f
                              : (input.time - input.previousTime) *
                                    (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.speed);
    // Must be set before the velocities are computed, because MotionDeltaToVelocities divides by
    // it.
    record.elapsedTime = elapsed;
    MotionDeltaToVelocities(record, d);

    record.motionX0.t = oc.t;
    record.motionX0.q = oc.q;
    record.motionX0.s = float3(1, 1, 1, 1);
    if (withFeet)
    {
        record.leftFootX = lc;
        record.rightFootX = rfc;
    }
    if (input.removeStartOffset)
    {
        // All three transforms become relative to the start, whose own entry is therefore the
        // identity.
        record.motionX1 = InverseOf(s, c);
        record.motionX2 = xform();
        record.motionX3 = InverseOf(s, e);
    }
    else
    {
        record.motionX1 = c;
        record.motionX2 = s;
        record.motionX3 = e;
    }
    if (elapsed != 0.0f && withFeet)
    {
        // d carries the current foot into the previous motion frame. A foot that stays planted
        // while the body moves therefore gives an identity delta and values of 0.
        record.leftFootDeltaX = InverseOf(lp, Compose(d, lc));
        record.rightFootDeltaX = InverseOf(rfp, Compose(d, rfc));
        FootValues(record.leftFootDeltaX, elapsed, record.leftFootValues);
        FootValues(record.rightFootDeltaX, elapsed, record.rightFootValues);
    }
}

void EvaluateMuscleClipHumanPose(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                                 const float* currentValues, const MotionDeltaRecord& record, HumanPose& pose)
{
    float whole = 0;
    const float u = MuscleClipNormalizedTime(constant, input, input.time, whole);
    const bool mirrored = constant.m_Mirror != input.mirror;
    HumanPoseFromSampledValues(constant, currentValues, pose);
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        HumanPose correction;
        HumanPoseReset(correction);
        // Adds the share u of the stop-to-start difference. It comes before mirroring so that the
        // correction is mirrored along with the pose.
        HumanPoseScale(correction, constant.m_DeltaPose, u);
        HumanPoseAdd(pose, pose, correction);
    }
    if (mirrored)
        HumanPoseMirror(pose);
    // motionX0 is already mirrored when the record was made with feet, so it replaces the root
    // only after HumanPoseMirror. The goals are relative to the root until the loop below places
    // them.
    pose.m_RootX = record.motionX0;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = Compose(pose.m_RootX, goal.m_X);
}
} // namespace kinevra
