/*
 * Plays a creature's turn as a chain of single actions that callbacks keep going. OnTurn checks
 * for an engagement, fills the action points and schedules Act, which strikes, starts a walk or
 * ends the turn. OnArrived and OnAttackFinished lead back to Act, while TryAttack and
 * OnPointReached reduce the shared points. EndTurnActions undoes what OnTurn switched on and hands
 * the turn back to the unit. Attach must come first, since the character is reached through the
 * unit.
 */
#include "Game/AI/CreatureCombatBehaviour.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/PathPlanner.h"
#include "Game/AI/StateUnit.h"
#include "Game/AI/ZoneCreature.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr float kCreatureFirstActionDelay = 0.5f;
constexpr float kCreatureAfterAttackDelay = 0.25f;
constexpr int32_t kEngagedIcon = 0;
// Farther than the edge of the hole a creature's obstacle carves around it.
constexpr float kOwnHoleReach = 2.0f;

// Finds the handler by name and by its single parameter, so the string must match the method's
// name.
Ref<NavMover::MoverHandler> CreatureMoverHandler(Ref<CreatureCombatBehaviour> self, const char* method)
{
    return brenic::NewDelegate<NavMover::MoverHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<CreatureCombatBehaviour>(), method, 1));
}
} // namespace

void CreatureCombatBehaviour::Start()
{
    cameraRig = CameraRig::get_Instance();
}

void CreatureCombatBehaviour::Attach(Ref<StateUnit> unit_)
{
    // The base call comes first because get_Character reads the unit it stores.
    CreatureBehaviour::Attach(unit_);
    Ref<Creature> self = get_Character();
    self->mover->SetAgentMode(false);
    self->mover->add_PointReached(CreatureMoverHandler(this, "OnPointReached"));
    self->mover->add_Arrived(CreatureMoverHandler(this, "OnArrived"));
    Ref<StatusIndicator> indicator = self->GetComponentInChildren<StatusIndicator>();
    if (Exists(indicator))
        indicator->ShowAlert();
    // ShouldEngage is true only if the player exists, so the player's position is read without
    // another test.
    if (ShouldEngage())
    {
        self->TurnTowardsSlowly(get_Player()->get_Position());
        self->ShowStatusIcon(kEngagedIcon);
    }
}

void CreatureCombatBehaviour::Detach(Ref<StateUnit> unit_)
{
    Ref<Creature> self = get_Character();
    // These are new delegates for the same object and methods, so removal relies on delegates
    // comparing by target and method, not by identity.
    self->mover->remove_PointReached(CreatureMoverHandler(this, "OnPointReached"));
    self->mover->remove_Arrived(CreatureMoverHandler(this, "OnArrived"));
    // Comes last, because it clears the unit that get_Character needs above.
    CreatureBehaviour::Detach(unit_);
}

bool CreatureCombatBehaviour::ShouldEngage()
{
    Ref<Character> player_ = get_Player();
    // The player can be null without save data, so existence is tested before the position is
    // read.
    return Exists(player_) &&
           VectorUtil::IsWithinRange(player_->get_Position(), get_Character()->get_Position(), engageRange);
}

// Allies are asked through ShouldEngage and not through this method, so an alarm passes on by one
// step and two creatures do not question each other endlessly. With ranges of 10, a creature 15
// from the player joins in if an ally 6 away from it stands 9 from the player.
bool CreatureCombatBehaviour::EngagedWithAllies()
{
    if (ShouldEngage())
        return true;
    const PE::Vector3 position = get_Character()->get_Position();
    Ref<CreatureList> allies = GetAllies();
    for (int32_t i = 0; i < allies->get_Count(); ++i)
    {
        Ref<Creature> ally = allies->get_Item(i);
        if (!VectorUtil::IsWithinRangeXZ(ally->get_Position(), position, engageRange))
            continue;
        Ref<StateUnit> allyUnit = brenic::As<StateUnit>(ally->get_Controller());
        // A controller that is not a StateUnit has become null in the cast and is passed over.
        if (Exists(allyUnit) && allyUnit->ShouldEngage())
            return true;
    }
    return false;
}

