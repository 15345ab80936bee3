/*
 * Runs a computer-controlled character's turns in a fight. Attach picks and prepares the tactic
 * and hooks the mover and damage events, so it has to come before the first OnTurn. OnTurn fills
 * actionPoints and schedules TakeAction, which heals, throws or falls through to Act. Act asks the
 * tactic for one action at a time, and the end of a walk or an attack leads back to Act, until
 * nothing more is decided and EndTurnActions hands the turn back to the unit. GuardBehaviour keeps
 * this loop but replaces the hostility and engagement tests, sharing alarm through the members of
 * its zone.
 */
#include "Game/AI/CombatBehaviour.h"

#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Interface/TextLines.h"
#include "Game/Items/ConsumableItem.h"
#include "Game/World/CameraRig.h"
#include "Game/World/CoverZone.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr float kFirstActionDelay = 0.5f;
constexpr float kAfterHealDelay = 1.0f;
constexpr float kAfterAttackDelay = 0.25f;
constexpr float kAfterThrowDelay = 1.0f;
// Starting from 0, an unsheltered player who stays put fills the urge in four turns (0.25, 0.5,
// 0.75, 1). The sheltered step is larger than the whole range, so after clamping a single turn in
// cover fills it.
constexpr float kThrowUrgeStep = 0.25f;
constexpr float kShelteredThrowUrgeStep = 1.25f;

// The handler is looked up by method name and a parameter count of 1, so the name has to match a
// registered method that takes one argument. Attach and Detach each build their own handler; both
// must use the same names for the removal to match the subscription.
Ref<NavMover::MoverHandler> MoverHandler(Ref<CombatBehaviour> self, const char* method)
{
    return brenic::NewDelegate<NavMover::MoverHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<CombatBehaviour>(), method, 1));
}

// Same scheme as MoverHandler, but OnDamaged takes two arguments, hence the count of 2.
Ref<Combatant::DamageHandler> DamageHandler(Ref<CombatBehaviour> self)
{
    return brenic::NewDelegate<Combatant::DamageHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<CombatBehaviour>(), "OnDamaged", 2));
}
} // namespace

void CombatBehaviour::Ctor()
{
    actionPointBonus = 5;
}

Ref<NpcCharacter> CombatBehaviour::Self()
{
    return unit->character;
}

// Schedules a method by its name. A renamed method must be changed here at the call sites too,
// since the compiler does not check the string.
void CombatBehaviour::Later(const char* method, float delay)
{
    Invoke(brenic::Strings::FromUtf8(method), delay);
}

bool CombatBehaviour::IsPlayerWithinEngageRange()
{
    Ref<Character> player_ = get_Player();
    return Exists(player_) &&
           VectorUtil::IsWithinRange(player_->get_Position(), Self()->get_Position(), engageRange);
}

// Switches the character's status indicator; a character without one is left as it is.
void CombatBehaviour::Alert(bool on)
{
    Ref<StatusIndicator> indicator = Self()->GetComponentInChildren<StatusIndicator>();
    if (!Exists(indicator))
        return;
    if (on)
        indicator->ShowAlert();
    else
        indicator->ShowNormal();
}

