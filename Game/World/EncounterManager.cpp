/*
 * Runs a scene's encounter around a mode, a leader and a member list. A battle sorts the members
 * by distance from the leader, copies them into a queue and gives the first turn to the leader.
 * The token then reports the end of a turn, which starts the next live unit in the queue; an empty
 * queue either ends the battle or opens a new round. In exploration a frame timer advances the
 * same turn counter. Awake has to run before a turn begins, since it creates the token.
 */
#include "Game/World/EncounterManager.h"

#include "Game/AI/Unit.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/TurnToken.h"
#include "Game/World/UnitDistanceComparer.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The squared distance on the ground plane.
float SqrDistanceXZ(PE::Vector3 a, PE::Vector3 b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}
} // namespace

Ref<EncounterManager> EncounterManager::instance;

void EncounterManager::Ctor()
{
    members = brenic::New<UnitList>();
    turnQueue = brenic::New<UnitList>();
    firstTurnDelay = 1.0f;
    exploreTurnPeriod = 5.0f;
    // One comparer serves the manager for good; StartBattle rewrites its centre before sorting.
    battleOrder = brenic::New<UnitDistanceComparer>();
}

Ref<EncounterManager> EncounterManager::get_Instance()
{
    // The engine's equality is used because a destroyed object still leaves a non-null reference
    // in the cache.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<EncounterManager>();
    return instance;
}

void EncounterManager::add_ModeChanged(Ref<ModeHandler> handler)
{
    AddHandler(ModeChanged, handler);
}
void EncounterManager::remove_ModeChanged(Ref<ModeHandler> handler)
{
    RemoveHandler(ModeChanged, handler);
}
void EncounterManager::add_TurnStarted(Ref<UnitHandler> handler)
{
    AddHandler(TurnStarted, handler);
}
void EncounterManager::remove_TurnStarted(Ref<UnitHandler> handler)
{
    RemoveHandler(TurnStarted, handler);
}
void EncounterManager::add_TurnCountAdvanced(Ref<ModeHandler> handler)
{
    AddHandler(TurnCountAdvanced, handler);
}
void EncounterManager::remove_TurnCountAdvanced(Ref<ModeHandler> handler)
{
    RemoveHandler(TurnCountAdvanced, handler);
}

void EncounterManager::Awake()
{
    turnToken = brenic::New<TurnToken>();
    turnToken->add_TurnEnded(brenic::NewDelegate<TurnToken::TokenHandler>(
        Ref<System::Object>(this),
        brenic::FindMethod(brenic::ClassOf<EncounterManager>(), "OnTurnEnded", 1)));
}

void EncounterManager::AddMember(Ref<Unit> unit)
{
    members->Add(unit);
    // A late joiner is brought to the current mode at once. It is not queued, so in a battle its
    // first turn comes after the next refill.
    unit->OnModeChanged(mode);
}

void EncounterManager::RemoveMember(Ref<Unit> unit)
{
    const int32_t at = members->IndexOf(unit);
    if (at >= 0)
        members->RemoveAt(at);
    // StartBattle clears and refills the queue, so outside battle the member list is enough.
    if (mode != 2)
        return;
    const int32_t queued = turnQueue->IndexOf(unit);
    if (queued >= 0)
        turnQueue->RemoveAt(queued);
    // When the last hostile member leaves, the battle ends through the mode change alone;
    // OnBattleEnded is sent by EndBattle.
    if (!AnyMemberHostile())
        SetMode(1);
}

void EncounterManager::SetLeader(Ref<Unit> unit)
{
    leader = unit;
    unit->OnModeChanged(mode);
}

void EncounterManager::SetMode(int32_t value)
{
    if (value == mode)
        return;
    // Stored before anyone is told, so callbacks read the new mode and a nested call with the same
    // value returns at once.
    mode = value;
    if (Exists(leader))
        leader->OnModeChanged(value);
    // A member may leave while it is told: the count is read on every step.
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Ref<Unit> member = members->get_Item(i); Exists(member))
            member->OnModeChanged(value);
    // Raised last, so subscribers run after the leader and the members were told.
    RaiseEvent(ModeChanged, Ref<EncounterManager>(this), value);
}

void EncounterManager::SetPaused(bool value)
{
    if (value == paused)
        return;
    // Besides the members' calls, this flag makes LateUpdate skip both dormancy and the
    // exploration timer.
    paused = value;
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Ref<Unit> member = members->get_Item(i); Exists(member))
            member->OnPausedChanged(value);
}

