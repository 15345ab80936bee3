#pragma once

#include "Game/AI/CommandBrain.h"
#include "Game/Characters/Character.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// An enemy's part in a fight: it asks its brain for each action and carries it out through the
// character's mover and weapon, paying one action point per point walked and the weapon's cost per
// attack. Tactic choice, healing, throwing and turn pacing join it with the combat behaviour.

namespace Marrowtide
{
class CombatBehaviour : public GameBehaviour, public IAttackListener
{
    PLIMO_CLASS(CombatBehaviour, GameBehaviour)
public:
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    // Follows the character's mover and hands itself to the brain.
    void Attach();
    // Asks the brain for the next action; false when it took none.
    bool Act();

    // The operations a brain asks of its agent.
    virtual int32_t StepsFor(int32_t points);
    int32_t AvailableSteps() { return StepsFor(actionPoints); }
    // False for an empty path or when no step is affordable; a longer path is cut to what is.
    virtual bool MoveAlong(brenic::Ref<PointList> path);
    // False when the points are below the weapon's cost; otherwise pays it and makes the character attack.
    virtual bool Attack(brenic::Ref<Character> attacked);

    void OnAttackResolved(int32_t, brenic::Ref<Combatant>, const DamageRecord&) override {}
    void OnAttackFinished(brenic::Ref<Combatant>) override {}

    brenic::Ref<CommandBrain> tactic;
    brenic::Ref<Character> character;
    brenic::Ref<Character> target;
    int32_t actionPoints;

private:
    void OnPointReached(brenic::Ref<NavMover> mover);
    void OnArrived(brenic::Ref<NavMover> mover);

    friend struct brenic::Describe<CombatBehaviour>;
};
} // namespace Marrowtide
