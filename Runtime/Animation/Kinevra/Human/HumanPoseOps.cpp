/*
 * Does arithmetic on muscle-space poses: copying, masking, adding, scaling, averaging, layering
 * and mirroring. Most functions pick an operation struct and let VisitAnimated feed it matching
 * values of two source poses, so the walk and the mask bits live in one place. A weighted average
 * needs a fixed order of calls: HumanPoseZero, HumanPoseAccumulate for each source, then
 * HumanPoseAccumulateEnd with the sum of the weights.
 */
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"

#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <utility>

namespace kinevra
{
using namespace math;

namespace
{
const xform kIdentity;

// Walks every animated value of dst with the matching values of a and b and whether the mask selects it
// (everything without a mask). Each value is read from the sources before it is written.
template <typename Op>
void VisitAnimated(HumanPose& dst, const HumanPose& a, const HumanPose& b, const HumanPoseMask* mask, Op& op)
{
    // Transforms are written through a reference, so an operation can leave them alone by
    // returning early; scalars and vectors are always assigned, so keeping one means returning its
    // old value.
    auto on = [mask](int bit) { return mask == nullptr || mask->Test(bit); };
    op.Transform(dst.m_RootX, a.m_RootX, b.m_RootX, on(kMaskRootBit));
    for (int g = 0; g < kHumanGoalCount; ++g)
        op.Transform(dst.m_GoalArray[g].m_X, a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X,
                     on(kMaskFirstGoalBit + g));
    for (int k = 0; k < kHumanDoFCount; ++k)
        dst.m_DoFArray[k] =
            op.Scalar(a.m_DoFArray[k], b.m_DoFArray[k], dst.m_DoFArray[k], on(kMaskFirstMuscleBit + k));
    const bool left = on(kMaskLeftHandBit), right = on(kMaskRightHandBit);
    for (int k = 0; k < kHandDoFCount; ++k)
    {
        dst.m_LeftHandPose.m_DoFArray[k] =
            op.Scalar(a.m_LeftHandPose.m_DoFArray[k], b.m_LeftHandPose.m_DoFArray[k],
                      dst.m_LeftHandPose.m_DoFArray[k], left);
        dst.m_RightHandPose.m_DoFArray[k] =
            op.Scalar(a.m_RightHandPose.m_DoFArray[k], b.m_RightHandPose.m_DoFArray[k],
                      dst.m_RightHandPose.m_DoFArray[k], right);
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
        dst.m_TDoFArray[i] =
            op.Vector(a.m_TDoFArray[i], b.m_TDoFArray[i], dst.m_TDoFArray[i], on(kMaskFirstTDoFBit + i));
}

// Copies what the mask selects; clear values become identity or zero, or stay when keepUnselected.
struct MaskedCopyOp
{
    bool keepUnselected;
    void Transform(xform& d, const xform& a, const xform&, bool on) const
    {
        if (on)
            d = a;
        else if (!keepUnselected)
            d = kIdentity;
    }
    float Scalar(float a, float, float d, bool on) const { return on ? a : (keepUnselected ? d : 0.0f); }
    float3 Vector(const float3& a, const float3&, const float3& d, bool on) const
    {
        return on ? a : (keepUnselected ? d : float3());
    }
};

// With keepTransforms the root and goals of the destination survive and just muscles and
// translation offsets are replaced.
struct CopyValuesOp
{
    bool keepTransforms;
    void Transform(xform& d, const xform& a, const xform&, bool) const
    {
        if (!keepTransforms)
            d = a;
    }
    float Scalar(float a, float, float, bool) const { return a; }
    float3 Vector(const float3& a, const float3&, const float3&, bool) const { return a; }
};

// Order matters for the transforms, where b is applied inside a, but not for the muscles.
struct AddOp
{
    void Transform(xform& d, const xform& a, const xform& b, bool) const { d = Compose(a, b); }
    float Scalar(float a, float b, float, bool) const { return a + b; }
    float3 Vector(const float3& a, const float3& b, const float3&, bool) const { return Add(a, b); }
};

// Expresses a in the frame of b. With b at x = 2 turned half a revolution about Y and a at x = 5,
// the translation is (-3, 0, 0). The fresh xform also gives the result a default scale instead of
// a's.
struct SubOp
{
    void Transform(xform& d, const xform& a, const xform& b, bool) const
    {
        const float4 inverse = Conj(b.q);
        xform r;
        r.t = Rotate(inverse, Sub(a.t, b.t));
        r.q = Mul(inverse, a.q);
        d = r;
    }
    float Scalar(float a, float b, float, bool) const { return a - b; }
    float3 Vector(const float3& a, const float3& b, const float3&, bool) const { return Sub(a, b); }
};

struct ScaleOp
{
    float w;
    void Transform(xform& d, const xform& a, const xform&, bool) const
    {
        xform r;
        r.t = Scale(a.t, w);
        r.q = QuatWeight(a.q, w);
        d = r;
    }
    float Scalar(float a, float, float, bool) const { return a * w; }
    float3 Vector(const float3& a, const float3&, const float3&, bool) const { return Scale(a, w); }
};

struct AccumulateOp
{
    float w;
    // a is the accumulator, b the source.
    void Transform(xform& d, const xform& acc, const xform& src, bool) const
    {
        const float dot = (acc.q.x * src.q.x + acc.q.y * src.q.y) + (acc.q.z * src.q.z + acc.q.w * src.q.w);
        // Opposite signs of a quaternion are the same rotation but would cancel in a sum, so a
        // source in the other hemisphere is added negated. The sum is not unit length until
        // HumanPoseAccumulateEnd.
        const float sigma = SignBitSet(dot) ? -w : w;
        d.t = MulAdd(acc.t, src.t, w);
        d.q = MulAdd(acc.q, src.q, sigma);
    }
    float Scalar(float acc, float src, float, bool) const { return acc + w * src; }
    float3 Vector(const float3& acc, const float3& src, const float3&, bool) const
    {
        return MulAdd(acc, src, w);
    }
};

// Expects cur to be the destination itself: unselected transforms are not written, and unselected
// muscles return cur. With w = 0.25, a muscle goes from 0.4 toward 0.8 and lands on 0.5.
struct BlendOp
{
    float w;
    void Transform(xform& d, const xform& cur, const xform& src, bool on) const
    {
        if (!on)
            return;
        d.t = MulAdd(cur.t, Sub(src.t, cur.t), w);
        d.q = Normalize(MulAdd(cur.q, Sub(Align(src.q, cur.q), cur.q), w));
        d.s = MulAdd(cur.s, Sub(src.s, cur.s), w);
    }
    float Scalar(float cur, float src, float, bool on) const { return on ? (1.0f - w) * cur + w * src : cur; }
    float3 Vector(const float3& cur, const float3& src, const float3&, bool on) const
    {
        return on ? Add(Scale(cur, 1.0f - w), Scale(src, w)) : cur;
    }
};

struct AddLayerOp
{
    float w;
    void Transform(xform& d, const xform& cur, const xform& src, bool on) const
    {
        if (!on)
            return;
        // The translation must come first: d and cur can be the same object, and the next line
        // overwrites the rotation used here.
        d.t = Add(cur.t, Rotate(cur.q, CompMul(Scale(src.t, w), cur.s)));
        d.q = Mul(cur.q, QuatWeight(src.q, w));
    }
    float Scalar(float cur, float src, float, bool on) const { return on ? cur + w * src : cur; }
    float3 Vector(const float3& cur, const float3& src, const float3&, bool on) const
    {
        return on ? MulAdd(cur, src, w) : cur;
    }
};

bool IsFullMask(const HumanPoseMask& mask)
{
    const HumanPoseMask full = FullHumanPoseMask();
    return mask.words[0] == full.words[0] && mask.words[1] == full.words[1] && mask.words[2] == full.words[2];
}

void SetAnimatedTransforms(HumanPose& pose, const xform& x)
{
    pose.m_RootX = x;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = x;
}

void ZeroMuscles(HumanPose& pose)
{
    for (float& v : pose.m_DoFArray)
        v = 0;
    for (int k = 0; k < kHandDoFCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = 0;
        pose.m_RightHandPose.m_DoFArray[k] = 0;
    }
    for (float3& v : pose.m_TDoFArray)
        v = float3();
}
} // namespace

void HumanPoseReset(HumanPose& pose)
{
    pose = HumanPose();
}

void HumanPoseClearValues(HumanPose& pose)
{
    SetAnimatedTransforms(pose, kIdentity);
    ZeroMuscles(pose);
}

// The result is not a usable pose yet, since an all-zero quaternion is no rotation; accumulation
// has to follow.
void HumanPoseZero(HumanPose& pose)
{
    xform zero;
    zero.q = float4(0, 0, 0, 0);
    SetAnimatedTransforms(pose, zero);
    ZeroMuscles(pose);
}

void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool keepTransforms)
{
    CopyValuesOp op{keepTransforms};
    VisitAnimated(dst, src, src, nullptr, op);
}

void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask)
{
    if (IsFullMask(mask))
    {
        HumanPoseCopy(dst, src, false);
        return;
    }
    MaskedCopyOp op{false};
    VisitAnimated(dst, src, src, &mask, op);
}

