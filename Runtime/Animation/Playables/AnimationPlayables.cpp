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

namespace
{
// Only an animator already in memory keeps an output list: looking one up never loads it, as an output
// may change hands while objects are being destroyed and the instance map is held.
Animator* LoadedAnimator(const PPtr<Animator>& animator)
{
    return static_cast<Animator*>(Object::FindInstanceIDInMap(animator.GetInstanceID()));
}
} // namespace

void AnimationPlayableOutput::UpdateRegistration()
{
    Animator* target = LoadedAnimator(m_Target);
    Animator* wanted = target != nullptr && GetSourcePlayable() != nullptr ? target : nullptr;
    Animator* registered = LoadedAnimator(m_Registered);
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
    if (Animator* registered = LoadedAnimator(m_Registered))
        registered->RemoveOutput(*this);
    m_Registered = nullptr;
}
