#pragma once

#include "Game/Core/GameBehaviour.h"

// Scene set-up aid: writes where a target stands as seen from this object.

namespace Marrowtide
{
class PointLogger : public GameBehaviour
{
    PLIMO_CLASS(PointLogger, GameBehaviour)
public:
    // Nothing while the target is gone.
    void LogTarget();

    brenic::Ref<PlimoEngine::MonoBehaviour> target;
};
} // namespace Marrowtide