// The mask names what survives: selected values are copied onto themselves and the others become
// identity or zero.
void HumanPoseClearMasked(HumanPose& pose, const HumanPoseMask& mask)
{
    MaskedCopyOp op{false};
    VisitAnimated(pose, pose, pose, &mask, op);
}

// Unlike HumanPoseClearMasked, this ignores the hand and translation offset bits and leaves those
// values as they are.
void MaskHumanPose(HumanPose& pose, const HumanPoseMask& mask)
{
    if (!mask.Test(kMaskRootBit))
        pose.m_RootX = xform{};
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        if (!mask.Test(kMaskFirstGoalBit + goal))
            pose.m_GoalArray[goal].m_X = xform{};
    for (int k = 0; k < kHumanDoFCount; ++k)
        if (!mask.Test(kMaskFirstMuscleBit + k))
            pose.m_DoFArray[k] = 0;
}

void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    AddOp op;
    VisitAnimated(dst, a, b, nullptr, op);
}

void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    SubOp op;
    VisitAnimated(dst, a, b, nullptr, op);
}

void HumanPoseScale(HumanPose& dst, const HumanPose& src, float w)
{
    ScaleOp op{w};
    VisitAnimated(dst, src, src, nullptr, op);
}

void HumanPoseAccumulate(HumanPose& acc, const HumanPose& src, float w)
{
    AccumulateOp op{w};
    VisitAnimated(acc, acc, src, nullptr, op);
}

