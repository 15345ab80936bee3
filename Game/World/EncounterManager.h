#pragma once

#include "Game/AI/Unit.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/World/TurnToken.h"
#include "Game/World/UnitDistanceComparer.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The scene's encounter: the mode (0 none, 1 exploration, 2 battle), the leader and the member units,
// dormancy by distance from the leader, the battle's turn order and the turn counter.

namespace Marrowtide
{
class EncounterManager : public GameBehaviour
{
    PLIMO_CLASS(EncounterManager, GameBehaviour)
public:
    using UnitList = System::Collections::Generic::List<brenic::Ref<Unit>>;
    using ModeHandler = System::Action<brenic::Ref<EncounterManager>, int32_t>;
    using UnitHandler = System::Action<brenic::Ref<EncounterManager>, brenic::Ref<Unit>>;

    void Ctor();
    static void Cctor() {}
    // The scene's manager, found again once the cached one was destroyed; null when there is none.
    static brenic::Ref<EncounterManager> get_Instance();

    void add_ModeChanged(brenic::Ref<ModeHandler> handler);
    void remove_ModeChanged(brenic::Ref<ModeHandler> handler);
    void add_TurnStarted(brenic::Ref<UnitHandler> handler);
    void remove_TurnStarted(brenic::Ref<UnitHandler> handler);
    void add_TurnCountAdvanced(brenic::Ref<ModeHandler> handler);
    void remove_TurnCountAdvanced(brenic::Ref<ModeHandler> handler);

    // Appends without a duplicate test: units register once themselves.
    void AddMember(brenic::Ref<Unit> unit);
    void RemoveMember(brenic::Ref<Unit> unit);
    void SetLeader(brenic::Ref<Unit> unit);
    void SetMode(int32_t value);
    void SetPaused(bool value);
    void StartBattle(brenic::Ref<System::Object> initiator_);
    void EndBattle();
    void AdvanceTurnCount();

    int32_t get_Mode() { return mode; }
    brenic::Ref<Unit> get_Leader() { return leader; }
    brenic::Ref<UnitList> get_Members() { return members; }
    brenic::Ref<UnitList> get_TurnQueue() { return turnQueue; }
    brenic::Ref<TurnToken> get_TurnToken() { return turnToken; }
    void set_TurnToken(brenic::Ref<TurnToken> value) { turnToken = value; }
    brenic::Ref<System::Object> get_Initiator() { return initiator; }
    void set_Initiator(brenic::Ref<System::Object> value) { initiator = value; }
    bool get_Paused() { return paused; }
    // A plain store: SetPaused tells the members.
    void set_Paused(bool value) { paused = value; }
    int32_t get_TurnCount() { return turnCount; }
    void set_TurnCount(int32_t value) { turnCount = value; }

private:
    void Awake();
    // A destroyed one leaves the cache, so that nothing it holds outlives the scene.
    void OnDestroy();
    // Members destroyed without leaving (a despawned creature, a scene object gone) leave the list.
    void DropGone();
    void LateUpdate();
    void UpdateDormancy();
    void BeginFirstTurn();
    void OnTurnEnded(brenic::Ref<TurnToken> token);
    void BeginTurn(brenic::Ref<Unit> unit);
    bool AnyMemberHostile();

    brenic::Ref<ModeHandler> ModeChanged;
    brenic::Ref<UnitHandler> TurnStarted;
    brenic::Ref<ModeHandler> TurnCountAdvanced;
    int32_t mode;

public:
    float sleepRadius;
    float wakeRadius;

private:
    brenic::Ref<Unit> leader;
    brenic::Ref<UnitList> members;
    brenic::Ref<UnitList> turnQueue;
    brenic::Ref<TurnToken> turnToken;
    brenic::Ref<System::Object> initiator;
    bool paused;
    int32_t turnCount;

public:
    float firstTurnDelay;
    float exploreTurnPeriod;

private:
    float exploreTimer;
    brenic::Ref<UnitDistanceComparer> battleOrder;
    static brenic::Ref<EncounterManager> instance;

    friend struct brenic::Describe<EncounterManager>;
};
} // namespace Marrowtide
