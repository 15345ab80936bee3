/*
 * Combines motion records group by group: root, left foot, right foot and pivot weight. Each
 * masked operation first asks MotionGate which groups it may touch, so they all agree on the
 * selection. A weighted mix runs in a fixed order: clear for accumulation, accumulate each source
 * with its weight, then end once with the sum of those weights. Copy and blend work directly on a
 * finished destination.
 */
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"

#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <algorithm>

namespace kinevra
{
namespace
{
using namespace math;

// The groups that one operation may touch; a closed group keeps the destination's old contents.
struct Gate
{
    bool root, left, right, pivot;
};

// With force and no feet, the root alone opens, whatever the mask says. With feet and no force,
// the root and each foot follow their mask bits, while the pivot weight opens regardless of the
// mask.
Gate MotionGate(int32_t forceRoot, bool withFeet, const HumanPoseMask& mask)
{
    const bool force = (forceRoot & kMotionForceRoot) != 0;
    Gate gate{false, false, false, false};
    if (!force && !withFeet)
        return gate;
    gate.root = force || mask.Test(kMaskRootBit);
    if (!withFeet)
        return gate;
    gate.left = MaskHasLeftFootGoal(mask);
    gate.right = MaskHasRightFootGoal(mask);
    gate.pivot = true;
    return gate;
}

void ClearXForm(xform& x)
{
    x.t = float3(0, 0, 0, 0);
    // Not a valid rotation until EndXForm has normalised it; a start at identity would add weight
    // that no source gave. Scale starts at one because accumulation does not touch it.
    x.q = float4(0, 0, 0, 0);
    x.s = float3(1, 1, 1, 1);
}

void AccumulateXForm(xform& acc, const xform& source, float w)
{
    acc.t = MulAdd(acc.t, source.t, w);
    // q and -q are the same rotation, so the source is aligned with the running sum first;
    // opposite signs would cancel instead of adding up.
    acc.q = MulAdd(acc.q, Align(source.q, acc.q), w);
}

// r is the weight that the sources left open, given to the identity through w. With a weight sum
// of 0.25, r is 0.75; with a sum of 0 the rotation is still all zero and becomes exactly the
// identity.
void EndXForm(xform& acc, float r)
{
    acc.q = Normalize(Add(acc.q, float4(0, 0, 0, r)));
}

void BlendXForm(xform& d, const xform& s, float w)
{
    d.t = MulAdd(d.t, Sub(s.t, d.t), w);
    // A normalised linear blend, taken after aligning the source so that it goes the short way
    // round.
    d.q = Normalize(MulAdd(d.q, Sub(Align(s.q, d.q), d.q), w));
    d.s = MulAdd(d.s, Sub(s.s, d.s), w);
}

float Lerp(float a, float b, float w)
{
    return a + w * (b - a);
}

// Takes no weight: a source at 1.5 lifts an accumulator at 0.2 to 1.5 even if it is mixed in at
// 0.1.
void MaxPair(float* acc, const float* source)
{
    acc[0] = std::max(acc[0], source[0]);
    acc[1] = std::max(acc[1], source[1]);
}

// The transforms of the root group, by pointer to member, so each operation walks them once.
constexpr xform MotionDeltaRecord::*kRootGroup[] = {
    &MotionDeltaRecord::motionX0, &MotionDeltaRecord::motionX1, &MotionDeltaRecord::motionX2,
    &MotionDeltaRecord::motionX3, &MotionDeltaRecord::rootOffsetX};
} // namespace

void MotionDeltaRecordReset(MotionDeltaRecord& record)
{
    record = MotionDeltaRecord{};
}

void MotionDeltaRecordClearForAccumulation(MotionDeltaRecord& record)
{
    // Assigning a fresh record would wipe the producer's time, so it is saved and put back.
    const float elapsed = record.elapsedTime;
    record = MotionDeltaRecord{};
    record.elapsedTime = elapsed;
    for (xform MotionDeltaRecord::*x : kRootGroup)
        ClearXForm(record.*x);
    ClearXForm(record.leftFootX);
    ClearXForm(record.rightFootX);
    ClearXForm(record.leftFootDeltaX);
    ClearXForm(record.rightFootDeltaX);
    ClearXForm(record.targetX);
}

void MotionDeltaRecordResetKeepRoot(MotionDeltaRecord& record)
{
    record.elapsedTime = 0;
    record.velocity = float4();
    record.angularVelocity = float4();
    record.motionX2 = xform{};
    record.motionX3 = xform{};
    record.leftFootX = xform{};
    record.rightFootX = xform{};
    record.leftFootDeltaX = xform{};
    record.rightFootDeltaX = xform{};
    std::fill(record.leftFootValues, record.leftFootValues + 2, 0.0f);
    std::fill(record.rightFootValues, record.rightFootValues + 2, 0.0f);
    record.rootOffsetX = xform{};
}

void MotionDeltaRecordCopy(MotionDeltaRecord& d, const MotionDeltaRecord& s, int32_t forceRoot, bool withFeet,
                           const HumanPoseMask& mask)
{
    const Gate gate = MotionGate(forceRoot, withFeet, mask);
    if (gate.root)
    {
        d.velocity = s.velocity;
        d.angularVelocity = s.angularVelocity;
        d.gravityWeight = s.gravityWeight;
        for (xform MotionDeltaRecord::*x : kRootGroup)
            d.*x = s.*x;
    }
    if (gate.left)
    {
        d.leftFootX = s.leftFootX;
        d.leftFootDeltaX = s.leftFootDeltaX;
        std::copy(s.leftFootValues, s.leftFootValues + 2, d.leftFootValues);
    }
    if (gate.right)
    {
        d.rightFootX = s.rightFootX;
        d.rightFootDeltaX = s.rightFootDeltaX;
        std::copy(s.rightFootValues, s.rightFootValues + 2, d.rightFootValues);
    }
    if (gate.pivot)
        d.pivotFollowWeight = s.pivotFollowWeight;
}

void MotionDeltaRecordAccumulate(MotionDeltaRecord& a, const MotionDeltaRecord& s, int32_t forceRoot,
                                 bool withFeet, const HumanPoseMask& mask, float w)
{
    const Gate gate = MotionGate(forceRoot, withFeet, mask);
    if (gate.root)
    {
        a.velocity = MulAdd(a.velocity, s.velocity, w);
        a.angularVelocity = MulAdd(a.angularVelocity, s.angularVelocity, w);
        a.gravityWeight += w * s.gravityWeight;
        for (xform MotionDeltaRecord::*x : kRootGroup)
            AccumulateXForm(a.*x, s.*x, w);
    }
    if (gate.left)
    {
        AccumulateXForm(a.leftFootX, s.leftFootX, w);
        AccumulateXForm(a.leftFootDeltaX, s.leftFootDeltaX, w);
        MaxPair(a.leftFootValues, s.leftFootValues);
    }
    if (gate.right)
    {
        AccumulateXForm(a.rightFootX, s.rightFootX, w);
        AccumulateXForm(a.rightFootDeltaX, s.rightFootDeltaX, w);
        MaxPair(a.rightFootValues, s.rightFootValues);
    }
    if (gate.pivot)
        a.pivotFollowWeight += w * s.pivotFollowWeight;
}

void MotionDeltaRecordAccumulateEnd(MotionDeltaRecord& a, int32_t forceRoot, bool withFeet,
                                    const HumanPoseMask& mask, const float* weightSum)
{
    const float sum = *weightSum;
    const bool force = (forceRoot & kMotionForceRoot) != 0;
    // The same condition as gate.root. Dividing makes this a true average: sources of 1 and 0 at
    // weights 0.5 and 0.25 give 0.5 / 0.75, about 0.67. A sum of zero skips the division and
    // leaves the value as it is.
    if ((force || (withFeet && mask.Test(kMaskRootBit))) && sum > 0)
        a.gravityWeight /= sum;
    const Gate gate = MotionGate(forceRoot, withFeet, mask);
    // Sums above 1 give r = 0, so the rotations are then just renormalised.
    const float r = std::clamp(1.0f - sum, 0.0f, 1.0f);
    if (gate.root)
        for (xform MotionDeltaRecord::*x : kRootGroup)
            EndXForm(a.*x, r);
    if (gate.left)
    {
        EndXForm(a.leftFootX, r);
        EndXForm(a.leftFootDeltaX, r);
    }
    if (gate.right)
    {
        EndXForm(a.rightFootX, r);
        EndXForm(a.rightFootDeltaX, r);
    }
    if (gate.pivot && sum > 0)
        a.pivotFollowWeight /= sum;
}

void MotionDeltaRecordBlend(MotionDeltaRecord& d, const MotionDeltaRecord& s, int32_t forceRoot,
                            bool withFeet, const HumanPoseMask& mask, float w)
{
    // Not just a shortcut: the copy replaces the foot value pairs, whereas the blend below keeps
    // the larger of both sides. Below 1, w is not clamped, so callers must keep it from going
    // negative.
    if (w >= 1)
    {
        MotionDeltaRecordCopy(d, s, forceRoot, withFeet, mask);
        return;
    }
    const Gate gate = MotionGate(forceRoot, withFeet, mask);
    if (gate.root)
    {
        d.velocity = MulAdd(d.velocity, Sub(s.velocity, d.velocity), w);
        d.angularVelocity = MulAdd(d.angularVelocity, Sub(s.angularVelocity, d.angularVelocity), w);
        d.gravityWeight = Lerp(d.gravityWeight, s.gravityWeight, w);
        for (xform MotionDeltaRecord::*x : kRootGroup)
            BlendXForm(d.*x, s.*x, w);
    }
    if (gate.left)
    {
        BlendXForm(d.leftFootX, s.leftFootX, w);
        BlendXForm(d.leftFootDeltaX, s.leftFootDeltaX, w);
        // w has no part in this, so even w = 0 can raise the destination's pair.
        MaxPair(d.leftFootValues, s.leftFootValues);
    }
    if (gate.right)
    {
        BlendXForm(d.rightFootX, s.rightFootX, w);
        BlendXForm(d.rightFootDeltaX, s.rightFootDeltaX, w);
        MaxPair(d.rightFootValues, s.rightFootValues);
    }
    if (gate.pivot)
        d.pivotFollowWeight = Lerp(d.pivotFollowWeight, s.pivotFollowWeight, w);
}
} // namespace kinevra
