#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The floating combat text above a combatant. So far the texts waiting to be shown; showing them and
// their styles join it with the floating combat text.

namespace Marrowtide
{
class FloatingTextQueue : public GameBehaviour
{
    PLIMO_CLASS(FloatingTextQueue, GameBehaviour)
public:
    using TextList = System::Collections::Generic::List<brenic::Ref<System::String>>;

    void Ctor();
    void Enqueue(brenic::Ref<System::String> text, int32_t style);
    // Shown after the delay in seconds; queued at once until the display joins it.
    void EnqueueDelayed(brenic::Ref<System::String> text, int32_t style, float delay);

    brenic::Ref<TextList> pending;
};
} // namespace Marrowtide
