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
};
} // namespace Marrowtide
