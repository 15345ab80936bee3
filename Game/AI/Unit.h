#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// A participant of the scene's encounter: the player's leader or an AI-driven member. The encounter
// manager drives it only through these virtual operations; the base answers each with nothing.

namespace Marrowtide
{
class EncounterManager;
class TurnToken;

class Unit : public GameBehaviour
{
    PLIMO_CLASS(Unit, GameBehaviour)
public:
    // Where the manager measures the unit from: its own position in the base.
    virtual PlimoEngine::Vector3 GetPosition() { return get_Position(); }
    virtual void TakeTurn(brenic::Ref<TurnToken>) {}
    virtual void OnModeChanged(int32_t) {}
    virtual void OnPausedChanged(bool) {}
    virtual void OnBattleEnded() {}
    virtual void OnUnitSignal() {}
    virtual void SetDormant(bool dormant) { isDormant = dormant; }
    virtual bool IsHostileTo(brenic::Ref<Unit>) { return false; }
    // Whether the unit keeps a battle with the leader going: hostile, standing and near enough to fight
    // him. A hostile far off in the maze, or a fallen one, holds no battle open; the base asks hostility.
    virtual bool FightsOn(brenic::Ref<Unit> leader) { return IsHostileTo(leader); }

    // The scene's manager, fetched again once the cached one was destroyed; null when there is none.
    brenic::Ref<EncounterManager> get_Manager();
    bool get_IsDormant() { return isDormant; }
    void set_IsDormant(bool value) { isDormant = value; }

protected:
    // Joins and leaves the manager's members at most once each, whatever calls it again.
    void Join(bool& registered);
    void Leave(bool& registered);
    // AI units think on one unpaused, awake frame in ten; the counter stands still otherwise.
    bool IsThinkingFrame(bool paused);

    brenic::Ref<EncounterManager> manager;
    bool isDormant;

    friend struct brenic::Describe<Unit>;
};
} // namespace Marrowtide
