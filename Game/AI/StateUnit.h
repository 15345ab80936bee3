#pragma once

#include "Game/AI/Unit.h"

#include <cstdint>

// A creature's unit: three state behaviours, one of them current, which get every call the encounter
// makes, a tick on one frame in ten, and the data a spawner hands the unit; it joins the encounter when
// its creature gets a controller and leaves when the creature falls or is destroyed.

namespace Marrowtide
{
class Combatant;
class Creature;
class CreatureBehaviour;

class StateUnit : public Unit
{
    PLIMO_CLASS(StateUnit, Unit)
public:
    void Ctor();

    void TakeTurn(brenic::Ref<TurnToken> token) override;
    // To stateOne, then stateTwo; a battle puts stateTwo, the fighting state, in charge until it ends.
    void OnModeChanged(int32_t mode) override;
    void OnPausedChanged(bool value) override;
    // Only while the unit holds a turn.
    void OnBattleEnded() override;
    void SetDormant(bool dormant) override;
    bool IsHostileTo(brenic::Ref<Unit> leader) override;
    bool FightsOn(brenic::Ref<Unit> leader) override;

    // 0, 1 and 2 pick stateZero, stateOne and stateTwo; other numbers change nothing.
    void SetStateByNumber(int32_t number);
    // The current state exits and the next enters, unless it is the current one.
    void ChangeState(brenic::Ref<CreatureBehaviour> next);
    // Hands the data to stateOne, then stateTwo.
    void SetStateData(brenic::Ref<System::Object> data);
    // Ends the held turn through its token and forgets it.
    void EndTurn();
    bool CanSee(PlimoEngine::Vector3 point);
    bool ShouldEngage();
    brenic::Ref<TurnToken> get_Turn();
    void set_Turn(brenic::Ref<TurnToken> value);
    brenic::Ref<CreatureBehaviour> get_CurrentState();

    brenic::Ref<Creature> character;
    float sightRange;
    float sightAngle;
    brenic::Ref<PlimoEngine::Transform> eye;
    brenic::Ref<CreatureBehaviour> stateOne;
    brenic::Ref<CreatureBehaviour> stateTwo;
    brenic::Ref<CreatureBehaviour> stateZero;

private:
    void Start();
    void Update();
    // A body removed without the creature's Destroyed event must not stay among the encounter's members.
    void OnDestroy();
    void OnControllerChanged(brenic::Ref<Combatant> sender);
    void OnCharacterDestroyed(brenic::Ref<Combatant> sender);
    // A fallen creature leaves the encounter at once: its body lies until its remover takes it, and
    // given a turn it would strike from the ground and never end it.
    void OnCharacterDied(brenic::Ref<Combatant> sender);

    brenic::Ref<CreatureBehaviour> currentState;
    // The state the battle took over from, taken up again when exploring resumes.
    brenic::Ref<CreatureBehaviour> peaceState;
    float sightCosine;
    bool paused;
    brenic::Ref<TurnToken> turn;
    bool registered;

    friend struct brenic::Describe<StateUnit>;
};
} // namespace Marrowtide
