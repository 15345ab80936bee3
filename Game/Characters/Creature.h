#pragma once

#include "Game/Characters/Combatant.h"

// An animal or monster driven by a simple unit. Its body, attacks and sounds join it with the creature.

namespace Marrowtide
{
class Creature : public Combatant
{
    PLIMO_CLASS(Creature, Combatant)
public:
    // Hides the status icon above it; the indicator joins it later.
    virtual void HideStatusIcon() { statusIconHidden = true; }

    bool statusIconHidden;

    friend struct brenic::Describe<Creature>;
};
} // namespace Marrowtide