void EncounterManager::StartBattle(Ref<System::Object> initiator_)
{
    if (!Exists(leader))
        return;
    // Done first, so that neither the sort nor the queue meets a destroyed unit.
    DropGone();
    initiator = initiator_;
    const PE::Vector3 centre = leader->GetPosition();
    // The centre is a snapshot: units that move later keep their place, as later rounds copy the
    // list without sorting it again.
    battleOrder->centreX = centre.x;
    battleOrder->centreY = centre.y;
    battleOrder->centreZ = centre.z;
    SortList(members, battleOrder);
    // Units left over from an earlier battle would otherwise take their turns first.
    turnQueue->Clear();
    for (int32_t i = 0; i < members->get_Count(); ++i)
        turnQueue->Add(members->get_Item(i));
    // The queue is filled before the mode changes, so listeners find it complete, and a member
    // leaving in response is taken out of it too.
    SetMode(2);
    // By name, so that the engine's delayed call paces the first turn.
    Invoke(brenic::Strings::FromUtf8("BeginFirstTurn"), firstTurnDelay);
}

void EncounterManager::BeginFirstTurn()
{
    BeginTurn(leader);
}

void EncounterManager::BeginTurn(Ref<Unit> unit)
{
    // Given before the event, so TurnStarted subscribers run once Give has returned.
    turnToken->Give(unit);
    RaiseEvent(TurnStarted, Ref<EncounterManager>(this), unit);
}

// Starts at most one turn itself. With members A and B and a leader outside the list, the turns
// run leader, A, B, leader, A, B, and the counter rises before the leader's second turn.
void EncounterManager::OnTurnEnded(Ref<TurnToken>)
{
    // A unit destroyed while it waited for its turn is passed over.
    while (turnQueue->get_Count() > 0)
    {
        Ref<Unit> next = turnQueue->get_Item(0);
        // Taken off before the turn begins, so a turn that ends inside BeginTurn finds the
        // following unit at the front.
        turnQueue->RemoveAt(0);
        if (!Exists(next))
            continue;
        BeginTurn(next);
        return;
    }
    DropGone();
    // RemoveMember tests this as well; here it catches members that were destroyed without leaving
    // or no longer fight the leader.
    if (!AnyMemberHostile())
    {
        SetMode(1);
        return;
    }
    for (int32_t i = 0; i < members->get_Count(); ++i)
        turnQueue->Add(members->get_Item(i));
    // The counter moves first, so its subscribers hear of the new round before the leader's turn
    // starts.
    AdvanceTurnCount();
    BeginTurn(leader);
}

// Destroyed members do not count, and an empty list gives false, which lets the battle end.
bool EncounterManager::AnyMemberHostile()
{
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Ref<Unit> member = members->get_Item(i); Exists(member) && member->FightsOn(leader))
            return true;
    return false;
}

void EncounterManager::EndBattle()
{
    if (mode != 2)
        return;
    // Units are told while the mode still reads 2; the change to 1 follows once they have been
    // called.
    if (Exists(leader))
        leader->OnBattleEnded();
    for (int32_t i = 0; i < members->get_Count(); ++i)
        if (Ref<Unit> member = members->get_Item(i); Exists(member))
            member->OnBattleEnded();
    SetMode(1);
}

void EncounterManager::AdvanceTurnCount()
{
    ++turnCount;
    // Reloaded rather than added to, so overshoot is dropped: a timer at -0.02 restarts at the
    // full 5.0. Battle rounds reload it as well.
    exploreTimer = exploreTurnPeriod;
    RaiseEvent(TurnCountAdvanced, Ref<EncounterManager>(this), turnCount);
}

void EncounterManager::LateUpdate()
{
    if (paused)
        return;
    // Dormancy is kept up in each mode; the timer below runs in exploration alone.
    UpdateDormancy();
    if (mode != 1)
        return;
    exploreTimer -= PE::Time::get_deltaTime();
    if (exploreTimer <= 0.0f)
        AdvanceTurnCount();
}

