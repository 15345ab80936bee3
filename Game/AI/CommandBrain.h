#pragma once

#include "Game/AI/BattleCommand.h"
#include "Game/AI/PathPlanner.h"
#include "Game/Combat/CoverPointSet.h"
#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// The brain of a computer-controlled fighter: asked by its agent for each action, it hands over the next
// queued command or plans one, and answers whether the agent acted.

namespace Marrowtide
{
class Character;
class CombatBehaviour;
class Weapon;

class CommandBrain : public GameBehaviour
{
    PLIMO_CLASS(CommandBrain, GameBehaviour)
public:
    using PointList = PathPlanner::PointList;

    void Ctor();

    brenic::Ref<PathPlanner> get_PathPlanner();
    brenic::Ref<CoverPointSet> get_CoverPoints();
    virtual void set_Agent(brenic::Ref<CombatBehaviour> agent_);
    virtual void Attach(brenic::Ref<CombatBehaviour> agent_, brenic::Ref<Character> character,
                        brenic::Ref<Character> target);
    virtual bool BeginTurn(brenic::Ref<Character>, brenic::Ref<Character>) { return true; }
    // The base runs the queue.
    virtual bool Decide(brenic::Ref<Character> character, brenic::Ref<Character> enemy, int32_t points);

    // False on an empty queue; otherwise consumes one command.
    bool ExecuteNext(brenic::Ref<Character> character, brenic::Ref<Character> enemy, int32_t points);
    // The list itself is queued, not a copy.
    void EnqueueMove(brenic::Ref<PointList> path);
    void EnqueueAct(brenic::Ref<Character> target);
    // The least hit value a firing spot must offer. A weapon neither melee nor a firearm raises
    // NullReferenceException.
    float GetAggression(brenic::Ref<Character> character, brenic::Ref<Character> enemy);
    brenic::Ref<PointList> PathUntilBestShot(brenic::Ref<Character> character, brenic::Ref<Character> enemy,
                                             int32_t maxSteps, float best, float stopRadius);
    brenic::Ref<PointList> PathUntilGoodShot(brenic::Ref<Character> character, brenic::Ref<Character> enemy,
                                             int32_t maxSteps, float wanted);
    static int32_t AttacksAffordable(brenic::Ref<Weapon> weapon, int32_t points);

protected:
    enum ShotStep : int32_t
    {
        kShotMoved = 0,
        kShotGiveUp = 1,
        kShotAttack = 2,
        kShotGoodEnough = 3,
    };
    // A firearm's first look at its chance: below what it needs it walks towards a better one, gives up
    // at no chance, or attacks anyway; otherwise the chance is good enough.
    ShotStep ImproveShot(brenic::Ref<Character> character, brenic::Ref<Character> enemy, int32_t points,
                         float& chance);

    brenic::Ref<PathPlanner> planner;
    brenic::Ref<CoverPointSet> coverPoints;
    brenic::Ref<System::Collections::Generic::Queue<BattleCommand>> commands;
    brenic::Ref<CombatBehaviour> agent;

    friend struct brenic::Describe<CommandBrain>;
};
} // namespace Marrowtide