// The base call comes first because Self reaches the character through unit. The tactic is
// attached only after lastPlayerPosition and throwUrge have been reset, so each fight starts with
// no urge to throw.
void CombatBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<NpcCharacter> self = Self();
    Ref<NavMover> mover = self->mover;
    mover->SetAgentMode(false);
    mover->add_Arrived(MoverHandler(this, "OnArrived"));
    mover->add_PointReached(MoverHandler(this, "OnPointReached"));
    self->add_Damaged(DamageHandler(this));

    Rearm();
    if (IsHostile())
    {
        Alert(true);
        if (IsPlayerWithinEngageRange())
        {
            self->TurnTowards(get_Player()->get_Position());
            self->ShowStatusIcon(0);
        }
    }
    else
        Alert(false);
    // Covers and the camera rig are fetched once and kept for later fights. Covers can stay null
    // when there is no path service, which is why the loops over them test the array first.
    if (!covers && Exists(get_PathService()))
        covers = get_PathService()->get_CoverZones();
    if (!Exists(cameraRig))
        cameraRig = CameraRig::get_Instance();

    if (aggression > 0.5f)
    {
        // An unarmed unit draws as a close fighter does: it has nothing to shoot with.
        Ref<Weapon> weapon = self->GetCurrentWeapon();
        // With aggression 0.8, rangedTacticChance 0.5 and a ranged weapon in hand, half the fights
        // use rangedTactic. The other half make a second draw: above 0.8 gives alternativeTactic
        // (about 10% of all fights), otherwise mainTactic (about 40%).
        if (Exists(weapon) && !weapon->melee && PE::Random::get_value() < rangedTacticChance)
            tactic = rangedTactic;
        else
            tactic = PE::Random::get_value() > aggression ? alternativeTactic : mainTactic;
    }
    else
        tactic = PE::Random::get_value() < aggression ? fallbackTactic : mainTactic;

    throwUrge = 0.0f;
    Ref<Character> player_ = get_Player();
    if (Exists(player_))
        lastPlayerPosition = player_->get_Position();
    tactic->Attach(this, Ref<Character>(self), player_);
    OnEngaged();
}

// Undoes the subscriptions made in Attach. The base call is last because everything before it,
// OnDisengaged included, still needs the character behind unit.
void CombatBehaviour::Detach(Ref<NpcUnit> unit_)
{
    Ref<NpcCharacter> self = Self();
    self->ClearEffects();
    self->SetAiming(false);
    self->mover->remove_Arrived(MoverHandler(this, "OnArrived"));
    self->mover->remove_PointReached(MoverHandler(this, "OnPointReached"));
    self->remove_Damaged(DamageHandler(this));
    OnDisengaged();
    NpcBehaviour::Detach(unit_);
}

bool CombatBehaviour::IsHostile()
{
    return alwaysHostile || Self()->attitude < 0;
}

// TakeAction and Act are both started by delayed calls, so cancelling them keeps a finished battle
// from producing another action.
void CombatBehaviour::OnBattleEnded()
{
    CancelInvoke();
}

// The test behind both OnTurn and OnDamaged. Overrides may do more than answer: the guard's
// version can change zone membership and attitude.
bool CombatBehaviour::ShouldEngage()
{
    return IsPlayerWithinEngageRange() && IsHostile();
}

void CombatBehaviour::OnTurn(Ref<NpcUnit>)
{
    Ref<NpcCharacter> self = Self();
    self->TickEffects();
    Ref<Character> player_ = get_Player();
    // Every tactic plans with the weapon; an unarmed unit may still heal or throw, then ends its turn.
    const bool armed = Exists(self->GetCurrentWeapon());
    // The order matters: BeginTurn is asked only of a character that is engaged and armed.
    // Refusing here ends the turn before visibility, carving or the camera have been touched, so
    // there is nothing to restore.
    if (!ShouldEngage() || (armed && !tactic->BeginTurn(Ref<Character>(self), player_)))
    {
        if (IsPlayerWithinEngageRange())
            self->TurnTowards(player_->get_Position());
        unit->EndTurn();
        return;
    }
    // The acting enemy shows even where the fog hides it, and does not block its own path.
    if (Exists(self->fogTracker))
        self->fogTracker->SetForcedVisible(true);
    if (Exists(cameraRig))
    {
        Ref<CameraRig::TargetList> followed = brenic::New<CameraRig::TargetList>();
        followed->Add(Ref<GameBehaviour>(self));
        if (Exists(player_))
            followed->Add(Ref<GameBehaviour>(player_));
        cameraRig->SetFollowTargets(followed);
    }
    // Carving stays off while the character may move; EndTurnActions turns it on again and drops
    // the forced visibility set above.
    self->mover->SetCarving(false);
    Alert(true);
    self->SetAiming(false);
    // Points are set, not added, so what was left from the previous turn is lost.
    actionPoints = GetTurnActionPoints();
    // Both items are looked up anew every turn, so TryHeal and TryThrow work with what the
    // character has now; either may be null.
    healItem = self->GetComponentInChildren<ConsumableItem>();
    throwItem = self->GetComponentInChildren<ThrownExplosive>();
    Later("TakeAction", kFirstActionDelay);
}

