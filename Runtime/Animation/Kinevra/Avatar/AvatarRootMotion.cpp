/*
 * Computes where a frame's motion takes the avatar's root. PrepareRootMotion works out a candidate
 * in the workspace, shifted so that the point between a humanoid's feet stays put, and leaves the
 * remembered root alone; IntegrateRootMotion moves a root for good. Both go through MovedRoot, and
 * the pivot and its weight carry over in AvatarMemory from one evaluation to the next.
 */
#include "Runtime/Animation/Kinevra/Avatar/AvatarRootMotion.h"

#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"

#include <algorithm>
#include <cmath>

namespace kinevra
{
namespace
{
// A foot at the start of the frame: its end pose with the frame's own move undone, translation only.
float3 FootAtFrameStart(const xform& foot, const xform& delta)
{
    // The inverse of the delta's translation, then turned into the space the foot transform is
    // given in.
    float3 back = math::Rotate(foot.q, math::Rotate(math::Conj(delta.q), math::Scale(delta.t, -1.0f)));
    // A collapsed scale axis carries nothing.
    if (std::fabs(foot.s.x) < 1e-9f)
        back.x = 0;
    if (std::fabs(foot.s.y) < 1e-9f)
        back.y = 0;
    if (std::fabs(foot.s.z) < 1e-9f)
        back.z = 0;
    return math::Add(foot.t, back);
}

xform MovedRoot(const xform& root, const float3& d, float h, const float4& dq)
{
    xform moved = root;
    // The move is in the root's own axes, so it is scaled first and rotated last.
    moved.t = math::Add(root.t, math::Rotate(root.q, math::CompMul(math::Scale(d, h), root.s)));
    moved.q = math::Mul(root.q, dq);
    return moved;
}
} // namespace

float AvatarHumanScale(const AvatarConstant& constant)
{
    return HasHumanSkeleton(constant) ? constant.m_Human->m_Scale : 1.0f;
}

void PrepareRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                       AvatarWorkspace& workspace, MotionDeltaRecord& motion)
{
    if (!HasHumanSkeleton(constant))
        return;
    const float e = motion.elapsedTime;
    float3 d = MotionDeltaTranslation(motion);
    const float4 dq = MotionDeltaRotation(motion);
    const float sL = e != 0 ? math::Length3(motion.leftFootDeltaX.t) / e : 0.0f;
    const float sR = e != 0 ? math::Length3(motion.rightFootDeltaX.t) / e : 0.0f;

    if (!memory.m_FirstEval)
    {
        const float3 pl = math::Add(d, math::Rotate(dq, FootAtFrameStart(motion.leftFootX, motion.leftFootDeltaX)));
        const float3 pr = math::Add(d, math::Rotate(dq, FootAtFrameStart(motion.rightFootX, motion.rightFootDeltaX)));
        // A weight of 0 means the left foot, 1 the right and 0.5 the midpoint.
        const float3 between = math::Add(pl, math::Scale(math::Sub(pr, pl), memory.m_PivotWeight));
        const float3 m(memory.m_Pivot.x - between.x, memory.m_Pivot.y - between.y, memory.m_Pivot.z - between.z);
        const float k = input.feetPivotActive * motion.pivotFollowWeight;
        // Only x and z are corrected; the pivot never changes the height.
        d = math::Add(d, math::Rotate(dq, float3(k * m.x, 0, k * m.z)));
        motion.velocity = e != 0 ? float4(d.x / e, d.y / e, d.z / e, 0) : float4();
    }

    if (sL + sR > 0)
    {
        // The pivot leans to the slower foot. Speeds of 0.3 left and 0.1 right give c = 0.75, and
        // with a follow weight of 1 the pivot lies three quarters of the way to the right foot.
        const float c = std::clamp(sL / (sL + sR), 0.0f, 1.0f);
        memory.m_PivotWeight = (c - 0.5f) * motion.pivotFollowWeight + 0.5f;
    }
    else
    {
        memory.m_PivotWeight = 0.5f;
    }
    const float3 pivot = math::Add(motion.leftFootX.t,
                                   math::Scale(math::Sub(motion.rightFootX.t, motion.leftFootX.t), memory.m_PivotWeight));
    // Kept from the feet's end pose, as the point the next evaluation holds still.
    memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0);
    workspace.avatarX = MovedRoot(memory.m_AvatarX, d, AvatarHumanScale(constant), dq);
}

void IntegrateRootMotion(const AvatarConstant& constant, const MotionDeltaRecord& motion, xform& root)
{
    root = MovedRoot(root, MotionDeltaTranslation(motion), AvatarHumanScale(constant), MotionDeltaRotation(motion));
}
} // namespace kinevra