// Translations and muscles need no filling, as missing weight already counts as zero there. A lone
// source turned 90 degrees about X with weight 0.5 holds (0.354, 0, 0, 0.354); adding 0.5 to w and
// normalising gives 45 degrees. A sum of 0 ends in identity, and a sum above 1 is just normalised.
void HumanPoseAccumulateEnd(HumanPose& acc, float weightSum)
{
    float r = 1.0f - weightSum;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    const float4 missing(0, 0, 0, r);
    acc.m_RootX.q = Normalize(Add(acc.m_RootX.q, missing));
    for (HumanGoal& goal : acc.m_GoalArray)
        goal.m_X.q = Normalize(Add(goal.m_X.q, missing));
}

void HumanPoseBlend(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    // A full weight copies exactly, and larger weights cannot overshoot the source.
    if (w >= 1.0f)
    {
        MaskedCopyOp op{true};
        VisitAnimated(dst, src, src, &mask, op);
        return;
    }
    BlendOp op{w};
    VisitAnimated(dst, dst, src, &mask, op);
}

// There is no upper limit as in HumanPoseBlend: w = 1.5 adds one and a half times the source's
// muscles.
void HumanPoseAddLayer(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    AddLayerOp op{w};
    VisitAnimated(dst, dst, src, &mask, op);
}

void HumanPoseMirror(HumanPose& pose)
{
    static const float kAxialSigns[21] = {1,  -1, -1, 1,  -1, -1, 1, -1, -1, 1, -1,
                                          -1, 1,  -1, -1, 1,  -1, 1, -1, 1,  -1};
    // Muscles 0 to 20 have no partner on the other side, so they stay in place and some change
    // sign.
    for (int k = 0; k < 21; ++k)
        pose.m_DoFArray[k] *= kAxialSigns[k];
    // Side muscles trade places without a sign change, so 39 and 48 swap, for example.
    for (int k = 0; k < 9; ++k)
        std::swap(pose.m_DoFArray[37 + k], pose.m_DoFArray[46 + k]);
    for (int k = 0; k < 8; ++k)
        std::swap(pose.m_DoFArray[21 + k], pose.m_DoFArray[29 + k]);

    std::swap(pose.m_GoalArray[kLeftFootGoal].m_X, pose.m_GoalArray[kRightFootGoal].m_X);
    std::swap(pose.m_GoalArray[kLeftHandGoal].m_X, pose.m_GoalArray[kRightHandGoal].m_X);

    // Reflects along X: a rotation about X stays, while those about Y and Z reverse, so 30 degrees
    // about Y becomes -30.
    const float3 translationSigns(-1, 1, 1, 0);
    const float4 rotationSigns(1, -1, -1, 1);
    auto mirror = [&](xform& x)
    {
        x.t = CompMul(x.t, translationSigns);
        x.q = CompMul(x.q, rotationSigns);
    };
    mirror(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        mirror(goal.m_X);
    // The mirrored limbs' goal frames turn half a revolution about their own axes.
    for (int g = kLeftFootGoal; g <= kRightFootGoal; ++g)
    {
        // Multiplying on the right turns the goal in its own frame, feet about Y and hands about
        // Z. Mirroring twice cancels the two half turns.
        float4& q = pose.m_GoalArray[g].m_X.q;
        q = Normalize(Mul(q, float4(0, 1, 0, 0)));
    }
    for (int g = kLeftHandGoal; g <= kRightHandGoal; ++g)
    {
        float4& q = pose.m_GoalArray[g].m_X.q;
        q = Normalize(Mul(q, float4(0, 0, 1, 0)));
    }

    for (int k = 0; k < kHandDoFCount; ++k)
        std::swap(pose.m_LeftHandPose.m_DoFArray[k], pose.m_RightHandPose.m_DoFArray[k]);

    for (float3& v : pose.m_TDoFArray)
        v = CompMul(v, translationSigns);
    std::swap(pose.m_TDoFArray[4], pose.m_TDoFArray[5]);
    std::swap(pose.m_TDoFArray[6], pose.m_TDoFArray[7]);
}
} // namespace kinevra
