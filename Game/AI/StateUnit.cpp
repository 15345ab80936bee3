#include "Game/AI/StateUnit.h"

#include "Game/AI/CreatureBehaviour.h"
#include "Game/AI/SightTest.h"
#include "Game/Characters/Creature.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
Ref<Combatant::CombatantHandler> CharacterHandler(Ref<StateUnit> self, const char* method)
{
    return brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<StateUnit>(), method, 1));
}
} // namespace

void StateUnit::Ctor()
{
    sightRange = 8.0f;
    sightAngle = 60.0f;
}

void StateUnit::Start()
{
    sightCosine = PE::Mathf::Cos(sightAngle * 0.017453292f);
    character->add_ControllerChanged(CharacterHandler(this, "OnControllerChanged"));
    character->add_Destroyed(CharacterHandler(this, "OnCharacterDestroyed"));
    character->add_Died(CharacterHandler(this, "OnCharacterDied"));
    // A creature placed in the scene, which no spawner hands over, is led by its own unit.
    if (!character->get_Controller())
        character->SetController(Ref<System::Object>(this));
}

void StateUnit::OnControllerChanged(Ref<Combatant>)
{
    Join(registered);
    character->HideStatusIcon();
}

void StateUnit::OnCharacterDestroyed(Ref<Combatant>)
{
    Leave(registered);
}

void StateUnit::OnCharacterDied(Ref<Combatant>)
{
    Leave(registered);
}

void StateUnit::OnDestroy()
{
    Leave(registered);
}

void StateUnit::Update()
{
    if (IsThinkingFrame(paused) && Exists(currentState) && Exists(character) && character->IsAlive())
        currentState->Tick(PE::Time::get_deltaTime() * 10.0f);
}

void StateUnit::TakeTurn(Ref<TurnToken> token)
{
    turn = token;
    if (Exists(currentState))
        currentState->OnTurn(this);
    else
        // A creature with no state set yet cannot act; the battle goes on without it.
        EndTurn();
}

void StateUnit::OnModeChanged(int32_t mode)
{
    if (Exists(stateOne))
        stateOne->OnModeChanged(mode);
    if (Exists(stateTwo))
        stateTwo->OnModeChanged(mode);
    // The idle or roaming state only ends its turns: in a battle the creature fights with its fighting
    // state, as a person's unit does, and goes back to what it did after.
    if (!Exists(stateTwo))
        return;
    if (mode == 2 && !PE::Object::op_Equality(currentState, stateTwo))
    {
        peaceState = currentState;
        ChangeState(stateTwo);
    }
    else if (mode != 2 && PE::Object::op_Equality(currentState, stateTwo) && Exists(peaceState))
        ChangeState(peaceState);
}

void StateUnit::OnPausedChanged(bool value)
{
    paused = value;
    if (Exists(currentState))
        currentState->OnPausedChanged(value);
}

void StateUnit::OnBattleEnded()
{
    if (turn && Exists(currentState))
        currentState->OnBattleEnded();
}

void StateUnit::SetDormant(bool dormant)
{
    set_IsDormant(dormant);
    if (Exists(currentState))
        currentState->OnDormantChanged(dormant);
}

bool StateUnit::IsHostileTo(Ref<Unit>)
{
    return Exists(currentState) && currentState->IsHostile();
}

// A creature fights on while it stands and is hostile or would engage the player from where it is: a
// beast is not hostile by nature, only in reach.
bool StateUnit::FightsOn(Ref<Unit> leader)
{
    return Exists(character) && character->IsAlive() && Exists(currentState) &&
           (IsHostileTo(leader) || currentState->ShouldEngage());
}

bool StateUnit::ShouldEngage()
{
    return Exists(currentState) && currentState->ShouldEngage();
}

void StateUnit::SetStateByNumber(int32_t number)
{
    switch (number)
    {
    case 0:
        ChangeState(stateZero);
        break;
    case 1:
        ChangeState(stateOne);
        break;
    case 2:
        ChangeState(stateTwo);
        break;
    default:
        break;
    }
}

void StateUnit::ChangeState(Ref<CreatureBehaviour> next)
{
    if (PE::Object::op_Equality(next, currentState))
        return;
    if (Exists(currentState))
        currentState->Detach(this);
    currentState = next;
    next->Attach(this);
}

void StateUnit::SetStateData(Ref<System::Object> data)
{
    if (Exists(stateOne))
        stateOne->OnAssigned(data);
    if (Exists(stateTwo))
        stateTwo->OnAssigned(data);
}

void StateUnit::EndTurn()
{
    Ref<TurnToken> held = turn;
    turn = nullptr;
    if (held)
        held->EndTurn();
}

bool StateUnit::CanSee(PE::Vector3 point)
{
    return CanSeeFrom(character->GetAimPoint(), eye->get_forward(), point, sightRange, sightCosine);
}
Ref<TurnToken> StateUnit::get_Turn()
{
    return turn;
}

void StateUnit::set_Turn(Ref<TurnToken> value)
{
    turn = value;
}

Ref<CreatureBehaviour> StateUnit::get_CurrentState()
{
    return currentState;
}
} // namespace Marrowtide

using Marrowtide::StateUnit;
PLIMO_DESCRIBE(StateUnit, kMarrowtideImage, "", "StateUnit")
{
    d.Field("character", &StateUnit::character, brenic::kFieldPublic)
        .Field("sightRange", &StateUnit::sightRange, brenic::kFieldPublic)
        .Field("sightAngle", &StateUnit::sightAngle, brenic::kFieldPublic)
        .Field("eye", &StateUnit::eye, brenic::kFieldPublic)
        .Field("stateOne", &StateUnit::stateOne, brenic::kFieldPublic)
        .Field("stateTwo", &StateUnit::stateTwo, brenic::kFieldPublic)
        .Field("stateZero", &StateUnit::stateZero, brenic::kFieldPublic)
        .Field("currentState", &StateUnit::currentState)
        .Field("peaceState", &StateUnit::peaceState)
        .Field("sightCosine", &StateUnit::sightCosine)
        .Field("paused", &StateUnit::paused)
        .Field("turn", &StateUnit::turn)
        .Field("registered", &StateUnit::registered);
    d.Method("SetStateByNumber", &StateUnit::SetStateByNumber);
    d.Method("ChangeState", &StateUnit::ChangeState);
    d.Method("SetStateData", &StateUnit::SetStateData);
    d.Method("EndTurn", &StateUnit::EndTurn);
    d.Method("CanSee", &StateUnit::CanSee);
    d.Method("ShouldEngage", &StateUnit::ShouldEngage);
    d.Method("get_Turn", &StateUnit::get_Turn);
    d.Method("set_Turn", &StateUnit::set_Turn);
    d.Method("OnControllerChanged", &StateUnit::OnControllerChanged);
    d.Method("OnCharacterDestroyed", &StateUnit::OnCharacterDestroyed);
    d.Method("OnCharacterDied", &StateUnit::OnCharacterDied);
}
