/*
 * Drives a battle from a frame counter and logs how it goes. Update spends the first three frames
 * on setup, one stage per frame, and polls both enemies on every frame for an action that has
 * stopped pending. The encounter's events run beside it: OnTurnStarted stores the times that
 * WatchAction measures from, and OnTurnCountAdvanced counts the rounds that decide when a turn
 * leads to Finish.
 */
#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::CombatBehaviour;
using Marrowtide::EncounterManager;
using Marrowtide::NpcUnit;
using Marrowtide::Unit;

// Stands in for the scene's spawners and the player's first attack: it binds the hero to the saved
// progress, gives the two enemies' characters their units with their combat behaviours, then starts a
// battle against the first. It writes the encounter's events and, for each enemy, when its first action
// came after its turn started; it quits once the second round has begun.
class BattleRoundScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(BattleRoundScript, PlimoEngine::MonoBehaviour)
public:
    Ref<EncounterManager> manager;
    Ref<Unit> leader;
    Ref<Marrowtide::SaveData> save;
    Ref<Marrowtide::PlayerCharacter> hero;
    Ref<CombatBehaviour> first;
    Ref<CombatBehaviour> second;

private:
    // The argument count is fixed at 2, which fits both encounter handlers; one with another count
    // could not be bound through this.
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<BattleRoundScript>(), method, 2));
    }
    // The battle starts on the third Update, so subscribing here catches its first turn as well.
    void Awake()
    {
        manager->add_TurnStarted(Handler<EncounterManager::UnitHandler>("OnTurnStarted"));
        manager->add_TurnCountAdvanced(Handler<EncounterManager::ModeHandler>("OnTurnCountAdvanced"));
    }
    // Expects the agent's object to carry an NpcCharacter already: the second frame calls the
    // unit's character without a check.
    static Ref<NpcUnit> GiveUnit(Ref<CombatBehaviour> agent)
    {
        Ref<NpcUnit> unit = agent->get_gameObject()->AddComponent<NpcUnit>();
        unit->character = agent->get_gameObject()->GetComponent<Marrowtide::NpcCharacter>();
        unit->primaryBehaviour = agent;
        return unit;
    }
    void Update()
    {
        // Setup relies on this count starting at zero; each stage matches one exact value and so
        // runs once.
        ++frames;
        if (frames == 1)
        {
            save->SetCharacter(hero);
            manager->SetLeader(leader);
            firstUnit = GiveUnit(first);
            secondUnit = GiveUnit(second);
        }
        else if (frames == 2)
        {
            // The units have started and follow their characters' controllers.
            for (Ref<NpcUnit> unit : {firstUnit, secondUnit})
            {
                unit->character->SetController(unit);
                unit->SwitchBehaviour(1);
            }
        }
        else if (frames == 3)
        {
            // Written ahead of the call, so that any event raised inside StartBattle is logged
            // after it.
            LogLine("BattleStarted");
            manager->StartBattle(Ref<System::Object>(firstUnit));
        }
        // The waiting flag goes by reference because it carries over to the next frame; the start
        // time is only read.
        WatchAction(first, firstWaiting, firstTurnAt);
        WatchAction(second, secondWaiting, secondTurnAt);
    }
    // The frame on which the pending first action has run.
    void WatchAction(Ref<CombatBehaviour> agent, bool& waiting, float startedAt)
    {
        // Looks for the change from pending to not pending. With a turn started at 2.00 and the
        // action gone from the queue at 3.25, the line ends in "after 1.25 s". An action has to be
        // seen pending in at least one Update to be reported.
        const bool pending = agent->IsInvoking(brenic::Strings::FromUtf8("TakeAction"));
        if (waiting && !pending)
        {
            char line[96];
            std::snprintf(line, sizeof line, "Acting %s after %.2f s",
                          brenic::Strings::ToUtf8(agent->get_gameObject()->get_name()).c_str(),
                          static_cast<double>(PlimoEngine::Time::get_time() - startedAt));
            LogLine(line);
        }
        waiting = pending;
    }
    void OnTurnStarted(Ref<EncounterManager>, Ref<Unit> unit)
    {
        LogLine(std::string("TurnStarted ") + brenic::Strings::ToUtf8(unit->get_name()).c_str());
        const float now = PlimoEngine::Time::get_time();
        // An enemy's turn only stamps its start time. Any other unit's turn does nothing while
        // rounds is 0; once the count has advanced, it schedules Finish 0.3 s later, and Update
        // keeps watching the enemies until then.
        if (unit == Ref<Unit>(firstUnit))
            firstTurnAt = now;
        else if (unit == Ref<Unit>(secondUnit))
            secondTurnAt = now;
        else if (rounds > 0)
            Invoke(brenic::Strings::FromUtf8("Finish"), 0.3f);
    }
    void OnTurnCountAdvanced(Ref<EncounterManager>, int32_t count)
    {
        // Counts the events received; the number the manager passes is logged but decides nothing.
        ++rounds;
        LogLine("TurnCountAdvanced " + std::to_string(count));
    }
    void Finish() { PlimoEngine::Application::Quit(); }

    // Created on the first frame and used by the next two, then compared with the unit of each
    // started turn.
    Ref<NpcUnit> firstUnit;
    Ref<NpcUnit> secondUnit;
    int32_t frames;
    int32_t rounds;
    // Overwritten whenever that enemy's turn starts, so a delay is measured from its latest turn.
    float firstTurnAt;
    float secondTurnAt;
    // Whether TakeAction was pending at the previous Update.
    bool firstWaiting;
    bool secondWaiting;

    // The description takes the addresses of private fields and methods.
    friend struct brenic::Describe<BattleRoundScript>;
};

PLIMO_DESCRIBE(BattleRoundScript, kMarrowtideTestsImage, "", "BattleRoundScript")
{
    d.Field("manager", &BattleRoundScript::manager, brenic::kFieldPublic)
        .Field("leader", &BattleRoundScript::leader, brenic::kFieldPublic)
        .Field("save", &BattleRoundScript::save, brenic::kFieldPublic)
        .Field("hero", &BattleRoundScript::hero, brenic::kFieldPublic)
        .Field("first", &BattleRoundScript::first, brenic::kFieldPublic)
        .Field("second", &BattleRoundScript::second, brenic::kFieldPublic)
        .Field("firstUnit", &BattleRoundScript::firstUnit)
        .Field("secondUnit", &BattleRoundScript::secondUnit)
        .Field("frames", &BattleRoundScript::frames)
        .Field("rounds", &BattleRoundScript::rounds)
        .Field("firstTurnAt", &BattleRoundScript::firstTurnAt)
        .Field("secondTurnAt", &BattleRoundScript::secondTurnAt)
        .Field("firstWaiting", &BattleRoundScript::firstWaiting)
        .Field("secondWaiting", &BattleRoundScript::secondWaiting);
    // These are the methods reached through strings: the first two by Handler, Finish by Invoke.
    // Renaming one means changing its string as well.
    d.Method("OnTurnStarted", &BattleRoundScript::OnTurnStarted);
    d.Method("OnTurnCountAdvanced", &BattleRoundScript::OnTurnCountAdvanced);
    d.Method("Finish", &BattleRoundScript::Finish);
}
