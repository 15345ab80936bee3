/*
 * Supplies the arithmetic under clip motion: mapping normalized time to clip time, reading
 * transforms and poses through the index array, and converting deltas to velocities and back. The
 * start, stop and sampled readers share one path and differ only in the small function that
 * fetches a curve's value. The functions keep no state, but the velocity conversions need the
 * record's elapsedTime to be set beforehand. Whole loops are applied by repeating the clip's
 * start-to-stop move.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"

#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <algorithm>
#include <cmath>

namespace kinevra
{
using namespace math;

float ClipTimeFromNormalized(bool loop, float& normalized, float& wholeCycles, bool addOne, float u,
                             float startTime, float stopTime, float cycleOffset, float direction)
{
    const float clamped = std::min(std::max(u, 0.0f), 1.0f);
    float whole = 0;
    // modf keeps the sign: -0.25 gives a fraction of -0.25, which addOne turns into 0.75. For u =
    // 2.25 and an offset of 0.5, v is 0.75 with 2 whole cycles; a range of 1 to 3 then gives 2.5,
    // or 1.5 backwards.
    const float fraction = std::modf(u + cycleOffset, &whole);
    float v = clamped;
    wholeCycles = 0;
    if (loop)
    {
        v = fraction;
        wholeCycles = whole;
        if (addOne)
            v += 1.0f;
    }
    // signbit also treats -0.0 as backwards, which a comparison with 0 would not.
    if (std::signbit(direction))
        v = 1.0f - v;
    normalized = v;
    return startTime + (stopTime - startTime) * v;
}

namespace
{
// The deltas are trusted only as far as their count reaches: a clip's index array is checked against its
// curves, not against its delta table.
template <typename Read>
float GroupValue(const ClipMuscleConstant& constant, int32_t binding, float fallback, Read read)
{
    const int32_t curve = constant.m_IndexArray[binding];
    return curve == -1 ? fallback : read(static_cast<uint32_t>(curve), fallback);
}

template <typename Read>
xform GroupX(const ClipMuscleConstant& constant, int32_t base, Read read)
{
    float v[7];
    // Only the last component falls back to 1, so a group without curves becomes the identity. A
    // partly bound group mixes its curves with these defaults before normalising.
    for (int32_t i = 0; i < 7; ++i)
        v[i] = GroupValue(constant, base + i, i == 6 ? 1.0f : 0.0f, read);
    xform x;
    x.t = float3(v[0], v[1], v[2], 0);
    x.q = Normalize(float4(v[3], v[4], v[5], v[6]));
    return x;
}

auto DeltaReader(const ClipMuscleConstant& constant, bool stop)
{
    // The reader holds the constant by reference and must not outlive it. With a count of 10,
    // curve 12 returns the fallback.
    return [&constant, stop](uint32_t curve, float fallback)
    {
        if (curve >= constant.m_ValueArrayCount)
            return fallback;
        const ValueDelta& delta = constant.m_ValueArrayDelta[curve];
        return stop ? delta.m_Stop : delta.m_Start;
    };
}

template <typename Read>
void HumanPoseFromClipValues(const ClipMuscleConstant& constant, HumanPose& pose, Read read)
{
    const auto value = [&](int32_t binding, float fallback)
    { return GroupValue(constant, binding, fallback, read); };
    // Each binding range has a fixed base: goal 2 starts at 14 + 7 * 2 = 28, and translation
    // offset 3 uses 146 to 148. The bases must stay in step with the index array's layout.
    pose.m_RootX = GroupX(constant, kRootGroupBase, read);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        const xform goal = GroupX(constant, 14 + 7 * g, read);
        // Only translation and rotation are written; the goal's scale keeps what the caller had
        // there.
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (int32_t j = 0; j < kHumanDoFCount; ++j)
        pose.m_DoFArray[j] = value(42 + j, 0);
    for (int32_t i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = value(97 + i, 0);
        pose.m_RightHandPose.m_DoFArray[i] = value(117 + i, 0);
    }
    for (int32_t i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = float3(value(137 + 3 * i, 0), value(138 + 3 * i, 0), value(139 + 3 * i, 0), 0);
}
} // namespace

xform ClipGroupStartX(const ClipMuscleConstant& constant, int32_t base)
{
    return GroupX(constant, base, DeltaReader(constant, false));
}

xform ClipGroupStopX(const ClipMuscleConstant& constant, int32_t base)
{
    return GroupX(constant, base, DeltaReader(constant, true));
}

xform ClipGroupSampledX(const ClipMuscleConstant& constant, const float* sampled, int32_t base)
{
    // There is no bounds check here, so sampled must hold a value for every curve the group refers
    // to.
    return GroupX(constant, base, [sampled](uint32_t curve, float) { return sampled[curve]; });
}

void HumanPoseFromSampledValues(const ClipMuscleConstant& constant, const float* sampled, HumanPose& pose)
{
    HumanPoseFromClipValues(constant, pose, [sampled](uint32_t curve, float) { return sampled[curve]; });
}

void HumanPoseFromDeltaValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    const uint32_t count = constant.m_ValueArrayCount;
    // Starts and stops alternate in the delta table, hence the stride of 2: curve 3 reads
    // values[6], counted from whichever of the two the caller pointed at.
    HumanPoseFromClipValues(constant, pose,
                            [values, count](uint32_t curve, float fallback)
                            { return curve < count ? values[2 * curve] : fallback; });
}

void MotionAngularVelocityFromDelta(MotionDeltaRecord& record, const float4& delta)
{
    const float4 q = Normalize(delta);
    // r is the sine of the half angle, and k rescales the vector part to axis times angle. A 90
    // degree turn about Y over 0.5 seconds has r = 0.707 and k = 2.221, giving 1.571 / 0.5 = 3.14
    // radians per second. The sign of w is not read, so callers pass a rotation with w of 0 or
    // more.
    const float r = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Rounding may put r a hair above 1.
    const float halfAngle = FastAtan(r / std::sqrt(std::max(1.0f - r * r, 0.0f)));
    const float k = r > 0.0f ? 2.0f * halfAngle / r : 0.0f;
    const float time = record.elapsedTime;
    record.angularVelocity =
        time != 0.0f ? float4(q.x * k / time, q.y * k / time, q.z * k / time, 0) : float4(0, 0, 0, 0);
}

void MotionDeltaToVelocities(MotionDeltaRecord& record, const xform& delta)
{
    const float time = record.elapsedTime;
    // With no elapsed time both velocities become 0, and the delta cannot be recovered from the
    // record.
    record.velocity =
        time != 0.0f ? float4(delta.t.x / time, delta.t.y / time, delta.t.z / time, 0) : float4(0, 0, 0, 0);
    MotionAngularVelocityFromDelta(record, delta.q);
}

float3 MotionDeltaTranslation(const MotionDeltaRecord& record)
{
    const float4& v = record.velocity;
    const float time = record.elapsedTime;
    return float3(v.x * time, v.y * time, v.z * time, 0);
}

float4 MotionDeltaRotation(const MotionDeltaRecord& record)
{
    const float time = record.elapsedTime;
    const float3 b(record.angularVelocity.x * time, record.angularVelocity.y * time,
                   record.angularVelocity.z * time);
    const float f = Length3(b);
    // Without rotation there is no axis, and the division by f below would fail.
    if (f == 0.0f)
        return float4(0, 0, 0, 1);
    const float s = FastSin(f * 0.5f) / f;
    return float4(b.x * s, b.y * s, b.z * s, FastCos(f * 0.5f));
}

xform MotionDeltaX(const MotionDeltaRecord& record)
{
    xform x;
    x.t = MotionDeltaTranslation(record);
    x.q = MotionDeltaRotation(record);
    return x;
}

xform RepeatX(const float3& t, const float4& q, int32_t count)
{
    xform x;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each step moves along the rotation gathered so far, so the translation must come before
        // the rotation update. A step of x = 1 with a half turn about Y returns to the origin
        // after two repeats.
        x.t = Add(x.t, Rotate(x.q, t));
        x.q = Mul(x.q, q);
    }
    x.t.w = 0;
    return x;
}

xform ApplyLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t cycles, float direction)
{
    if (cycles == 0)
        return x;
    // Swapping the ends inverts the loop's move, so the repeat count below can be a plain
    // magnitude. From start x = 0 to stop x = 2, a pose at 0.5 goes to 6.5 after 3 cycles and to
    // -1.5 after -1.
    const bool swap = (cycles < 0) != (direction < 0.0f);
    const xform& s = swap ? stop : start;
    const xform& e = swap ? start : stop;
    float3 v = Rotate(Conj(s.q), Scale(s.t, -1.0f));
    if (std::fabs(e.s.x) < 1e-9f)
        v.x = 0;
    if (std::fabs(e.s.y) < 1e-9f)
        v.y = 0;
    if (std::fabs(e.s.z) < 1e-9f)
        v.z = 0;
    // Together dq and dt are the stop times the inverse of the start. Applied from the left, they
    // move x in the space that both ends are given in.
    const float4 dq = Mul(e.q, Conj(s.q));
    const float3 dt = Add(e.t, Rotate(e.q, v));
    const xform p = RepeatX(dt, dq, cycles < 0 ? -cycles : cycles);
    return Compose(p, x);
}

void ApplyRootMotionDelta(xform& x, const float3& deltaT, const float4& deltaQ, const xform& reference,
                          bool keepOrientation, bool keepPositionY, bool keepPositionXZ)
{
    // deltaT is added as it is, not turned by deltaQ. x may be its own reference: the kept
    // positions then read the value just moved, and a kept rotation stays unchanged.
    x.t = Add(x.t, deltaT);
    x.q = keepOrientation ? reference.q : Normalize(Mul(deltaQ, x.q));
    if (keepPositionY)
        x.t.y = reference.t.y;
    if (keepPositionXZ)
    {
        x.t.x = reference.t.x;
        x.t.z = reference.t.z;
    }
}
} // namespace kinevra
