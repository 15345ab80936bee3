#pragma once

#include "Game/Core/GameBehaviour.h"

// A marker shown at a target's interaction point.

namespace Marrowtide
{
class Interactable;

class AnchoredMarker : public GameBehaviour
{
    PLIMO_CLASS(AnchoredMarker, GameBehaviour)
public:
    void Hide() { set_Active(false); }
    // A null target raises before the marker moves.
    void ShowAt(brenic::Ref<Interactable> target);

    friend struct brenic::Describe<AnchoredMarker>;
};
} // namespace Marrowtide
