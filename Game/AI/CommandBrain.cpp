/*
 * Runs prepared move and attack commands from a queue and supplies the shot and path calculations
 * that a tactic plans with. EnqueueMove and EnqueueAct fill the queue, and ExecuteNext, reached
 * through the base Decide, takes one command per call and passes it to the agent. The planning
 * half starts at ImproveShot, which sets the wanted hit chance through GetAggression and walks a
 * path from PathUntilGoodShot. Ctor must run before the queue is used, and Attach or set_Agent
 * before a command or a planned move reaches the agent.
 */
#include "Game/AI/CommandBrain.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/CoverPointSet.h"
#include "Game/Combat/Firearm.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void CommandBrain::Ctor()
{
    // The queue's users don't test it for null, so a derived Ctor has to call this one.
    commands = brenic::New<System::Collections::Generic::Queue<BattleCommand>>();
}

Ref<PathPlanner> CommandBrain::get_PathPlanner()
{
    // Looked up on first use and then kept; the engine's own equality decides what counts as null,
    // and such a planner is looked up again.
    if (PE::Object::op_Equality(planner, nullptr))
        planner = PathPlanner::get_Instance();
    return planner;
}

Ref<CoverPointSet> CommandBrain::get_CoverPoints()
{
    if (PE::Object::op_Equality(coverPoints, nullptr))
        coverPoints = CoverPointSet::get_Instance();
    return coverPoints;
}

void CommandBrain::set_Agent(Ref<CombatBehaviour> agent_)
{
    agent = agent_;
}

// The base needs just the agent. Commands already queued stay in place for the new one.
void CommandBrain::Attach(Ref<CombatBehaviour> agent_, Ref<Character>, Ref<Character>)
{
    set_Agent(agent_);
}

bool CommandBrain::Decide(Ref<Character> character, Ref<Character> enemy, int32_t points)
{
    return ExecuteNext(character, enemy, points);
}

// The arguments are unused, because the target or path travels inside the command.
bool CommandBrain::ExecuteNext(Ref<Character>, Ref<Character>, int32_t)
{
    if (commands->get_Count() == 0)
        return false;
    // The command leaves the queue before the agent is asked, so a refused attack or move is not
    // retried.
    const BattleCommand command = commands->Dequeue();
    switch (command.type)
    {
    case BattleCommand::kAct:
        return agent->Attack(command.target);
    case BattleCommand::kMove:
        return agent->MoveAlong(command.path);
    // A command of another type is dropped and reported as an action taken.
    default:
        return true;
    }
}

void CommandBrain::EnqueueMove(Ref<PointList> path)
{
    commands->Enqueue(BattleCommand{BattleCommand::kMove, path, nullptr});
}

void CommandBrain::EnqueueAct(Ref<Character> target)
{
    commands->Enqueue(BattleCommand{BattleCommand::kAct, nullptr, target});
}

// The shots needed are health divided by expected damage, cut to a whole number, plus one: health
// 50 at damage 20 gives 2.5, then 2, then 3 shots. With no ammunition the wanted chance is 0.75,
// with 1 round about 0.58, with 3 rounds 0.25. The addition is done unsigned because signed
// overflow is undefined in C++.
float CommandBrain::GetAggression(Ref<Character> character, Ref<Character> enemy)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (weapon->melee)
        return 0.25f;
    // The more shots the ammunition spares, the lower the hit chance accepted.
    Ref<Firearm> firearm = brenic::As<Firearm>(weapon);
    // The managed conversion and add: truncated, saturated, wrapping.
    const int32_t shots = static_cast<int32_t>(
        static_cast<uint32_t>(brenic::FloatToInt32(enemy->GetHealth() / firearm->GetExpectedDamage())) + 1u);
    const int32_t ammo = character->get_ItemStore()->CountOf(firearm->ammoKind);
    return PE::Mathf::Lerp(0.75f, 0.25f, static_cast<float>(ammo) / static_cast<float>(shots));
}

