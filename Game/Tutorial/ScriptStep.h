#pragma once

#include "Game/AI/IActor.h"
#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// One step of a scripted moment placed in the scene: it is handed an actor when it begins and says when
// it is done through Completed. What a step has the actor do is up to its kind.

namespace Marrowtide
{
class ScriptStep : public GameBehaviour
{
    PLIMO_CLASS(ScriptStep, GameBehaviour)
public:
    using StepHandler = System::Action<brenic::Ref<ScriptStep>>;

    virtual void Begin(brenic::Ref<IActor> actor_);
    // Raises Completed; called by whatever the step's interaction leads to, not by the step itself.
    virtual void Complete();
    void add_Completed(brenic::Ref<StepHandler> handler);
    void remove_Completed(brenic::Ref<StepHandler> handler);

    bool started;
    bool completed;
    brenic::Ref<IActor> actor;

protected:
    // Gizmos: a yellow sphere at the step and a green line to what the step leads to, while it lives.
    void DrawStepGizmos(brenic::Ref<GameBehaviour> target);
    // True once, the frame the started actor first stands strictly within reach of the target on the
    // ground; marks the step completed.
    bool ArrivedAt(brenic::Ref<GameBehaviour> target, float reach);

private:
    brenic::Ref<StepHandler> Completed;

    friend struct brenic::Describe<ScriptStep>;
};
} // namespace Marrowtide
