/*
 * Connects a playable graph to an animator and keeps the animator's output list in step with it.
 * Changes of target, source or port go through UpdateRegistration, which compares the wanted
 * animator with the one last registered and moves the output between their lists. Each frame
 * OnPrepareFrame has the animator check its tree, directly on the main thread or through a pending
 * flag that RunPendingCheck consumes later.
 */
#include "Runtime/Animation/Playables/AnimationPlayables.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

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
    // Both references are dropped without RemoveOutput, so a later UpdateRegistration finds no old
    // animator to remove the output from.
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
    // An unchanged animator is left alone, which is why the source and port setters unregister
    // first: without that, the same target would keep its old entry.
    if (wanted == registered)
        return;
    if (registered != nullptr)
        registered->RemoveOutput(*this);
    m_Registered = wanted;
    if (wanted != nullptr)
        wanted->AddOutput(*this);
}

void AnimationPlayableOutput::Unregister()
{
    if (Animator* registered = LoadedAnimator(m_Registered))
        registered->RemoveOutput(*this);
    m_Registered = nullptr;
}

void AnimationPlayableOutput::OnDestroy()
{
    Unregister();
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    // A refused playable keeps the old source: the output registers again as it was.
    Unregister();
    const bool set = PlayableOutput::SetSourcePlayable(playable);
    UpdateRegistration();
    return set;
}

void AnimationPlayableOutput::SetSourceInputPort(int32_t port)
{
    Unregister();
    PlayableOutput::SetSourceInputPort(port);
    UpdateRegistration();
}

void AnimationPlayableOutput::GetBatchStages(int32_t updateMode, bool playing, int32_t& stateStage,
                                             int32_t& poseStage)
{
    // Outside play both run where the editor-time stages are; animating with physics runs in the fixed step.
    if (!playing)
    {
        // Each branch places the state step at a lower stage than the pose step: 2 before 5, 0
        // before 1, 3 before 4.
        stateStage = 2;
        poseStage = 5;
    }
    else if (updateMode == Animator::kUpdateAnimatePhysics)
    {
        stateStage = 0;
        poseStage = 1;
    }
    else
    {
        stateStage = 3;
        poseStage = 4;
    }
}

void AnimationPlayableOutput::CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks)
{
    const Animator* target = LoadedAnimator(m_Target);
    int32_t stateStage = 0, poseStage = 0;
    GetBatchStages(target != nullptr ? target->GetUpdateMode() : Animator::kUpdateGameTime, IsPlayModeActive(),
                   stateStage, poseStage);
    callbacks.push_back(OutputBatchCallback{&Animator::StateStep, stateStage});
    callbacks.push_back(OutputBatchCallback{&Animator::PoseStep, poseStage});
}

void AnimationPlayableOutput::OnPrepareFrame(const PlayableFrameInfo&)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        m_CheckPending.store(true, std::memory_order_relaxed);
        return;
    }
    // A check made here replaces one still pending from an earlier frame.
    m_CheckPending.store(false, std::memory_order_relaxed);
    if (Animator* target = LoadedAnimator(m_Target))
        target->CheckOutput(GetSourcePlayable(), GetSourceInputPort());
}

void AnimationPlayableOutput::RunPendingCheck()
{
    // The exchange reads and clears the flag in one step, so one deferred request leads to one
    // check even if two callers arrive together.
    if (!m_CheckPending.exchange(false, std::memory_order_relaxed))
        return;
    if (Animator* target = LoadedAnimator(m_Target))
        target->CheckOutput(GetSourcePlayable(), GetSourceInputPort());
}
