#pragma once

#include "Game/Core/GameBehaviour.h"

// The floating combat text above a combatant. Only the type so far; the text and its styles join it
// with the floating combat text.

namespace Marrowtide
{
class FloatingTextQueue : public GameBehaviour
{
    PLIMO_CLASS(FloatingTextQueue, GameBehaviour)
};
} // namespace Marrowtide