// Returns the front part of the path up to the point with the highest chance above best. With best
// 0.4, maxSteps 3 and chances 0.3, 0.5, 0.45, 0.6 the result holds all four points; with maxSteps
// 2 it holds the first two.
Ref<CommandBrain::PointList> CommandBrain::PathUntilBestShot(Ref<Character> character, Ref<Character> enemy,
                                                             int32_t maxSteps, float best, float stopRadius)
{
    const PE::Vector3 enemyPosition = enemy->get_Position();
    Ref<PointList> path =
        get_PathPlanner()->GetPathTo(character->get_Position(), enemyPosition, enemy->radius);
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    // Stays -1 when no point beats best, which leaves the result empty.
    int32_t bestIndex = -1;
    const int32_t count = path->get_Count();
    for (int32_t i = 0; i < count && i <= maxSteps; ++i)
    {
        const PE::Vector3 point = path->get_Item(i);
        // Ends the scan at the first point this close, even if the path later leads away again.
        if (VectorUtil::IsWithinRangeXZ(point, enemyPosition, stopRadius))
            break;
        const float value = weapon->GetHitChance(enemy, point, character->GetSkill());
        // Strict, so of equal chances the earlier point wins and the walk is shorter.
        if (value > best)
        {
            best = value;
            bestIndex = i;
        }
    }
    Ref<PointList> result = brenic::New<PointList>();
    for (int32_t i = 0; i <= bestIndex; ++i)
        result->Add(path->get_Item(i));
    return result;
}

// Unlike PathUntilBestShot, this returns the points walked even if none exceeds wanted, so the
// unit still closes in.
Ref<CommandBrain::PointList> CommandBrain::PathUntilGoodShot(Ref<Character> character, Ref<Character> enemy,
                                                             int32_t maxSteps, float wanted)
{
    Ref<PointList> result = brenic::New<PointList>();
    Ref<PointList> path =
        get_PathPlanner()->GetPathTo(character->get_Position(), enemy->get_Position(), enemy->radius);
    const int32_t count = path->get_Count();
    // The loop reads the first point before it checks a limit, so an empty path must leave here.
    if (maxSteps < 0 || count == 0)
        return result;
    for (int32_t i = 1;; ++i)
    {
        const PE::Vector3 point = path->get_Item(i - 1);
        const float value = character->GetCurrentWeapon()->GetHitChance(enemy, point, character->GetSkill());
        result->Add(point);
        // Here i equals the number of points added: maxSteps 2 lets up to three through. A chance
        // equal to wanted does not stop the walk.
        if (value > wanted || i > maxSteps || i >= count)
            return result;
    }
}

// Writes chance on each outcome, measured from where the character stands now, so the caller can
// compare other spots with it.
CommandBrain::ShotStep CommandBrain::ImproveShot(Ref<Character> character, Ref<Character> enemy,
                                                 int32_t points, float& chance)
{
    const float need = GetAggression(character, enemy);
    chance =
        character->GetCurrentWeapon()->GetHitChance(enemy, character->get_Position(), character->GetSkill());
    if (chance >= need)
        return kShotGoodEnough;
    // Walking is tried before giving up, so a character with no chance at all still moves if a
    // path can be followed.
    if (agent->MoveAlong(PathUntilGoodShot(character, enemy, agent->StepsFor(points), need)))
        return kShotMoved;
    return chance <= 0.0f ? kShotGiveUp : kShotAttack;
}

int32_t CommandBrain::AttacksAffordable(Ref<Weapon> weapon, int32_t points)
{
    const int32_t cost = weapon->actionCost;
    // Whole attacks only: 7 points at cost 3 give 2. A cost of zero gives 0 instead of a division
    // by zero.
    return cost == 0 ? 0 : points / cost;
}
} // namespace Marrowtide

using Marrowtide::CommandBrain;
PLIMO_DESCRIBE(CommandBrain, kMarrowtideImage, "", "CommandBrain")
{
    d.Field("planner", &CommandBrain::planner)
        .Field("coverPoints", &CommandBrain::coverPoints)
        .Field("commands", &CommandBrain::commands)
        .Field("agent", &CommandBrain::agent);
    d.Method("get_PathPlanner", &CommandBrain::get_PathPlanner);
    d.Method("get_CoverPoints", &CommandBrain::get_CoverPoints);
    d.Method("set_Agent", &CommandBrain::set_Agent);
    d.Method("Attach", &CommandBrain::Attach);
    d.Method("BeginTurn", &CommandBrain::BeginTurn);
    d.Method("Decide", &CommandBrain::Decide);
    d.Method("ExecuteNext", &CommandBrain::ExecuteNext);
    d.Method("EnqueueMove", &CommandBrain::EnqueueMove);
    d.Method("EnqueueAct", &CommandBrain::EnqueueAct);
    d.Method("GetAggression", &CommandBrain::GetAggression);
    d.Method("PathUntilBestShot", &CommandBrain::PathUntilBestShot);
    d.Method("PathUntilGoodShot", &CommandBrain::PathUntilGoodShot);
    d.Method("AttacksAffordable", &CommandBrain::AttacksAffordable);
}
