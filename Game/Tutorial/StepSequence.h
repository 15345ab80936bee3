#pragma once

#include "Game/Tutorial/ScriptStep.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Hands one actor to the scene's steps one after another: the first step begins, and when it completes
// it is dropped and the next begins.

namespace Marrowtide
{
class StepSequence : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(StepSequence, PlimoEngine::MonoBehaviour)
public:
    using StepList = System::Collections::Generic::List<brenic::Ref<ScriptStep>>;

    // Null once every step is done.
    brenic::Ref<ScriptStep> get_Current();
    void Run(brenic::Ref<IActor> actor_);
    void OnStepCompleted(brenic::Ref<ScriptStep> step);

    brenic::Ref<StepList> steps;
    brenic::Ref<IActor> actor;

private:
    void BeginCurrent();
    brenic::Ref<ScriptStep::StepHandler> CompletionHandler();

    friend struct brenic::Describe<StepSequence>;
};
} // namespace Marrowtide
