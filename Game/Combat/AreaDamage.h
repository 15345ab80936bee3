#pragma once

#include "Game/Combat/AttackListeners.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// Damage of an area attack at a normalised distance from its centre, applied without rolls.

namespace Marrowtide
{
class Combatant;

class AreaDamage : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(AreaDamage, PlimoEngine::MonoBehaviour)
public:
    // distance 0 is the centre. The listener is required, also after damage was applied.
    virtual void DealDamage(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener,
                            PlimoEngine::Vector3 point, float chance, float distance);

    float edgeDamage;
    float centreDamage;
};
} // namespace Marrowtide
