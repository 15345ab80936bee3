#include "Runtime/Animation/Animator/AnimatorStates.h"

#include "Runtime/Animation/Animator/Animator.h"

namespace
{
// Main thread only: components register and the player loop steps them there.
Animator* s_First = nullptr;
} // namespace

void RegisterAnimatorStates(Animator& animator)
{
    if (animator.m_Stepped)
        return;
    animator.m_Stepped = true;
    animator.m_PreviousStepped = nullptr;
    animator.m_NextStepped = s_First;
    if (s_First != nullptr)
        s_First->m_PreviousStepped = &animator;
    s_First = &animator;
}

void UnregisterAnimatorStates(Animator& animator)
{
    if (!animator.m_Stepped)
        return;
    if (animator.m_PreviousStepped != nullptr)
        animator.m_PreviousStepped->m_NextStepped = animator.m_NextStepped;
    else
        s_First = animator.m_NextStepped;
    if (animator.m_NextStepped != nullptr)
        animator.m_NextStepped->m_PreviousStepped = animator.m_PreviousStepped;
    animator.m_PreviousStepped = animator.m_NextStepped = nullptr;
    animator.m_Stepped = false;
}

void UpdateAnimatorStates(float deltaTime)
{
    for (Animator* animator = s_First; animator != nullptr;)
    {
        // Stepping changes no registration; the next link is read first all the same.
        Animator* next = animator->m_NextStepped;
        animator->StepStates(deltaTime);
        animator = next;
    }
}
