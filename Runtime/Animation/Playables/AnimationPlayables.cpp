#include "Runtime/Animation/Playables/AnimationPlayables.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"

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
