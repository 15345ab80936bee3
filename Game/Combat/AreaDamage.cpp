/*
 * Turns a distance into damage, applies it to the target and reports the outcome to the listener,
 * all within one call.
 */
#include "Game/Combat/AreaDamage.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
namespace
{
// Area damage has attack type 2 and damage type 0; the target's computation sees type -1.
constexpr int32_t kAreaAttackType = 2;
} // namespace

void AreaDamage::DealDamage(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener,
                            PlimoEngine::Vector3 point, float chance, float distance)
{
    // The chance is a gate, not a probability: 0.01 deals the same damage as 1.
    if (chance > 0.0f)
    {
        // With 40 at the centre and 10 at the edge, distance 0.5 gives 25.
        const float damage = PlimoEngine::Mathf::Lerp(centreDamage, edgeDamage, distance);
        const DamageRecord record =
            DamageRecord::New(target->GetZoneDamage(-1, damage), kAreaAttackType, point, 0);
        // The hit lands before the report, so the listener sees the target already damaged.
        target->TakeHit(record);
        listener->OnAttackResolved(1, target, record);
        return;
    }
    // A miss is reported too, with no damage, so each call produces one report.
    listener->OnAttackResolved(0, target, DamageRecord::New(0.0f, kAreaAttackType, point, 0));
}
} // namespace Marrowtide

using Marrowtide::AreaDamage;
PLIMO_DESCRIBE(AreaDamage, kMarrowtideImage, "", "AreaDamage")
{
    d.Field("edgeDamage", &AreaDamage::edgeDamage, brenic::kFieldPublic)
        .Field("centreDamage", &AreaDamage::centreDamage, brenic::kFieldPublic);
    d.Method("DealDamage", &AreaDamage::DealDamage);
}