// The character's own points plus the bonus, which Ctor sets to 5: a character with 6 points gets
// 11.
int32_t CombatBehaviour::GetTurnActionPoints()
{
    return Self()->actionPoints + actionPointBonus;
}

// Runs once at the start of a turn, while later steps go straight to Act. A turn therefore holds
// at most one heal or one throw, never both.
void CombatBehaviour::TakeAction()
{
    if (!TryHeal() && !TryThrow())
        Act();
}

bool CombatBehaviour::TryHeal()
{
    if (!Exists(healItem) || actionPoints < healItem->actionCost)
        return false;
    Ref<NpcCharacter> self = Self();
    // Two conditions must hold: the missing share of health exceeds the item's potency as a share
    // of maxHealth, and a draw falls below the missing share. With potency at 0.3 of maxHealth and
    // health at 0.4, missing is 0.6, so the item is used about 60% of the time; at health 0.8 it
    // is never used.
    const float missing = 1.0f - self->GetHealthFraction();
    if (!(missing > healItem->potency / self->maxHealth) || !(PE::Random::get_value() < missing))
        return false;
    actionPoints -= healItem->actionCost;
    self->UseItem(Ref<Item>(healItem), 1);
    Later("Act", kAfterHealDelay);
    return true;
}

bool CombatBehaviour::TryThrow()
{
    if (!Exists(throwItem) || actionPoints < throwItem->actionCost)
        return false;
    Ref<Character> player_ = get_Player();
    const PE::Vector3 playerPosition = player_->get_Position();
    const float blast = throwItem->blastRadius;
    // lastPlayerPosition moves only when the player has left the blast radius around it, so small
    // shifts inside that radius still count as staying. The urge changes even in turns where no
    // throw follows.
    if (VectorUtil::IsWithinRangeXZ(playerPosition, lastPlayerPosition, blast))
    {
        bool sheltered = false;
        for (int32_t i = 0; covers && i < covers->GetLength() && !sheltered; ++i)
            sheltered = (*covers)[i]->Contains(playerPosition);
        throwUrge = PE::Mathf::Clamp01(throwUrge + (sheltered ? kShelteredThrowUrgeStep : kThrowUrgeStep));
    }
    else
    {
        throwUrge = PE::Mathf::Clamp01(throwUrge - kThrowUrgeStep);
        lastPlayerPosition = playerPosition;
    }
    // The urge is used as a probability. A throw refused by the checks below leaves it unchanged,
    // so the next turn builds on it.
    if (!(PE::Random::get_value() < throwUrge))
        return false;
    Ref<NpcCharacter> self = Self();
    const PE::Vector3 position = self->get_Position();
    // The player must be within throwing range, yet far enough that the thrower is outside the
    // blast. With a range of 10 and a blast of 3, a player 7 away qualifies and one 2 away does
    // not.
    if (!VectorUtil::IsWithinRangeXZ(playerPosition, position, throwItem->maxThrowRange) ||
        !VectorUtil::IsOutOfRangeXZ(playerPosition, position, blast))
        return false;
    // One ally within the blast around the player is enough to call the throw off. Points are paid
    // only after this, so a refused throw costs nothing.
    Ref<CharacterList> allies = GetAllies();
    for (int32_t i = 0; i < allies->get_Count(); ++i)
        if (VectorUtil::IsWithinRangeXZ(allies->get_Item(i)->get_Position(), playerPosition, blast))
            return false;
    const PE::Vector3 target = PathPlanner::SnapToNavMesh(playerPosition, 1.0f);
    if (Exists(self->animator))
        self->animator->ShowItem(Ref<Item>(throwItem));
    actionPoints -= throwItem->actionCost;
    self->Throw(throwItem, Ref<IAttackListener>(Ref<CombatBehaviour>(this)), target, self->GetSkill());
    // Tells OnAttackFinished to call RefreshWeapon and to wait longer before the next action. No
    // delayed call is made here, because the attack's end continues the turn.
    weaponNeedsRefresh = true;
    return true;
}

