/*
 * Reports a guard's hailing and the answers of two hint givers as log lines. Awake stores the
 * preference and Start subscribes to the dialogue screen and sets both NPCs going. From then on
 * two paths run side by side: the screen's event leads to OnDialogueOpened, while Update counts
 * frames until the asking is due. The object references are used without null checks, so the scene
 * has to fill them in.
 */
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/HintGiver.h"
#include "Game/World/HintProvider.h"
#include "Game/World/ItemCache.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Turns the guard's hailing on for the slot, stands in for the spawner that hands the guard and the quest
// giver to their behaviours, writes each opening of the dialogue screen and, once the guard had time to
// hail, asks both hint givers and writes what the speech panel says after each.
class VisitLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(VisitLog, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::ChoiceScreen> choice;
    Ref<M::SpeechPanel> speech;
    Ref<M::NpcUnit> guard;
    Ref<M::NpcUnit> reeve;
    Ref<M::HintGiver> firstGiver;
    Ref<M::HintGiver> secondGiver;
    // The frame on which the hint givers are asked.
    int32_t askAtFrame;

private:
    // Awake runs ahead of Start, so the setting is stored before Start switches the guard's
    // behaviour.
    void Awake() { PE::PlayerPrefs::SetInt(M::SaveData::FormatKey("Save{0}.GuardHails"), 1); }
    void Start()
    {
        // The handler is looked up by name and argument count: the string must match the d.Method
        // entry below, and the 1 its single parameter.
        choice->add_Opened(brenic::NewDelegate<M::UiScreen::ScreenHandler>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<VisitLog>(), "OnDialogueOpened", 1)));
        for (Ref<M::NpcUnit> unit : {guard, reeve})
        {
            unit->character->SetController(unit);
            unit->SwitchBehaviour(1);
        }
    }
    void OnDialogueOpened(Ref<M::UiScreen>)
    {
        Ref<M::NpcCharacter> partner = player->partner;
        LogLine("Dialogue opened with " + std::string(brenic::Strings::ToUtf8(partner->get_name()).c_str()));
    }
    void Ask(Ref<M::HintGiver> giver)
    {
        giver->Talk(player->get_Character());
        Ref<M::ItemCache> target = giver->provider->target;
        // Both givers speak through the same panel, so its text is read straight after Talk,
        // before the next Ask can replace it. A giver without a target is written as pointing at
        // "nothing".
        LogLine(std::string(brenic::Strings::ToUtf8(giver->get_name()).c_str()) + " points at " +
                (target ? brenic::Strings::ToUtf8(target->get_name()).c_str() : "nothing") + ": " +
                brenic::Strings::ToUtf8(speech->text).c_str());
    }
    void Update()
    {
        // The counter is raised before the comparison and matches once: counted from zero, an
        // askAtFrame of 3 asks in the third Update, and later frames return here.
        if (++frames != askAtFrame)
            return;
        Ask(firstGiver);
        Ask(secondGiver);
        PE::PlayerPrefs::Save();
    }

    int32_t frames;

    friend struct brenic::Describe<VisitLog>;
};

PLIMO_DESCRIBE(VisitLog, kMarrowtideTestsImage, "", "VisitLog")
{
    d.Field("player", &VisitLog::player, brenic::kFieldPublic)
        .Field("choice", &VisitLog::choice, brenic::kFieldPublic)
        .Field("speech", &VisitLog::speech, brenic::kFieldPublic)
        .Field("guard", &VisitLog::guard, brenic::kFieldPublic)
        .Field("reeve", &VisitLog::reeve, brenic::kFieldPublic)
        .Field("firstGiver", &VisitLog::firstGiver, brenic::kFieldPublic)
        .Field("secondGiver", &VisitLog::secondGiver, brenic::kFieldPublic)
        .Field("askAtFrame", &VisitLog::askAtFrame, brenic::kFieldPublic)
        .Field("frames", &VisitLog::frames);
    d.Method("OnDialogueOpened", &VisitLog::OnDialogueOpened);
}
