/*
 * Divides the run between a two-frame setup in Update and handlers subscribed in Awake, which must
 * be in place before the battle starts. From the second frame on, the manager's events carry the
 * run: turn events log each unit, time the leader's turns and trigger the removal, and a change to
 * mode 1 schedules the exit. Update and the turn handler share battleStart, the moment from which
 * the leader's wait is measured.
 */
#include "Game/AI/NpcUnit.h"
#include "Game/AI/StateUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::EncounterManager;
using Marrowtide::Unit;

// Stands in for the scene's spawners and the player's first attack: on its first frame it makes the
// leader, hands the characters their units (the farthest first) and picks their behaviours; on the next it
// starts a battle against the hostile unit. It writes the encounter's events, removes the hostile member
// at the last turn of the second round, and quits once the encounter is back in exploration.
class EncounterScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(EncounterScript, PlimoEngine::MonoBehaviour)
public:
    Ref<EncounterManager> manager;
    Ref<Unit> leader;
    Ref<Marrowtide::NpcUnit> hostile;
    Ref<Marrowtide::NpcUnit> peaceful;
    Ref<Marrowtide::StateUnit> far;

private:
    // The argument count is fixed at 2 because each handler here takes the manager and one further
    // value. A handler of another shape would need the count passed in.
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<EncounterScript>(), method, 2));
    }
    void Awake()
    {
        manager->add_ModeChanged(Handler<EncounterManager::ModeHandler>("OnModeChanged"));
        manager->add_TurnStarted(Handler<EncounterManager::UnitHandler>("OnTurnStarted"));
        manager->add_TurnCountAdvanced(Handler<EncounterManager::ModeHandler>("OnTurnCountAdvanced"));
    }
    void Update()
    {
        ++frames;
        if (frames == 1)
        {
            manager->SetLeader(leader);
            // Each character gets its controller before any behaviour or state is picked, so a
            // unit does not start acting while its character is still without it.
            far->character->SetController(far);
            peaceful->character->SetController(peaceful);
            hostile->character->SetController(hostile);
            peaceful->SwitchBehaviour(1);
            hostile->SwitchBehaviour(1);
            far->SetStateByNumber(0);
        }
        else if (frames == 2)
        {
            // The time is taken and the line written before StartBattle, so that events raised
            // inside that call are logged after "BattleStarted" and measured from a start that is
            // already set.
            battleStart = PlimoEngine::Time::get_time();
            LogLine("BattleStarted");
            manager->StartBattle(Ref<System::Object>(hostile));
        }
    }
    void OnModeChanged(Ref<EncounterManager>, int32_t mode)
    {
        LogLine("ModeChanged " + std::to_string(mode));
        // The delay keeps the script running for another 0.3 s, so events that follow the mode
        // change still reach the log.
        if (mode == 1)
            Invoke(brenic::Strings::FromUtf8("Finish"), 0.3f);
    }
    void OnTurnStarted(Ref<EncounterManager>, Ref<Unit> unit)
    {
        std::string line = std::string("TurnStarted ") + brenic::Strings::ToUtf8(unit->get_name()).c_str();
        // Only the leader's turns carry a time. With a battle started at 1.50 s and his turn at
        // 2.75 s, the line ends in " after 1.25 s".
        if (unit == leader)
        {
            char after[48];
            std::snprintf(after, sizeof after, " after %.2f s",
                          static_cast<double>(PlimoEngine::Time::get_time() - battleStart));
            line += after;
        }
        LogLine(line);
        // The count is still 0 during the first round, so 1 means the second. The far unit acts
        // last, so the others have had their turns by then. The log line comes before
        // RaiseDestroyed, which puts whatever events the removal raises after it.
        if (unit == Ref<Unit>(far) && manager->get_TurnCount() == 1)
        {
            LogLine("Removing the hostile member");
            hostile->character->RaiseDestroyed();
        }
    }
    void OnTurnCountAdvanced(Ref<EncounterManager>, int32_t count)
    {
        LogLine("TurnCountAdvanced " + std::to_string(count));
    }
    void Finish() { PlimoEngine::Application::Quit(); }

    // Counts Updates and must start at zero: values 1 and 2 each trigger one setup step, and later
    // values do nothing.
    int32_t frames;
    float battleStart;

    friend struct brenic::Describe<EncounterScript>;
};

PLIMO_DESCRIBE(EncounterScript, kMarrowtideTestsImage, "", "EncounterScript")
{
    d.Field("manager", &EncounterScript::manager, brenic::kFieldPublic)
        .Field("leader", &EncounterScript::leader, brenic::kFieldPublic)
        .Field("hostile", &EncounterScript::hostile, brenic::kFieldPublic)
        .Field("peaceful", &EncounterScript::peaceful, brenic::kFieldPublic)
        .Field("far", &EncounterScript::far, brenic::kFieldPublic)
        .Field("frames", &EncounterScript::frames)
        .Field("battleStart", &EncounterScript::battleStart);
    // The event handlers are found by these names through Handler, and Finish through Invoke, so
    // the strings must match those used in the calls.
    d.Method("OnModeChanged", &EncounterScript::OnModeChanged);
    d.Method("OnTurnStarted", &EncounterScript::OnTurnStarted);
    d.Method("OnTurnCountAdvanced", &EncounterScript::OnTurnCountAdvanced);
    d.Method("Finish", &EncounterScript::Finish);
}
