#pragma once

#include "Game/Core/GameBehaviour.h"

// Keeps a non-player combatant hidden outside what the player's side can see. So far the forced
// visibility a character's battle turn asks for; following the sight registry joins it with sight.

namespace Marrowtide
{
class Combatant;

class SightWatcher : public GameBehaviour
{
    PLIMO_CLASS(SightWatcher, GameBehaviour)
public:
    void Ctor();
    // True shows the character whatever is seen; false leaves it as it is until sight decides again.
    void SetForcedVisible(bool value);
    // Shows or hides the character on a change.
    void SetVisible(bool value);
    bool get_ForcedVisible() { return forcedVisible; }

    brenic::Ref<Combatant> character;
    float radius;

private:
    bool forcedVisible;
    bool visible;

    friend struct brenic::Describe<SightWatcher>;
};
} // namespace Marrowtide