// Decide must return true only when it has started something that later reports back through
// OnArrived or OnAttackFinished; otherwise nothing calls Act again and the turn never ends.
void CombatBehaviour::Act()
{
    Ref<NpcCharacter> self = Self();
    if (!Exists(self->GetCurrentWeapon()) || !tactic->Decide(Ref<Character>(self), get_Player(), actionPoints))
        EndTurnActions();
}

// The character finishes its turn aiming only if some cover zone shields its position from the
// player. Without a player or covers it does not aim. The unit is told last, after carving and
// visibility have been restored.
void CombatBehaviour::EndTurnActions()
{
    Ref<NpcCharacter> self = Self();
    Ref<Character> player_ = get_Player();
    bool covered = false;
    for (int32_t i = 0; covers && Exists(player_) && i < covers->GetLength() && !covered; ++i)
        covered = (*covers)[i]->IsCovered(self->get_Position(), player_->get_Position());
    self->SetAiming(covered);
    self->mover->SetCarving(true);
    if (Exists(self->fogTracker))
        self->fogTracker->SetForcedVisible(false);
    unit->EndTurn();
}

// Continues the turn after an attack or a throw. With the player gone or dead no further action is
// scheduled.
void CombatBehaviour::OnAttackFinished(Ref<Combatant>)
{
    Ref<Character> player_ = get_Player();
    if (!Exists(player_) || !player_->IsAlive())
        return;
    float delay = kAfterAttackDelay;
    if (weaponNeedsRefresh)
    {
        Self()->RefreshWeapon();
        weaponNeedsRefresh = false;
        delay = kAfterThrowDelay;
    }
    Later("Act", delay);
}

void CombatBehaviour::ShowHitResult(int32_t kind, Ref<Combatant> target, float amount)
{
    Ref<FloatingTextQueue> queue = target->statusText;
    // A target without floating texts (a fixture, a plain prop) shows nothing.
    if (!Exists(queue))
        return;
    if (kind == 0)
    {
        queue->Enqueue(TextLines::Get("Miss"), 0);
        return;
    }
    // This follows the miss case, so a miss is shown whatever the target's state, but a number
    // only while the target lives. The amount is rounded first: 12.6 shows as 13.
    if (!target->IsAlive())
        return;
    const std::string text = std::to_string(PE::Mathf::RoundToInt(amount));
    queue->Enqueue(brenic::Strings::FromUtf8(text.c_str()), kind == 2 ? 1 : 0);
}

// Someone already engaged may switch to fallbackTactic; anyone else turns hostile. The switch
// needs health below half and a draw below 1 - aggression, so at aggression 0.8 each such hit has
// about a 20% chance. The new tactic is attached at once, since the next Act will ask it.
void CombatBehaviour::OnDamaged(Ref<Combatant>, DamageRecord)
{
    Ref<NpcCharacter> self = Self();
    if (ShouldEngage())
    {
        // A fighter without a fallback keeps to his tactic when hurt.
        if (Exists(fallbackTactic) && PE::Object::op_Inequality(tactic, fallbackTactic) &&
            self->GetHealthFraction() < 0.5f &&
            PE::Random::get_value() < 1.0f - aggression)
        {
            tactic = fallbackTactic;
            tactic->Attach(this, Ref<Character>(self), get_Player());
        }
        return;
    }
    // A negative attitude is what IsHostile tests, so from now on the character can engage when
    // the player is in range.
    self->attitude = -1;
    Ref<Character> player_ = get_Player();
    if (Exists(player_))
        self->TurnTowards(player_->get_Position());
    self->ShowStatusIcon(0);
    Alert(true);
}

// Whole steps only: 11 points at a cost of 2 give 5. A cost of 0 yields no steps and avoids
// dividing by zero.
int32_t CombatBehaviour::StepsFor(int32_t points)
{
    const int32_t cost = Self()->get_Mode();
    return cost == 0 ? 0 : points / cost;
}

// Copies the affordable part into a new list, so the caller's path is not shortened: with 5 steps,
// a path of 8 points is walked up to its fifth. Points are not deducted here; OnPointReached does
// that as the walk goes on.
bool CombatBehaviour::MoveAlong(Ref<PointList> path)
{
    const int32_t steps = AvailableSteps();
    const int32_t count = path->get_Count();
    if (count == 0 || steps <= 0)
        return false;
    Ref<PointList> walked = path;
    if (count > steps)
    {
        walked = brenic::New<PointList>();
        for (int32_t i = 0; i < steps; ++i)
            walked->Add(path->get_Item(i));
    }
    return Self()->mover->FollowPath(walked);
}

