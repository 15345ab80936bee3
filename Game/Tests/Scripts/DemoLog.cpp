/*
 * Follows a step sequence from outside by its completion events. Start counts the steps and
 * subscribes to them, OnStepCompleted logs and counts each event, and Update compares the two
 * counts and quits when they meet.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/Tutorial/ScriptSteps.h"
#include "Game/Tutorial/StepSequence.h"
#include "Game/Tutorial/TutorialPlayerUnit.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes each of the demonstration's steps as it completes, with what the chest, the character and a
// spawned partner then hold, and quits once every step is done.
class DemoLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(DemoLog, PE::MonoBehaviour)
public:
    Ref<M::StepSequence> sequence;
    Ref<M::StorageContainer> chest;
    Ref<M::TutorialPlayerUnit> unit;

private:
    static std::string Names(Ref<System::Collections::Generic::List<Ref<M::Item>>> items)
    {
        std::string text;
        for (int32_t i = 0; i < items->get_Count(); ++i)
            text += (i ? ", " : "") + std::string(brenic::Strings::ToUtf8(items->get_Item(i)->get_name()).c_str());
        // Two items give "Key, Lamp", while an empty list gives "nothing", so that it still shows
        // in the log.
        return text.empty() ? "nothing" : text;
    }
    void Start()
    {
        // The count is taken once, so the steps must all be in the sequence by now, and a step
        // completed before this would be missing from completed.
        steps = sequence->steps->get_Count();
        for (int32_t i = 0; i < steps; ++i)
            sequence->steps->get_Item(i)->add_Completed(brenic::NewDelegate<M::ScriptStep::StepHandler>(
                Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<DemoLog>(), "OnStepCompleted", 1)));
    }
    void OnStepCompleted(Ref<M::ScriptStep> step)
    {
        // Counts events rather than distinct steps, so the total is right as long as a step
        // completes once.
        ++completed;
        LogLine("Step completed: " + std::string(brenic::Strings::ToUtf8(step->get_name()).c_str()));
        LogLine("Chest holds " + std::to_string(chest->get_Count()));
        LogLine("Character carries " + Names(unit->character->GetItems()));
        // The cast gives null for other kinds of step, and spawned is tested too before its items
        // are read.
        if (Ref<M::SpawnStep> spawn = brenic::As<M::SpawnStep>(Ref<System::Object>(step)); spawn && spawn->spawned)
            LogLine("Partner carries " + Names(spawn->spawned->GetItems()));
    }
    void Update()
    {
        // Start has to come first, since both counts begin at zero and would pass. An empty
        // sequence therefore ends on the first update.
        if (completed < steps || done)
            return;
        done = true;
        LogLine("Demonstration done");
        PE::Application::Quit();
    }

    int32_t steps;
    int32_t completed;
    bool done;

    friend struct brenic::Describe<DemoLog>;
};

PLIMO_DESCRIBE(DemoLog, kMarrowtideTestsImage, "", "DemoLog")
{
    d.Field("sequence", &DemoLog::sequence, brenic::kFieldPublic)
        .Field("chest", &DemoLog::chest, brenic::kFieldPublic)
        .Field("unit", &DemoLog::unit, brenic::kFieldPublic)
        .Field("steps", &DemoLog::steps)
        .Field("completed", &DemoLog::completed)
        .Field("done", &DemoLog::done);
    // Start looks this method up by the same string and one argument.
    d.Method("OnStepCompleted", &DemoLog::OnStepCompleted);
}
