#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Characters/Combatant.h"

#include <cstdint>

// Someone who stands in the way with his weapon raised, never acts in a fight, and costs the player
// standing once, the first time he is hurt.

namespace Marrowtide
{
class StandoffBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(StandoffBehaviour, NpcBehaviour)
public:
    void Attach(brenic::Ref<NpcUnit> unit_) override;
    // Keeps the unit: the base is not called.
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void OnTurn(brenic::Ref<NpcUnit> unit_) override;
    void OnDamaged(brenic::Ref<Combatant> combatant, DamageRecord record);

    bool get_Penalized() { return penalized; }

    int32_t reputationPenalty;
    bool penalized;

    friend struct brenic::Describe<StandoffBehaviour>;
};
} // namespace Marrowtide