// The hit chance is taken from the position held now. Passing this object as the listener is what
// brings control back through OnAttackFinished; meleeBonus counts only for a melee weapon.
bool CombatBehaviour::Attack(Ref<Character> attacked)
{
    Ref<NpcCharacter> self = Self();
    Ref<Weapon> weapon = self->GetCurrentWeapon();
    if (!Exists(weapon) || actionPoints < weapon->actionCost)
        return false;
    const float hitChance = weapon->GetHitChance(attacked, self->get_Position(), self->GetSkill());
    actionPoints -= weapon->actionCost;
    self->Attack(attacked, Ref<IAttackListener>(Ref<CombatBehaviour>(this)),
                 weapon->melee ? self->meleeBonus : 0, 0, hitChance, self->critChance);
    return true;
}

// Without a zone the list is empty, never null. Listeners that are not a ZonePerson, or have no
// person, are skipped, as is the character itself.
Ref<CombatBehaviour::CharacterList> CombatBehaviour::GetAllies()
{
    Ref<CharacterList> allies = brenic::New<CharacterList>();
    if (!Exists(zone))
        return allies;
    Ref<Character> self = Self();
    for (int32_t i = 0; i < zone->zoneListeners->get_Count(); ++i)
    {
        Ref<ZonePerson> named = brenic::As<ZonePerson>(zone->zoneListeners->get_Item(i));
        if (Exists(named) && Exists(named->person) && PE::Object::op_Inequality(named->person, self))
            allies->Add(named->person);
    }
    return allies;
}

// Charges the same per-step cost StepsFor divides by, so a walk cut by MoveAlong cannot overspend
// as long as that cost stays the same: 5 points at cost 2 leave 1 of 11.
void CombatBehaviour::OnPointReached(Ref<NavMover>)
{
    actionPoints -= Self()->get_Mode();
}

void CombatBehaviour::OnArrived(Ref<NavMover>)
{
    Act();
}

void GuardBehaviour::Ctor()
{
    CombatBehaviour::Ctor();
}

// The threshold itself is still tolerated: with 10, a standing of 10 is not hostile and 11 is.
// Without save data only the base rule applies.
bool GuardBehaviour::IsHostile()
{
    if (CombatBehaviour::IsHostile())
        return true;
    Ref<SaveData> save = get_SaveData();
    return Exists(save) && save->get_Standing() > reputationThreshold;
}

bool GuardBehaviour::ShouldEngage()
{
    return EngageWithZone();
}

void GuardBehaviour::OnDisengaged()
{
    LeaveZoneMembers();
}

// Only a guard who has the player in range and is hostile itself joins the members. One roused by
// a nearby member turns hostile without joining, and joins on a later call once the player is in
// its own range. Without a zone there is no one to be roused by.
bool CombatBehaviour::EngageWithZone()
{
    Ref<NpcCharacter> self = Self();
    Ref<Character> player_ = get_Player();
    if (Exists(player_) &&
        VectorUtil::IsWithinRangeXZ(player_->get_Position(), self->get_Position(), engageRange) &&
        IsHostile())
    {
        if (Exists(zone))
            zone->AddMember(Ref<Character>(self));
        return true;
    }
    if (!Exists(zone))
        return false;
    Ref<ActivityZone::PositionList> positions = zone->GetMemberPositions();
    for (int32_t i = 0; i < positions->get_Count(); ++i)
        if (VectorUtil::IsWithinRangeXZ(positions->get_Item(i), self->get_Position(), engageRange))
        {
            self->attitude = -1;
            return true;
        }
    return false;
}

void CombatBehaviour::LeaveZoneMembers()
{
    if (Exists(zone))
        zone->RemoveMember(Ref<Character>(Self()));
}
} // namespace Marrowtide

