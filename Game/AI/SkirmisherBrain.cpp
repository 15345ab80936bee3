#include "Game/AI/SkirmisherBrain.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
constexpr float kSpotMargin = 0.5f;
constexpr float kSampleDistance = 0.5f;

// The point distance + margin from the target towards the source.
Vector3 SpotAway(Vector3 target, Vector3 source, float distance)
{
    return Vector3::op_Addition(target,
                                Vector3::op_Multiply(Vector3::op_Subtraction(source, target).get_normalized(),
                                                     distance + kSpotMargin));
}
} // namespace

void SkirmisherBrain::Ctor()
{
    engageRange = FloatRange::New(0.5f, 0.8f);
    CommandBrain::Ctor();
}

void SkirmisherBrain::set_Agent(Ref<CombatBehaviour> agent_)
{
    CommandBrain::set_Agent(agent_);
    engageFraction = PE::Random::Range(engageRange->min, engageRange->max);
}

bool SkirmisherBrain::Decide(Ref<Character> self, Ref<Character> enemy, int32_t points)
{
    if (commands->get_Count() > 0)
        return ExecuteNext(self, enemy, points);
    Ref<Weapon> weapon = self->GetCurrentWeapon();
    const Vector3 selfPosition = self->get_Position();
    const Vector3 enemyPosition = enemy->get_Position();
    if (!VectorUtil::IsWithinRangeXZ(selfPosition, enemyPosition, weapon->range))
        return agent->MoveAlong(get_PathPlanner()->GetPathWithin(selfPosition, enemyPosition, weapon->range));
    if (weapon->melee)
        return agent->Attack(enemy);
    const float chance = weapon->GetHitChance(enemy, selfPosition, self->GetSkill());
    if (!(chance > 0.0f))
        return agent->MoveAlong(
            PathToFiringSpot(self, enemy, weapon->range * engageFraction, GetAggression(self, enemy)));
    const int32_t attacks = AttacksAffordable(weapon, points);
    const float preferred = weapon->range * engageFraction;
    if (VectorUtil::IsWithinRangeXZ(selfPosition, enemyPosition, preferred))
    {
        Ref<PointList> away = PathToKeepDistance(selfPosition, enemyPosition, preferred);
        if (attacks > 1)
        {
            // Walked after the attack.
            if (away->get_Count() > 0)
                EnqueueMove(away);
        }
        else if (agent->MoveAlong(away))
            return true;
    }
    else
    {
        const int32_t steps = agent->StepsFor(points - attacks * weapon->actionCost);
        if (steps > 0 && agent->MoveAlong(PathUntilBestShot(self, enemy, steps, chance, preferred + 1.0f)))
            return true;
    }
    return agent->Attack(enemy);
}

Ref<CommandBrain::PointList> SkirmisherBrain::PathToKeepDistance(Vector3 from, Vector3 to, float distance)
{
    Vector3 spot = SpotAway(to, from, distance);
    if (!PathPlanner::IsOnNavMesh(spot, kSampleDistance))
    {
        Ref<PointList> ring = RingPoints(to, spot, kSampleDistance);
        int32_t found = -1;
        for (int32_t i = 0; i < ring->get_Count() && found < 0; ++i)
            if (PathPlanner::IsOnNavMesh(ring->get_Item(i), kSampleDistance))
                found = i;
        if (found < 0)
            return brenic::New<PointList>();
        spot = ring->get_Item(found);
    }
    return get_PathPlanner()->GetPathTo(from, spot, kSampleDistance);
}

Ref<CommandBrain::PointList> SkirmisherBrain::PathToFiringSpot(Ref<Character> self, Ref<Character> enemy,
                                                               float range, float minValue)
{
    const Vector3 enemyPosition = enemy->get_Position();
    const auto passes = [&](Vector3 point)
    {
        return self->GetCurrentWeapon()->GetHitChance(enemy, point, self->GetSkill()) > minValue &&
               PathPlanner::IsOnNavMesh(point, kSampleDistance);
    };
    Vector3 spot = SpotAway(enemyPosition, self->get_Position(), range);
    if (!passes(spot))
    {
        Ref<PointList> ring = RingPoints(enemyPosition, spot, kSampleDistance);
        int32_t found = -1;
        for (int32_t i = 0; i < ring->get_Count() && found < 0; ++i)
            if (passes(ring->get_Item(i)))
                found = i;
        if (found < 0)
            return brenic::New<PointList>();
        spot = ring->get_Item(found);
    }
    return get_PathPlanner()->GetPathTo(self->get_Position(), spot, kSampleDistance);
}

Ref<CommandBrain::PointList> SkirmisherBrain::RingPoints(Vector3 centre, Vector3 start, float spacing)
{
    Ref<PointList> points = brenic::New<PointList>();
    const float radius = Vector3::Distance(centre, start);
    if (radius == 0.0f)
        return points;
    const float step = spacing * 360.0f / (2.0f * 3.1415927f * radius);
    const int32_t count = brenic::FloatToInt32(360.0f / step);
    const Vector3 offset = Vector3::op_Subtraction(start, centre);
    for (int32_t i = 0; i < count; ++i)
    {
        // 0, +1, -1, +2, -2, ... steps.
        const int32_t k = (i + 1) / 2;
        const float angle = static_cast<float>(i % 2 == 1 ? k : -k) * step;
        const PE::Quaternion turn = PE::Quaternion::Euler(Vector3::op_Multiply(Vector3::get_up(), angle));
        points->Add(Vector3::op_Addition(centre, PE::Quaternion::op_Multiply(turn, offset)));
    }
    return points;
}
} // namespace Marrowtide

using Marrowtide::SkirmisherBrain;
PLIMO_DESCRIBE(SkirmisherBrain, kMarrowtideImage, "", "SkirmisherBrain")
{
    d.Field("engageRange", &SkirmisherBrain::engageRange, brenic::kFieldPublic)
        .Field("engageFraction", &SkirmisherBrain::engageFraction);
    d.Method("set_Agent", &SkirmisherBrain::set_Agent);
    d.Method("Decide", &SkirmisherBrain::Decide);
    d.Method("PathToKeepDistance", &SkirmisherBrain::PathToKeepDistance);
    d.Method("PathToFiringSpot", &SkirmisherBrain::PathToFiringSpot);
    d.Method("RingPoints", &SkirmisherBrain::RingPoints);
}