Ref<CreatureCombatBehaviour::CreatureList> CreatureCombatBehaviour::GetAllies()
{
    Ref<CreatureList> allies = brenic::New<CreatureList>();
    if (!Exists(zone))
        return allies;
    Ref<Creature> self = get_Character();
    for (int32_t i = 0; i < zone->zoneListeners->get_Count(); ++i)
    {
        Ref<ZoneCreature> named = brenic::As<ZoneCreature>(zone->zoneListeners->get_Item(i));
        // Passes over listeners that are not zone creatures, entries whose creature no longer
        // exists, and the creature itself.
        if (Exists(named) && Exists(named->creature) && PE::Object::op_Inequality(named->creature, self))
            allies->Add(named->creature);
    }
    return allies;
}

void CreatureCombatBehaviour::OnTurn(Ref<StateUnit>)
{
    if (!EngagedWithAllies())
    {
        // Nothing has been switched on yet, so the unit's turn can end directly without
        // EndTurnActions.
        unit->EndTurn();
        return;
    }
    Ref<Creature> self = get_Character();
    // The acting creature shows even where the fog hides it, and does not block its own path.
    if (Exists(self->fogTracker))
        self->fogTracker->SetForcedVisible(true);
    if (Exists(cameraRig))
    {
        Ref<CameraRig::TargetList> followed = brenic::New<CameraRig::TargetList>();
        followed->Add(Ref<GameBehaviour>(self));
        Ref<Character> player_ = get_Player();
        if (Exists(player_))
            followed->Add(Ref<GameBehaviour>(player_));
        cameraRig->SetFollowTargets(followed);
    }
    // Stays off for the whole turn, until EndTurnActions turns it on again.
    self->mover->SetCarving(false);
    actionPoints = self->turnActionPoints;
    // Act is scheduled by name, so renaming it means changing this string, the one in
    // OnAttackFinished and the table below.
    Invoke(brenic::Strings::FromUtf8("Act"), kCreatureFirstActionDelay);
}

// Takes one action per call. With 5 points, a strike cost of 2 and a two-point walk into reach,
// the walk leaves 3, the strike leaves 1, and the next call cannot pay for another strike and ends
// the turn.
void CreatureCombatBehaviour::Act()
{
    if (actionPoints <= 0)
    {
        EndTurnActions();
        return;
    }
    Ref<Creature> self = get_Character();
    Ref<Character> player_ = get_Player();
    // Stays false if there is no player, no path service, no walk that can start or too few points
    // for a strike, so each of these ends the turn instead of leaving it waiting for a callback.
    bool acting = false;
    if (Exists(player_))
    {
        const PE::Vector3 from = self->get_Position();
        const PE::Vector3 to = player_->get_Position();
        // Once in reach the creature does not walk, even if it can no longer pay for a strike.
        if (VectorUtil::IsWithinRangeXZ(to, from, self->attackRange))
            acting = TryAttack(Ref<Combatant>(player_));
        else if (Exists(get_PathService()))
        {
            // The carving switched off at the turn's start may not have left the mesh yet (at long frames
            // the first action comes a frame or two later): the walk starts from the mesh's nearest point.
            const PE::Vector3 start = PathPlanner::SnapToNavMesh(from, kOwnHoleReach);
            acting = MoveAlong(get_PathService()->GetPathWithin(start, to, self->attackRange));
        }
    }
    if (!acting)
        EndTurnActions();
}

bool CreatureCombatBehaviour::TryAttack(Ref<Combatant> attacked)
{
    Ref<Creature> self = get_Character();
    if (actionPoints < self->attackCost)
        return false;
    // Paid before the strike starts, so callbacks from it see the reduced points.
    actionPoints -= self->attackCost;
    self->TurnTowardsSlowly(attacked->get_Position());
    // Registers this behaviour as the listener, which brings the result to OnAttackResolved and
    // the end of the strike to OnAttackFinished.
    self->StartAttack(attacked, Ref<IAttackListener>(Ref<CreatureCombatBehaviour>(this)));
    return true;
}

