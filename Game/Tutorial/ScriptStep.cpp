/*
 * Keeps the state scripted steps share and announces their end through the Completed event. Begin
 * stores the actor and opens the step; a derived step then polls ArrivedAt, which sets completed
 * on arrival without raising the event. Complete, called from outside, is what raises it.
 */
#include "Game/Tutorial/ScriptStep.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ScriptStep::Begin(Ref<IActor> actor_)
{
    actor = actor_;
    started = true;
}

// Does not test completed first: after an arrival the flag is already true, and the listeners
// still have to be told.
void ScriptStep::Complete()
{
    completed = true;
    RaiseEvent(Completed, Ref<ScriptStep>(this));
}

void ScriptStep::add_Completed(Ref<StepHandler> handler)
{
    AddHandler(Completed, handler);
}

void ScriptStep::remove_Completed(Ref<StepHandler> handler)
{
    RemoveHandler(Completed, handler);
}

void ScriptStep::DrawStepGizmos(Ref<GameBehaviour> target)
{
    PE::Gizmos::set_color(PE::Color::get_yellow());
    PE::Gizmos::DrawSphere(get_Position(), 0.25f);
    if (!PE::Object::op_Implicit(target))
        return;
    PE::Gizmos::set_color(PE::Color::get_green());
    PE::Gizmos::DrawLine(get_Position(), target->get_Position());
}

bool ScriptStep::ArrivedAt(Ref<GameBehaviour> target, float reach)
{
    // The started and completed tests make arrival a one-time result; the target may be null or
    // gone, so it is tested before its position is read.
    if (!started || completed || !actor || !PE::Object::op_Implicit(target))
        return false;
    if (!VectorUtil::IsWithinRangeXZ(actor->Position(), target->get_Position(), reach))
        return false;
    completed = true;
    return true;
}
} // namespace Marrowtide

using Marrowtide::ScriptStep;
PLIMO_DESCRIBE(ScriptStep, kMarrowtideImage, "", "ScriptStep")
{
    d.Field("Completed", &ScriptStep::Completed)
        .Field("started", &ScriptStep::started)
        .Field("completed", &ScriptStep::completed)
        .Field("actor", &ScriptStep::actor);
    d.Method("Begin", &ScriptStep::Begin);
    d.Method("Complete", &ScriptStep::Complete);
    d.Method("add_Completed", &ScriptStep::add_Completed);
    d.Method("remove_Completed", &ScriptStep::remove_Completed);
}