void EncounterManager::UpdateDormancy()
{
    if (!Exists(leader))
        return;
    const PE::Vector3 centre = leader->GetPosition();
    // Squared to match SqrDistanceXZ. A wake radius below the sleep radius leaves a band where the
    // state holds: with 20 and 30, a unit at 25 stays as it is, asleep or awake.
    const float wake = wakeRadius * wakeRadius;
    const float sleep = sleepRadius * sleepRadius;
    for (int32_t i = 0; i < members->get_Count(); ++i)
    {
        Ref<Unit> member = members->get_Item(i);
        if (!Exists(member))
            continue;
        const float distance = SqrDistanceXZ(member->GetPosition(), centre);
        // Waking needs a distance strictly below its limit and sleeping accepts equality, so equal
        // radii do not make a unit flicker at the border.
        if (member->get_IsDormant())
        {
            if (distance < wake)
                member->SetDormant(false);
        }
        else if (distance >= sleep)
            member->SetDormant(true);
    }
}
void EncounterManager::DropGone()
{
    // Runs backwards, because RemoveAt shifts later entries down and a forward loop would skip
    // one.
    for (int32_t i = members->get_Count() - 1; i >= 0; --i)
        if (!Exists(members->get_Item(i)))
            members->RemoveAt(i);
}

void EncounterManager::OnDestroy()
{
    // Another manager may hold the cache by now, and destroying this one must not clear it.
    if (instance == Ref<EncounterManager>(this))
        instance = nullptr;
}
} // namespace Marrowtide

using Marrowtide::EncounterManager;
PLIMO_DESCRIBE(EncounterManager, kMarrowtideImage, "", "EncounterManager")
{
    d.Field("ModeChanged", &EncounterManager::ModeChanged)
        .Field("TurnStarted", &EncounterManager::TurnStarted)
        .Field("TurnCountAdvanced", &EncounterManager::TurnCountAdvanced)
        .Field("mode", &EncounterManager::mode)
        .Field("sleepRadius", &EncounterManager::sleepRadius, brenic::kFieldPublic)
        .Field("wakeRadius", &EncounterManager::wakeRadius, brenic::kFieldPublic)
        .Field("leader", &EncounterManager::leader)
        .Field("members", &EncounterManager::members)
        .Field("turnQueue", &EncounterManager::turnQueue)
        .Field("turnToken", &EncounterManager::turnToken)
        .Field("initiator", &EncounterManager::initiator)
        .Field("paused", &EncounterManager::paused)
        .Field("turnCount", &EncounterManager::turnCount)
        .Field("firstTurnDelay", &EncounterManager::firstTurnDelay, brenic::kFieldPublic)
        .Field("exploreTurnPeriod", &EncounterManager::exploreTurnPeriod, brenic::kFieldPublic)
        .Field("exploreTimer", &EncounterManager::exploreTimer)
        .Field("battleOrder", &EncounterManager::battleOrder);
    d.StaticField("instance", &EncounterManager::instance);
    d.Method("OnDestroy", &EncounterManager::OnDestroy);
    d.Method("get_Instance", &EncounterManager::get_Instance);
    d.Method("add_ModeChanged", &EncounterManager::add_ModeChanged);
    d.Method("remove_ModeChanged", &EncounterManager::remove_ModeChanged);
    d.Method("add_TurnStarted", &EncounterManager::add_TurnStarted);
    d.Method("remove_TurnStarted", &EncounterManager::remove_TurnStarted);
    d.Method("add_TurnCountAdvanced", &EncounterManager::add_TurnCountAdvanced);
    d.Method("remove_TurnCountAdvanced", &EncounterManager::remove_TurnCountAdvanced);
    d.Method("AddMember", &EncounterManager::AddMember);
    d.Method("RemoveMember", &EncounterManager::RemoveMember);
    d.Method("SetLeader", &EncounterManager::SetLeader);
    d.Method("SetMode", &EncounterManager::SetMode);
    d.Method("SetPaused", &EncounterManager::SetPaused);
    d.Method("StartBattle", &EncounterManager::StartBattle);
    d.Method("EndBattle", &EncounterManager::EndBattle);
    d.Method("AdvanceTurnCount", &EncounterManager::AdvanceTurnCount);
    // This row and the next are needed although the methods are private: Invoke is given the first
    // by name, and FindMethod looks up the second by name and its one parameter.
    d.Method("BeginFirstTurn", &EncounterManager::BeginFirstTurn);
    d.Method("OnTurnEnded", &EncounterManager::OnTurnEnded);
    d.Method("get_Mode", &EncounterManager::get_Mode);
    d.Method("get_TurnCount", &EncounterManager::get_TurnCount);
}