// Takes no points itself; OnPointReached charges them during the walk. With 3 points left, a path
// of 5 is cut to its first 3. A null path also returns false.
bool CreatureCombatBehaviour::MoveAlong(Ref<PointList> path)
{
    if (!path || path->get_Count() == 0 || actionPoints <= 0)
        return false;
    Ref<PointList> walked = path;
    if (path->get_Count() >= actionPoints)
    {
        // The cut goes into a new list, so the caller's path stays unchanged.
        walked = brenic::New<PointList>();
        for (int32_t i = 0; i < actionPoints; ++i)
            walked->Add(path->get_Item(i));
    }
    return get_Character()->mover->FollowPath(walked);
}

void CreatureCombatBehaviour::EndTurnActions()
{
    Ref<Creature> self = get_Character();
    self->mover->SetCarving(true);
    if (Exists(self->fogTracker))
        self->fogTracker->SetForcedVisible(false);
    // Ends the turn last, after carving and fog visibility are restored, so the creature blocks
    // paths again before the turn passes on.
    unit->EndTurn();
}

void CreatureCombatBehaviour::OnAttackResolved(int32_t outcome, Ref<Combatant> attacked,
                                               const DamageRecord& record)
{
    // The player is the only one a creature attacks; only its hits are shown.
    if (!Exists(brenic::As<PlayerCharacter>(attacked)) || !Exists(attacked->statusText))
        return;
    CombatBehaviour::ShowHitResult(outcome, attacked, record.amount);
}

void CreatureCombatBehaviour::OnAttackFinished(Ref<Combatant> attacked)
{
    if (!Exists(attacked) || !attacked->IsAlive())
        return;
    // Act then judges by the remaining points whether to strike again, follow a player who is out
    // of reach or end the turn.
    Invoke(brenic::Strings::FromUtf8("Act"), kCreatureAfterAttackDelay);
}

void CreatureCombatBehaviour::OnPointReached(Ref<NavMover>)
{
    // One action point per path point. As MoveAlong cuts the path to the points left, a walk
    // charged this way cannot overdraw them.
    actionPoints -= 1;
}

void CreatureCombatBehaviour::OnArrived(Ref<NavMover>)
{
    // Goes on without a delay, with the points as OnPointReached left them.
    Act();
}
} // namespace Marrowtide

using Marrowtide::CreatureCombatBehaviour;
// Act, OnPointReached and OnArrived are also looked up by name in the code above, so these entries
// and those strings must change together.
PLIMO_DESCRIBE(CreatureCombatBehaviour, kMarrowtideImage, "", "CreatureCombatBehaviour")
{
    d.Implements<Marrowtide::IAttackListener>();
    d.Field("engageRange", &CreatureCombatBehaviour::engageRange, brenic::kFieldPublic)
        .Field("cameraRig", &CreatureCombatBehaviour::cameraRig)
        .Field("zone", &CreatureCombatBehaviour::zone)
        .Field("actionPoints", &CreatureCombatBehaviour::actionPoints);
    d.Method("EngagedWithAllies", &CreatureCombatBehaviour::EngagedWithAllies);
    d.Method("Act", &CreatureCombatBehaviour::Act);
    d.Method("TryAttack", &CreatureCombatBehaviour::TryAttack);
    d.Method("MoveAlong", &CreatureCombatBehaviour::MoveAlong);
    d.Method("GetAllies", &CreatureCombatBehaviour::GetAllies);
    d.Method("EndTurnActions", &CreatureCombatBehaviour::EndTurnActions);
    d.Method("OnAttackResolved", &CreatureCombatBehaviour::OnAttackResolved);
    d.Method("OnAttackFinished", &CreatureCombatBehaviour::OnAttackFinished);
    d.Method("get_Zone", &CreatureCombatBehaviour::get_Zone);
    d.Method("set_Zone", &CreatureCombatBehaviour::set_Zone);
    d.Method("get_ActionPoints", &CreatureCombatBehaviour::get_ActionPoints);
    d.Method("set_ActionPoints", &CreatureCombatBehaviour::set_ActionPoints);
    d.Method("OnPointReached", &CreatureCombatBehaviour::OnPointReached);
    d.Method("OnArrived", &CreatureCombatBehaviour::OnArrived);
}
