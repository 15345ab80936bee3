/*
 * Plans a unit's turn around a cover point and falls back to range and hit chance when no cover
 * can be used. Attach resets the state, BeginTurn keeps, drops or chooses the cover, and Decide
 * then acts on that choice once per call. Commands left in the inherited queue go before any
 * planning. The chance that ImproveShot measures is the mark a new firing spot has to beat.
 */
#include "Game/AI/CoverTactic.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/World/CoverZone.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void CoverTactic::Ctor()
{
    // Creates the queue that Decide reads first.
    CommandBrain::Ctor();
    keepAwayRange = FloatRange::New(0.2f, 0.4f);
}

// The factor is drawn once per attachment and holds for the turns that follow. Clearing the cover
// keeps Decide from using an earlier one before BeginTurn has run.
void CoverTactic::Attach(Ref<CombatBehaviour> agent_, Ref<Character> character, Ref<Character> target)
{
    CommandBrain::Attach(agent_, character, target);
    cover = nullptr;
    keepAwayFactor = keepAwayRange->GetRandom();
}

bool CoverTactic::IsCoverTakenByAlly(Ref<CoverZone> candidate)
{
    Ref<CombatBehaviour::CharacterList> allies = agent->GetAllies();
    for (int32_t i = 0; i < allies->get_Count(); ++i)
        if (candidate->Contains(allies->get_Item(i)->get_Position()))
            return true;
    return false;
}

bool CoverTactic::BeginTurn(Ref<Character> character, Ref<Character> target)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (weapon->melee)
    {
        cover = nullptr;
        return true;
    }
    if (Exists(cover))
    {
        if (cover->Contains(character->get_Position()) || !IsCoverTakenByAlly(cover))
        {
            // The cover point depends on where the target stands, so a cover kept from an earlier
            // turn is measured again and dropped once its point is beyond weapon range.
            if (VectorUtil::IsOutOfRangeXZ(cover->GetCoverPoint(target->get_Position()),
                                           target->get_Position(), weapon->range))
                cover = nullptr;
        }
        else
            cover = nullptr;
    }
    // Half a unit stricter than the test for keeping a cover: at range 10 a new spot must lie
    // within 9.5, so a small move of the target does not drop it at once.
    if (!Exists(cover))
        cover = ChooseCover(character->get_Position(), target->get_Position(), weapon->range - 0.5f);
    return true;
}

