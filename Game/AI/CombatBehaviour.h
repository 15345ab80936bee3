#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/CommandBrain.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/Characters/Character.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Items/ConsumableItem.h"
#include "Game/World/CameraRig.h"
#include "Game/World/CoverZone.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// An enemy's part in a fight. The unit makes it current when the battle starts; it picks one tactic for
// the fight by draws, and in each turn spends action points: it may drink a healing item, throw an
// explosive at a player who keeps to one spot, and otherwise carries out the tactic's moves and attacks
// through the character's mover and weapon. Turns are paced by delayed calls.

namespace Marrowtide
{
class CombatBehaviour : public NpcBehaviour, public IAttackListener
{
    PLIMO_CLASS(CombatBehaviour, NpcBehaviour)
public:
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;
    using CharacterList = System::Collections::Generic::List<brenic::Ref<Character>>;
    using CoverArray = brenic::Array<brenic::Ref<CoverZone>>;

    void Ctor();

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void Detach(brenic::Ref<NpcUnit> unit_) override;
    void OnTurn(brenic::Ref<NpcUnit> unit_) override;
    bool IsHostile() override;
    // Cancels every pending delayed call.
    void OnBattleEnded() override;

    virtual bool ShouldEngage();
    virtual void OnEngaged() {}
    virtual void OnDisengaged() {}

    // The operations a tactic asks of its agent.
    virtual int32_t StepsFor(int32_t points);
    int32_t AvailableSteps() { return StepsFor(actionPoints); }
    // False for an empty path or when no step is affordable; a longer path is cut to what is.
    virtual bool MoveAlong(brenic::Ref<PointList> path);
    // False when the points are below the weapon's cost; otherwise pays it and makes the character attack.
    virtual bool Attack(brenic::Ref<Character> attacked);
    // The other people of the zone, in the zone's order.
    brenic::Ref<CharacterList> GetAllies();
    int32_t GetTurnActionPoints();

    void TakeAction();
    bool TryHeal();
    bool TryThrow();
    // Asks the tactic for the next action; ends the turn when it took none.
    void Act();
    void EndTurnActions();

    void OnAttackResolved(int32_t, brenic::Ref<Combatant>, const DamageRecord&) override {}
    void OnAttackFinished(brenic::Ref<Combatant> target) override;
    // A miss (kind 0) shows the miss text; a hit on a living target its damage, style 1 when critical.
    static void ShowHitResult(int32_t kind, brenic::Ref<Combatant> target, float amount);

    int32_t get_ActionPoints() { return actionPoints; }
    void set_ActionPoints(int32_t value) { actionPoints = value; }
    brenic::Ref<ActivityZone> get_Zone() { return zone; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }
    brenic::Ref<CommandBrain> get_Tactic() { return tactic; }

    bool alwaysHostile;
    float engageRange;
    int32_t actionPointBonus;
    float aggression;
    float rangedTacticChance;
    brenic::Ref<CommandBrain> mainTactic;
    brenic::Ref<CommandBrain> alternativeTactic;
    brenic::Ref<CommandBrain> rangedTactic;
    brenic::Ref<CommandBrain> fallbackTactic;

    // The unit's character.
    brenic::Ref<NpcCharacter> Self();
    bool IsPlayerWithinEngageRange();

protected:
    void Alert(bool on);
    // The guards' engage check: a hostile character with the player close joins the zone's alerted
    // members, and any member close to the character turns it hostile too.
    bool EngageWithZone();
    void LeaveZoneMembers();

    brenic::Ref<CommandBrain> tactic;

public:
    int32_t actionPoints;

protected:
    brenic::Ref<ActivityZone> zone;
    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<ConsumableItem> healItem;
    brenic::Ref<ThrownExplosive> throwItem;
    bool weaponNeedsRefresh;
    float throwUrge;
    PlimoEngine::Vector3 lastPlayerPosition;
    brenic::Ref<CoverArray> covers;

private:
    void OnPointReached(brenic::Ref<NavMover> mover);
    void OnArrived(brenic::Ref<NavMover> mover);
    void OnDamaged(brenic::Ref<Combatant> combatant, DamageRecord record);
    void Later(const char* method, float delay);

    friend struct brenic::Describe<CombatBehaviour>;
};

// A guard: hostile also once the player's standing passes its threshold, and one who engages alerts the
// guards of its zone standing within their own reach of it.
class GuardBehaviour : public CombatBehaviour
{
    PLIMO_CLASS(GuardBehaviour, CombatBehaviour)
public:
    void Ctor();

    bool IsHostile() override;
    bool ShouldEngage() override;
    void OnDisengaged() override;

    int32_t reputationThreshold;
};
} // namespace Marrowtide
