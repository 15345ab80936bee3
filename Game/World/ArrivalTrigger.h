#pragma once

#include "Game/AI/IActor.h"
#include "Game/Core/GameBehaviour.h"

// A mark of the level a scripted step sends a walker to; it fires once the walker has come within its
// radius. What firing does, and when it counts as done, is up to the trigger types of the scenes.

namespace Marrowtide
{
class ArrivalTrigger : public GameBehaviour
{
    PLIMO_CLASS(ArrivalTrigger, GameBehaviour)
public:
    // Sends the walker here and starts watching it.
    void Activate(brenic::Ref<IActor> walker_);
    virtual void OnReached() {}

    bool active;
    // Set by the trigger types once they are done; while set, nothing is tested.
    bool triggered;
    brenic::Ref<IActor> walker;
    float radius;

private:
    void Update();
    void OnDrawGizmos();

    friend struct brenic::Describe<ArrivalTrigger>;
};
} // namespace Marrowtide
