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
using namespace math;

float HumanScaleOf(const AvatarConstant& constant)
{
    return HasHumanSkeleton(constant) ? constant.m_Human->m_Scale : 1.0f;
}

// Where the foot stood at the start of the frame: foot ∗ delta⁻¹, translation only, scales ignored
// except that a flattened axis contributes nothing.
float3 FootAtFrameStart(const xform& foot, const xform& delta)
{
    float3 back = Rotate(Conj(delta.q), Scale(delta.t, -1.0f));
    auto keep = [](float s) { return std::fabs(s) < 1e-9f ? 0.0f : 1.0f; };
    back = float3(back.x * keep(foot.s.x), back.y * keep(foot.s.y), back.z * keep(foot.s.z), 0);
    const float3 p = Add(foot.t, Rotate(foot.q, back));
    return float3(p.x, p.y, p.z, 0);
}

float Length3OfTranslation(const xform& x)
{
    return Length3(x.t);
}

// X ∗ {t = d × h, q = Δq}, X's scale kept.
xform MoveRoot(const xform& x, const float3& d, float humanScale, const float4& deltaQ)
{
    xform moved = x;
    moved.t = Add(x.t, Rotate(x.q, CompMul(Scale(d, humanScale), x.s)));
    moved.q = Mul(x.q, deltaQ);
    return moved;
}
} // namespace

void EvaluateAvatarRootX(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                         AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!HasHumanSkeleton(constant) || output.motion == nullptr)
        return;
    MotionDeltaRecord& record = *output.motion;
    const float elapsed = record.elapsedTime;
    float3 d = MotionDeltaTranslation(record);
    const float4 deltaQ = MotionDeltaRotation(record);

    float leftSpeed = 0, rightSpeed = 0;
    if (elapsed != 0.0f)
    {
        leftSpeed = Length3OfTranslation(record.leftFootDeltaX) / elapsed;
        rightSpeed = Length3OfTranslation(record.rightFootDeltaX) / elapsed;
    }

    if (!memory.m_FirstEval)
    {
        const float3 left = Add(d, Rotate(deltaQ, FootAtFrameStart(record.leftFootX, record.leftFootDeltaX)));
        const float3 right =
            Add(d, Rotate(deltaQ, FootAtFrameStart(record.rightFootX, record.rightFootDeltaX)));
        const float3 previousPivot = MulAdd(left, Sub(right, left), memory.m_PivotWeight);
        const float4 slide =
            Sub(memory.m_Pivot, float4(previousPivot.x, previousPivot.y, previousPivot.z, 0));
        const float k = input.feetPivotActive * record.pivotFollowWeight;
        d = Add(d, Rotate(deltaQ, float3(k * slide.x, 0, k * slide.z, 0)));
        d.w = 0;
        record.velocity = elapsed != 0.0f ? float4(d.x / elapsed, d.y / elapsed, d.z / elapsed, 0) : float4();
    }

    if (leftSpeed + rightSpeed > 0.0f)
    {
        const float c = std::clamp(leftSpeed / (leftSpeed + rightSpeed), 0.0f, 1.0f);
        memory.m_PivotWeight = (c - 0.5f) * record.pivotFollowWeight + 0.5f;
    }
    else
    {
        memory.m_PivotWeight = 0.5f;
    }
    const float3 pivot =
        MulAdd(record.leftFootX.t, Sub(record.rightFootX.t, record.leftFootX.t), memory.m_PivotWeight);
    memory.m_Pivot = float4(pivot.x, pivot.y, pivot.z, 0);

    workspace.avatarX = MoveRoot(memory.m_AvatarX, d, HumanScaleOf(constant), deltaQ);
}

void AdvanceAvatarRoot(const AvatarConstant& constant, const AvatarInput&, const AvatarOutput& output,
                       xform& rootX, AvatarWorkspace&)
{
    if (output.motion == nullptr)
        return;
    rootX = MoveRoot(rootX, MotionDeltaTranslation(*output.motion), HumanScaleOf(constant),
                     MotionDeltaRotation(*output.motion));
}
} // namespace kinevra
