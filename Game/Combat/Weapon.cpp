#include "Game/Combat/Weapon.h"

#include "Game/Characters/Combatant.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void Weapon::Attack(brenic::Ref<Combatant>, brenic::Ref<IAttackListener>, int32_t, int32_t,
                    PlimoEngine::Vector3, float, float)
{
}

float Weapon::GetHitChance(brenic::Ref<Combatant>, PlimoEngine::Vector3, float)
{
    return 0.0f;
}

void Weapon::OnShot(brenic::Ref<WeaponRig>, PlimoEngine::Vector3)
{
}

void Weapon::OnFireEnd(brenic::Ref<WeaponRig>)
{
}
} // namespace Marrowtide

using Marrowtide::Weapon;
PLIMO_DESCRIBE(Weapon, kMarrowtideImage, "", "Weapon")
{
    d.Implements<Marrowtide::IShotListener>();
    d.Field("melee", &Weapon::melee, brenic::kFieldPublic)
        .Field("range", &Weapon::range, brenic::kFieldPublic)
        .Field("sourceType", &Weapon::sourceType, brenic::kFieldPublic)
        .Field("modelIndex", &Weapon::modelIndex, brenic::kFieldPublic)
        .Field("actionCost", &Weapon::actionCost, brenic::kFieldPublic);
    d.Method("GetExpectedDamage", &Weapon::GetExpectedDamage);
    d.Method("Attack", &Weapon::Attack);
    d.Method("GetHitChance", &Weapon::GetHitChance);
    d.Method("OnShot", &Weapon::OnShot);
    d.Method("OnFireEnd", &Weapon::OnFireEnd);
}
