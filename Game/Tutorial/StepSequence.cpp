/*
 * Runs a list of steps as a queue whose front is the current step. Run begins the front one;
 * OnStepCompleted removes it and begins the next, until the list is empty. With steps A, B and C,
 * the end of A leaves B and C and begins B, so the list is used up as it plays.
 */
#include "Game/Tutorial/StepSequence.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<ScriptStep> StepSequence::get_Current()
{
    return steps && steps->get_Count() > 0 ? steps->get_Item(0) : nullptr;
}

void StepSequence::Run(Ref<IActor> actor_)
{
    actor = actor_;
    BeginCurrent();
}

void StepSequence::OnStepCompleted(Ref<ScriptStep> step)
{
    step->remove_Completed(CompletionHandler());
    const int32_t index = steps->IndexOf(step);
    if (index >= 0)
        steps->RemoveAt(index);
    BeginCurrent();
}

void StepSequence::BeginCurrent()
{
    Ref<ScriptStep> current = get_Current();
    if (!current)
        return;
    current->Begin(actor);
    current->add_Completed(CompletionHandler());
}

// Builds a new delegate on each call; removal relies on it matching the one added by target and
// method.
Ref<ScriptStep::StepHandler> StepSequence::CompletionHandler()
{
    return brenic::NewDelegate<ScriptStep::StepHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<StepSequence>(), "OnStepCompleted", 1));
}
} // namespace Marrowtide

using Marrowtide::StepSequence;
PLIMO_DESCRIBE(StepSequence, kMarrowtideImage, "", "StepSequence")
{
    d.Field("steps", &StepSequence::steps, brenic::kFieldPublic).Field("actor", &StepSequence::actor);
    d.Method("get_Current", &StepSequence::get_Current);
    d.Method("Run", &StepSequence::Run);
    d.Method("OnStepCompleted", &StepSequence::OnStepCompleted);
}
