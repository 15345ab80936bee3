/*
 * Decides one step of a fighter's turn at a time: queued commands first, then closing to weapon
 * range, then bettering a ranged shot, and last the attack. Attach has to come before Decide,
 * because it draws the factor that Decide uses.
 */
#include "Game/AI/ApproachTactic.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ApproachTactic::Ctor()
{
    CommandBrain::Ctor();
    keepAwayRange = FloatRange::New(0.2f, 0.4f);
}

void ApproachTactic::Attach(Ref<CombatBehaviour> agent_, Ref<Character> character, Ref<Character> target)
{
    CommandBrain::Attach(agent_, character, target);
    keepAwayFactor = keepAwayRange->GetRandom();
}

bool ApproachTactic::Decide(Ref<Character> character, Ref<Character> target, int32_t points)
{
    if (commands->get_Count() > 0)
        return ExecuteNext(character, target, points);
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    const PE::Vector3 position = character->get_Position();
    if (!VectorUtil::IsWithinRangeXZ(target->get_Position(), position, weapon->range))
        return agent->MoveAlong(
            get_PathPlanner()->GetPathWithin(position, target->get_Position(), weapon->range));
    if (!weapon->melee)
    {
        float chance = 0.0f;
        switch (ImproveShot(character, target, points, chance))
        {
        case kShotMoved:
            return true;
        case kShotGiveUp:
            return false;
        case kShotAttack:
            return agent->Attack(target);
        case kShotGoodEnough:
            break;
        }
        // The points for the affordable attacks are set aside, and only the rest buys steps. With
        // 7 points, a cost of 3 and two attacks, 1 point is left for walking.
        const int32_t attacks = AttacksAffordable(weapon, points);
        const int32_t steps = agent->StepsFor(points - attacks * weapon->actionCost);
        // A move that fails falls through to the attack.
        if (steps > 0 && agent->MoveAlong(PathUntilBestShot(character, target, steps, chance,
                                                            weapon->range * keepAwayFactor)))
            return true;
    }
    return agent->Attack(target);
}
} // namespace Marrowtide

using Marrowtide::ApproachTactic;
PLIMO_DESCRIBE(ApproachTactic, kMarrowtideImage, "", "ApproachTactic")
{
    d.Field("keepAwayRange", &ApproachTactic::keepAwayRange, brenic::kFieldPublic)
        .Field("keepAwayFactor", &ApproachTactic::keepAwayFactor, brenic::kFieldPublic);
}
