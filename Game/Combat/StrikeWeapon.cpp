/*
 * Keeps one attack in a set of pending fields that three calls share: Attack rolls and fills them,
 * OnShot turns them into a damage record, and OnFireEnd reads the target and listener from them
 * once more. The calls have to come in that order, because OnShot uses the target without a check.
 * The hit chance it reports depends on the skill alone.
 */
#include "Game/Combat/StrikeWeapon.h"

#include "Game/Characters/Combatant.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void StrikeWeapon::Attack(Ref<Combatant> target, Ref<IAttackListener> listener_, int32_t bonus, int32_t zone,
                          PE::Vector3 origin, float hitChance, float critChance)
{
    Prepare(target, listener_, bonus, zone, origin, hitChance, critChance);
}

void StrikeWeapon::OnShot(Ref<WeaponRig>, PE::Vector3)
{
    Resolve();
}

void StrikeWeapon::OnFireEnd(Ref<WeaponRig>)
{
    Finish();
}

float StrikeWeapon::GetHitChance(Ref<Combatant>, PE::Vector3, float skill)
{
    return GetAccuracy(skill);
}

// Draws in a fixed order: the hit, then the damage, then the critical; a miss draws no more and
// stores 0 damage. The outcome is 0 for a miss, 1 for a hit and 2 for a critical.
void StrikeWeapon::Prepare(Ref<Combatant> target, Ref<IAttackListener> listener_, int32_t baseDamage,
                           int32_t damageType, PE::Vector3 point, float hitChance, float critChance)
{
    pendingPoint = point;
    const bool hit = PE::Random::get_value() <= hitChance;
    outcome = hit ? 1 : 0;
    pendingDamage = 0.0f;
    if (hit)
    {
        // With a base of 5, limits of 10 and 20 and a draw of 0.5, the raw damage is 20. The
        // zone's adjustment comes before the doubling, so a critical doubles what GetZoneDamage
        // answers.
        const float raw =
            static_cast<float>(baseDamage) + PE::Mathf::Lerp(minDamage, maxDamage, PE::Random::get_value());
        pendingDamage = target->GetZoneDamage(damageType, raw);
        if (PE::Random::get_value() < critChance)
        {
            outcome = 2;
            pendingDamage *= 2.0f;
        }
    }
    pendingDamageType = damageType;
    pendingTarget = target;
    listener = listener_;
}

// A miss also reaches the target, as a record with 0 damage. The pending fields stay filled
// because Finish still needs the target and the listener.
void StrikeWeapon::Resolve()
{
    const DamageRecord record = DamageRecord::New(pendingDamage, sourceType, pendingPoint, pendingDamageType);
    pendingTarget->TakeHit(record);
    PlayClip(outcome != 0 ? hitClip : missClip);
    if (listener)
        listener->OnAttackResolved(outcome, pendingTarget, record);
}

void StrikeWeapon::Finish()
{
    if (listener)
        listener->OnAttackFinished(pendingTarget);
}

// One source plays both clips, so a new clip cuts off the one still sounding.
void StrikeWeapon::PlayClip(Ref<PE::AudioClip> clip)
{
    audioSource->Stop();
    audioSource->set_clip(clip);
    audioSource->Play();
}

// With 0.4 and 0.8 as the ends, a skill of 0.5 gives 0.6.
float StrikeWeapon::GetAccuracy(float skill)
{
    return PE::Mathf::Lerp(accuracyLow, accuracyHigh, skill);
}

float StrikeWeapon::GetAccuracy(PE::Vector3, PE::Vector3, float skill)
{
    return GetAccuracy(skill);
}

// Each end is rounded by itself before the base is added: 2.4 and 5.6 on a base of 10 read 12-16.
Ref<System::String> StrikeWeapon::GetDamageText(int32_t baseDamage)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    const int32_t low = baseDamage + PE::Mathf::RoundToInt(minDamage);
    const int32_t high = baseDamage + PE::Mathf::RoundToInt(maxDamage);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &low));
    (*args)[1] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &high));
    return brenic::FormatComposite(brenic::Strings::FromUtf8("{0}-{1}"), args);
}
} // namespace Marrowtide

using Marrowtide::StrikeWeapon;
PLIMO_DESCRIBE(StrikeWeapon, kMarrowtideImage, "", "StrikeWeapon")
{
    d.Field("accuracyLow", &StrikeWeapon::accuracyLow, brenic::kFieldPublic)
        .Field("accuracyHigh", &StrikeWeapon::accuracyHigh, brenic::kFieldPublic)
        .Field("audioSource", &StrikeWeapon::audioSource, brenic::kFieldPublic)
        .Field("hitClip", &StrikeWeapon::hitClip, brenic::kFieldPublic)
        .Field("missClip", &StrikeWeapon::missClip, brenic::kFieldPublic)
        .Field("listener", &StrikeWeapon::listener)
        .Field("outcome", &StrikeWeapon::outcome)
        .Field("pendingTarget", &StrikeWeapon::pendingTarget)
        .Field("pendingDamage", &StrikeWeapon::pendingDamage)
        .Field("pendingDamageType", &StrikeWeapon::pendingDamageType)
        .Field("pendingPoint", &StrikeWeapon::pendingPoint);
    d.Method("Prepare", &StrikeWeapon::Prepare);
    d.Method("Resolve", &StrikeWeapon::Resolve);
    d.Method("Finish", &StrikeWeapon::Finish);
    d.Method("PlayClip", &StrikeWeapon::PlayClip);
    // The cast picks the overload that takes the skill alone; the bare name would be ambiguous.
    d.Method("GetAccuracy", static_cast<float (StrikeWeapon::*)(float)>(&StrikeWeapon::GetAccuracy));
    d.Method("GetDamageText", static_cast<Ref<System::String> (StrikeWeapon::*)(int32_t)>(&StrikeWeapon::GetDamageText));
}
