/*
 * Applies a stored position and rotation on top of the root motion that the inputs produce. The
 * base pass runs first and fills the motion record; the offset is then composed onto it in place.
 */
#include "Runtime/Animation/Playables/AnimationOffsetPlayable.h"

#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

#include <cmath>

AnimationOffsetPlayable::AnimationOffsetPlayable()
{
    SetFlags(kFlagSetTimeOnInputs);
}

Quaternionf AnimationOffsetPlayable::GetRotation() const
{
    const Quaternionf& q = m_Rotation;
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The negated test also sends a NaN length to the identity; (0, 0, 0, 2) has squared length 4
    // and comes out as (0, 0, 0, 1).
    if (!(lengthSquared > 1e-30f))
        return Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    const float length = std::sqrt(lengthSquared);
    return Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
}

void AnimationOffsetPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                                 const AnimationPassInput& input,
                                                 AnimationPassOutputHolder& holder)
{
    AnimationPlayable::EvaluateRootMotion(context, input, holder);
    kinevra::MotionDeltaRecord* motion = holder.output->motion;
    if (motion == nullptr)
        return;
    const Quaternionf r = GetRotation();
    const kinevra::float4 rotation(r.x, r.y, r.z, r.w);
    kinevra::xform& root = motion->motionX1;
    // Reads root.t before it is overwritten: the result is position + rotation * t and rotation *
    // q, with the w of t kept.
    const kinevra::float3 turned = kinevra::math::Rotate(rotation, root.t);
    root.t =
        kinevra::float3(m_Position.x + turned.x, m_Position.y + turned.y, m_Position.z + turned.z, root.t.w);
    root.q = kinevra::math::Mul(rotation, root.q);
}