using Marrowtide::CombatBehaviour;
using Marrowtide::GuardBehaviour;
// The names registered here must agree with the strings used elsewhere: TakeAction and Act are
// invoked by name, and OnArrived, OnPointReached and OnDamaged are looked up for the event
// handlers.
PLIMO_DESCRIBE(CombatBehaviour, kMarrowtideImage, "", "CombatBehaviour")
{
    d.Implements<Marrowtide::IAttackListener>();
    d.Field("alwaysHostile", &CombatBehaviour::alwaysHostile, brenic::kFieldPublic)
        .Field("engageRange", &CombatBehaviour::engageRange, brenic::kFieldPublic)
        .Field("actionPointBonus", &CombatBehaviour::actionPointBonus, brenic::kFieldPublic)
        .Field("aggression", &CombatBehaviour::aggression, brenic::kFieldPublic)
        .Field("rangedTacticChance", &CombatBehaviour::rangedTacticChance, brenic::kFieldPublic)
        .Field("mainTactic", &CombatBehaviour::mainTactic, brenic::kFieldPublic)
        .Field("alternativeTactic", &CombatBehaviour::alternativeTactic, brenic::kFieldPublic)
        .Field("rangedTactic", &CombatBehaviour::rangedTactic, brenic::kFieldPublic)
        .Field("fallbackTactic", &CombatBehaviour::fallbackTactic, brenic::kFieldPublic)
        .Field("tactic", &CombatBehaviour::tactic)
        .Field("actionPoints", &CombatBehaviour::actionPoints)
        .Field("zone", &CombatBehaviour::zone)
        .Field("cameraRig", &CombatBehaviour::cameraRig)
        .Field("healItem", &CombatBehaviour::healItem)
        .Field("throwItem", &CombatBehaviour::throwItem)
        .Field("weaponNeedsRefresh", &CombatBehaviour::weaponNeedsRefresh)
        .Field("throwUrge", &CombatBehaviour::throwUrge)
        .Field("lastPlayerPosition", &CombatBehaviour::lastPlayerPosition)
        .Field("covers", &CombatBehaviour::covers);
    d.Method("ShouldEngage", &CombatBehaviour::ShouldEngage);
    d.Method("OnEngaged", &CombatBehaviour::OnEngaged);
    d.Method("OnDisengaged", &CombatBehaviour::OnDisengaged);
    d.Method("StepsFor", &CombatBehaviour::StepsFor);
    d.Method("AvailableSteps", &CombatBehaviour::AvailableSteps);
    d.Method("MoveAlong", &CombatBehaviour::MoveAlong);
    d.Method("Attack", &CombatBehaviour::Attack);
    d.Method("GetAllies", &CombatBehaviour::GetAllies);
    d.Method("GetTurnActionPoints", &CombatBehaviour::GetTurnActionPoints);
    d.Method("TakeAction", &CombatBehaviour::TakeAction);
    d.Method("TryHeal", &CombatBehaviour::TryHeal);
    d.Method("TryThrow", &CombatBehaviour::TryThrow);
    d.Method("Act", &CombatBehaviour::Act);
    d.Method("EndTurnActions", &CombatBehaviour::EndTurnActions);
    d.Method("OnAttackResolved", &CombatBehaviour::OnAttackResolved);
    d.Method("OnAttackFinished", &CombatBehaviour::OnAttackFinished);
    d.Method("ShowHitResult", &CombatBehaviour::ShowHitResult);
    d.Method("get_ActionPoints", &CombatBehaviour::get_ActionPoints);
    d.Method("set_ActionPoints", &CombatBehaviour::set_ActionPoints);
    d.Method("get_Zone", &CombatBehaviour::get_Zone);
    d.Method("set_Zone", &CombatBehaviour::set_Zone);
    d.Method("OnPointReached", &CombatBehaviour::OnPointReached);
    d.Method("OnArrived", &CombatBehaviour::OnArrived);
    d.Method("OnDamaged", &CombatBehaviour::OnDamaged);
}

// Only the added field is listed. The overrides need no entries for dispatch, because a pointer to
// a virtual member function, as registered for CombatBehaviour, calls the override of the actual
// object.
PLIMO_DESCRIBE(GuardBehaviour, kMarrowtideImage, "", "GuardBehaviour")
{
    d.Field("reputationThreshold", &GuardBehaviour::reputationThreshold, brenic::kFieldPublic);
}
