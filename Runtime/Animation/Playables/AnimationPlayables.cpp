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
    UpdateRegistration();
}

void AnimationPlayableOutput::ForgetDestroyedTarget()
{
    m_Target = nullptr;
    m_Registered = nullptr;
    MarkChanged();
}

void AnimationPlayableOutput::UpdateRegistration()
{
    Animator* target = m_Target;
    Animator* wanted = target != nullptr && GetSourcePlayable() != nullptr ? target : nullptr;
    Animator* registered = m_Registered;
    if (wanted == registered)
        return;
    if (registered != nullptr)
        registered->RemoveOutput(*this);
    m_Registered = wanted;
    if (wanted != nullptr)
        wanted->AddOutput(*this);
}

void AnimationPlayableOutput::OnDestroy()
{
    if (Animator* registered = m_Registered)
        registered->RemoveOutput(*this);
    m_Registered = nullptr;
}
