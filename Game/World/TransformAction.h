#pragma once

#include "Game/Core/GameBehaviour.h"

// The base of timed actions on one target object: the target and whether an action runs.

namespace Marrowtide
{
class TransformAction : public GameBehaviour
{
    PLIMO_CLASS(TransformAction, GameBehaviour)
public:
    bool get_Running() { return running; }
    void set_Running(bool value) { running = value; }
    virtual void Begin() { running = true; }

    brenic::Ref<GameBehaviour> target;

protected:
    bool running;

    friend struct brenic::Describe<TransformAction>;
};
} // namespace Marrowtide
