#pragma once

#include "Game/Combat/DamageRecord.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ManagedClass.h"
#include "Platform/Brenic/Ref.h"

#include <cstdint>

// Who is told how an attack went, and how the fire animation talks to the weapon.

namespace Marrowtide
{
class Combatant;
class WeaponRig;

// Outcomes: 0 miss, 1 hit, 2 critical hit.
class IAttackListener
{
    PLIMO_INTERFACE(IAttackListener)
public:
    virtual void OnAttackResolved(int32_t outcome, brenic::Ref<Combatant> target,
                                  const DamageRecord& record) = 0;
    // The target may be null.
    virtual void OnAttackFinished(brenic::Ref<Combatant> target) = 0;
};

class IShotListener
{
    PLIMO_INTERFACE(IShotListener)
public:
    virtual void OnShot(brenic::Ref<WeaponRig> rig, PlimoEngine::Vector3 muzzlePoint) = 0;
    virtual void OnFireEnd(brenic::Ref<WeaponRig> rig) = 0;
};
} // namespace Marrowtide
