#include "Runtime/Animation/Playables/AnimationPlayables.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"

#include <cmath>

AnimationClip* AnimationClipPlayable::GetClip() const
{
    return m_Clip;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    m_Clip = clip;
}

Animator* AnimationPlayableOutput::GetTarget() const
{
    return m_Target;
}

void AnimationPlayableOutput::SetTarget(Animator* animator)
{
    m_Target = animator;
    MarkChanged();
}

void AnimationLayerMixerPlayable::EnsureLayer(uint32_t layer)
{
    while (m_Layers.size() <= layer)
        m_Layers.push_back(Layer{false, 0});
}

void AnimationLayerMixerPlayable::SetLayerAdditive(uint32_t layer, bool additive)
{
    EnsureLayer(layer);
    m_Layers[layer].additive = additive;
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(uint32_t layer, int32_t maskInstanceID)
{
    EnsureLayer(layer);
    m_Layers[layer].mask = maskInstanceID;
}

Quaternionf AnimationOffsetPlayable::GetRotation() const
{
    const Quaternionf& q = m_Rotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0f)
        return Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    return Quaternionf{q.x / length, q.y / length, q.z / length, q.w / length};
}
