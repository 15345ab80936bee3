#include "Game/AI/SkirmishTactic.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/CoverPointSet.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void SkirmishTactic::Ctor()
{
    CommandBrain::Ctor();
    retreatRange = FloatRange::New(0.0f, 0.75f);
}

PE::Vector3 SkirmishTactic::PickFallbackPoint(Ref<Character> character, Ref<Character> target)
{
    Ref<CoverPointSet> points = get_CoverPoints();
    const PE::Vector3 from = character->get_Position();
    return useFirstSet ? points->PickCoverPoint(from, target->get_Position(), agent->engageRange)
                       : points->PickFlankPoint(from, target->get_Position(), agent->engageRange);
}

void SkirmishTactic::Attach(Ref<CombatBehaviour> agent_, Ref<Character> character, Ref<Character> target)
{
    CommandBrain::Attach(agent_, character, target);
    fallbackPoint = PickFallbackPoint(character, target);
    retreatThreshold = retreatRange->GetRandom();
}

bool SkirmishTactic::BeginTurn(Ref<Character> character, Ref<Character> target)
{
    if (VectorUtil::IsWithinRangeXZ(character->get_Position(), fallbackPoint, agent->engageRange))
        fallbackPoint = PickFallbackPoint(character, target);
    // A retreat queued in a turn that did not run it is dropped.
    commands->Clear();
    return VectorUtil::IsWithinRangeXZ(target->get_Position(), character->get_Position(), agent->engageRange);
}

bool SkirmishTactic::Decide(Ref<Character> character, Ref<Character> target, int32_t points)
{
    if (commands->get_Count() > 0)
        return ExecuteNext(character, target, points);
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    const PE::Vector3 position = character->get_Position();
    if (VectorUtil::IsWithinRangeXZ(target->get_Position(), position, weapon->range))
    {
        const int32_t attacks = AttacksAffordable(weapon, points);
        if (attacks > 1)
        {
            const float health = 1.0f - character->damage / character->maxHealth;
            if (health < retreatThreshold)
            {
                Ref<PointList> path = get_PathPlanner()->GetPathTo(position, fallbackPoint, 0.5f);
                if (path->get_Count() >= 1)
                    EnqueueMove(path);
            }
            return agent->Attack(target);
        }
        if (attacks == 1)
            return agent->Attack(target);
    }
    return agent->MoveAlong(get_PathPlanner()->GetPathTo(position, fallbackPoint, 0.5f));
}
} // namespace Marrowtide

using Marrowtide::SkirmishTactic;
PLIMO_DESCRIBE(SkirmishTactic, kMarrowtideImage, "", "SkirmishTactic")
{
    d.Field("useFirstSet", &SkirmishTactic::useFirstSet, brenic::kFieldPublic)
        .Field("retreatRange", &SkirmishTactic::retreatRange, brenic::kFieldPublic)
        .Field("fallbackPoint", &SkirmishTactic::fallbackPoint, brenic::kFieldPublic)
        .Field("retreatThreshold", &SkirmishTactic::retreatThreshold, brenic::kFieldPublic);
    d.Method("PickFallbackPoint", &SkirmishTactic::PickFallbackPoint);
}
