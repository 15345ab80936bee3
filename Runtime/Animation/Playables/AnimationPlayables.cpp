#include "Runtime/Animation/Playables/AnimationPlayables.h"

#include "Runtime/Animation/Animator/Animator.h"

Animator* AnimationPlayableOutput::GetTarget() const
{
    return m_Target;
}

void AnimationPlayableOutput::SetTarget(Animator* animator)
{
    m_Target = animator;
    MarkChanged();
}