// The score is the cosine of the angle, seen from the target, between the spot and from. With the
// target at the origin and from at (0, 0, 10), a spot at (3, 0, 4) scores 0.8 and one at (4, 0,
// -3) scores -0.6.
Ref<CoverZone> CoverTactic::ChooseCover(Vector3 from, Vector3 target, float reach)
{
    const Vector3 direction = Vector3::op_Subtraction(from, target).get_normalized();
    Ref<CoverZone> best = nullptr;
    // Starting at zero with a strict comparison rejects spots at a right angle or behind the
    // target. Null is returned if none remains, and equal scores keep the earlier cover.
    float bestScore = 0.0f;
    Ref<brenic::Array<Ref<CoverZone>>> all = get_PathPlanner()->get_CoverZones();
    for (int32_t i = 0; i < all->GetLength(); ++i)
    {
        Ref<CoverZone> candidate = (*all)[i];
        if (!VectorUtil::IsWithinRangeXZ(candidate->get_Position(), target, reach) ||
            !IsCoverTakenByAlly(candidate))
            continue;
        const Vector3 spot = candidate->GetCoverPoint(target);
        // The zone's position may be in reach while its cover point is not, so the point is tested
        // separately.
        if (!VectorUtil::IsWithinRangeXZ(spot, target, reach) || !PathPlanner::IsOnNavMesh(spot, 0.5f))
            continue;
        const float score = Vector3::Dot(Vector3::op_Subtraction(spot, target).get_normalized(), direction);
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

Vector3 CoverTactic::GetAlliesGatherPoint(Ref<Character> character, Ref<Character> target)
{
    Ref<CombatBehaviour::CharacterList> allies = agent->GetAllies();
    Vector3 sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    for (int32_t i = 0; i < allies->get_Count(); ++i)
    {
        Ref<Character> ally = allies->get_Item(i);
        // An unarmed ally reaches nothing from where it stands.
        Ref<Weapon> allyWeapon = ally->GetCurrentWeapon();
        if (VectorUtil::IsOutOfRangeXZ(ally->get_Position(), target->get_Position(),
                                       Exists(allyWeapon) ? allyWeapon->range : 0.0f))
        {
            sum = Vector3::op_Addition(sum, ally->get_Position());
            ++count;
        }
    }
    // Avoids a division by zero; Decide takes a result equal to the unit's own position to mean
    // there is nowhere to gather.
    return count == 0 ? character->get_Position()
                      : Vector3::op_Multiply(sum, 1.0f / static_cast<float>(count));
}

bool CoverTactic::Decide(Ref<Character> character, Ref<Character> target, int32_t points)
{
    if (commands->get_Count() > 0)
        return ExecuteNext(character, target, points);
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    const Vector3 position = character->get_Position();
    if (Exists(cover))
    {
        const Vector3 spot = cover->GetCoverPoint(target->get_Position());
        if (VectorUtil::IsWithinRange(position, spot, 0.5f))
            return agent->Attack(target);
        // If the walk cannot start, control falls through to the tactics without cover.
        if (agent->MoveAlong(get_PathPlanner()->GetPathTo(position, spot, 0.5f)))
            return true;
    }
    if (!VectorUtil::IsWithinRangeXZ(target->get_Position(), position, weapon->range))
        return agent->MoveAlong(
            get_PathPlanner()->GetPathWithin(position, target->get_Position(), weapon->range));
    if (!weapon->melee)
    {
        float chance = 0.0f;
        // Only kShotGoodEnough goes on below; chance then holds the value at the present position.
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
        const int32_t attacks = AttacksAffordable(weapon, points);
        // Movement gets what the affordable attacks leave over: 7 points at cost 3 pay for 2
        // attacks and leave 1 point for steps. At cost zero all the points go to steps.
        const int32_t steps = agent->StepsFor(points - attacks * weapon->actionCost);
        if (steps >= 1)
        {
            const Vector3 gather = GetAlliesGatherPoint(character, target);
            Ref<PointList> path;
            if (!Vector3::op_Equality(gather, position))
            {
                // The gather point must offer a strictly better chance. Written as a negation, the
                // test also attacks from here if a chance is NaN.
                if (!(weapon->GetHitChance(target, gather, character->GetSkill()) > chance))
                    return agent->Attack(target);
                path = get_PathPlanner()->GetPathTo(position, gather, 0.5f);
                // Cut from the far end, so the points nearest the unit remain.
                while (path->get_Count() > steps)
                    path->RemoveAt(path->get_Count() - 1);
            }
            else
                path = PathUntilBestShot(character, target, steps, chance, weapon->range * keepAwayFactor);
            if (agent->MoveAlong(path))
                return true;
        }
    }
    // Reached by melee units in range, by shooters without a spare step and after a move that
    // could not start.
    return agent->Attack(target);
}
} // namespace Marrowtide

using Marrowtide::CoverTactic;
// Attach, BeginTurn and Decide override virtual methods that the base class's table already names.
PLIMO_DESCRIBE(CoverTactic, kMarrowtideImage, "", "CoverTactic")
{
    d.Field("keepAwayRange", &CoverTactic::keepAwayRange, brenic::kFieldPublic)
        .Field("keepAwayFactor", &CoverTactic::keepAwayFactor, brenic::kFieldPublic)
        .Field("cover", &CoverTactic::cover, brenic::kFieldPublic);
    d.Method("IsCoverTakenByAlly", &CoverTactic::IsCoverTakenByAlly);
    d.Method("ChooseCover", &CoverTactic::ChooseCover);
    d.Method("GetAlliesGatherPoint", &CoverTactic::GetAlliesGatherPoint);
}
