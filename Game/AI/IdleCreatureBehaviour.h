#pragma once

#include "Game/AI/CreatureBehaviour.h"

// Keeps the creature standing where it is.

namespace Marrowtide
{
class IdleCreatureBehaviour : public CreatureBehaviour
{
    PLIMO_CLASS(IdleCreatureBehaviour, CreatureBehaviour)
public:
    void Attach(brenic::Ref<StateUnit> unit_) override;
    // It stands in a fight too: its turn ends at once, or the battle would wait on it for ever.
    void OnTurn(brenic::Ref<StateUnit> unit_) override;
};
} // namespace Marrowtide
