#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/ActionPage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The run played as a person plays it into its first fight: taps walk the warden over the first tile,
// through the doorway and on towards the raider of the next tile, and nothing starts the battle but the
// raider seeing him. In battle every turn of the warden is ended with the HUD's end-turn button. It writes
// the encounter's modes and turns and which side went down, then quits. Given a turn to choose on, the
// warden's turn of that number taps the raider instead, twice as a person picks a target, and writes what
// the action panel then shows; the frame pacer ends that run. Given a zone to strike (counted from 1), it
// then taps that zone's button, and strikes again, from the raider's taps on, while he is unhurt and the
// attempts last.
class RunBattleScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunBattleScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    Ref<M::EncounterManager> manager;
    Ref<M::UiButton> endTurn;
    Ref<M::NpcCharacter> raider;
    Ref<M::UnitActionPanel> panel;
    int32_t chooseOnTurn;
    int32_t zoneToStrike;
    int32_t strikes;

private:
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<RunBattleScript>(), method, 2));
    }
    PE::Vector3 HudPointOver(PE::Vector3 world)
    {
        const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(world);
        const PE::Vector3 centre = hudCamera->get_transform()->get_position();
        const float unitsPerPixel =
            hudCamera->get_orthographicSize() * 2.0f / static_cast<float>(PE::Screen::get_height());
        return PE::Vector3::New(centre.x + (pixel.x - PE::Screen::get_width() * 0.5f) * unitsPerPixel,
                                centre.y + (pixel.y - PE::Screen::get_height() * 0.5f) * unitsPerPixel, 0.0f);
    }
    void Awake()
    {
        manager->add_ModeChanged(Handler<M::EncounterManager::ModeHandler>("OnModeChanged"));
        manager->add_TurnStarted(Handler<M::EncounterManager::UnitHandler>("OnTurnStarted"));
    }
    void OnModeChanged(Ref<M::EncounterManager>, int32_t mode)
    {
        LogLine("Mode " + std::to_string(mode));
        if (mode == 2)
            fighting = true;
    }
    void OnTurnStarted(Ref<M::EncounterManager>, Ref<M::Unit> unit)
    {
        const bool warden = unit == Ref<M::Unit>(player);
        LogLine(std::string("Turn of ") + brenic::Strings::ToUtf8(unit->get_name()).c_str());
        if (warden && ++wardenTurns == chooseOnTurn)
            // Once the camera has come to the warden.
            Invoke(brenic::Strings::FromUtf8("TapRaider"), 1.5f);
        else if (warden)
            taps->ScheduleTap(endTurn->get_transform()->get_position(), 0.5f);
    }
    void TapRaider()
    {
        LogLine("Tap the raider");
        taps->ScheduleTap(HudPointOver(raider->get_transform()->get_position()), 0.05f);
        Invoke(brenic::Strings::FromUtf8(++raiderTaps < 2 ? "TapRaider" : "ReportPanel"), 0.6f);
    }
    void ReportPanel()
    {
        std::string line = "Action panel shown " + std::to_string(panel->IsShown() ? 1 : 0) + " in frame " +
                           std::to_string(PE::Time::get_frameCount());
        if (Ref<M::ActionPage> page = panel->currentPage)
            for (int32_t i = 0; i < page->GetButtonCount(); ++i)
                if (Ref<M::UiLabelButtonVisual> visual = brenic::As<M::UiLabelButtonVisual>(page->buttons->get_Item(i)->visual))
                    line += std::string(" | ") + brenic::Strings::ToUtf8(visual->primaryLabel->get_Text()).c_str() + " " +
                            brenic::Strings::ToUtf8(visual->secondaryLabel->get_Text()).c_str();
        LogLine(line);
        if (zoneToStrike > 0 && strikes > 0)
            Invoke(brenic::Strings::FromUtf8("StrikeZone"), 0.3f);
    }
    void StrikeZone()
    {
        Ref<M::ActionPage> page = panel->currentPage;
        if (!page || zoneToStrike > page->GetButtonCount())
            return;
        --strikes;
        LogLine(std::string("Strike zone ") + std::to_string(zoneToStrike));
        taps->ScheduleTap(page->buttons->get_Item(zoneToStrike - 1)->GetPosition(), 0.05f);
        Invoke(brenic::Strings::FromUtf8("StrikeAgain"), 3.0f);
    }
    void StrikeAgain()
    {
        if (raider->GetHealthFraction() < 1.0f || strikes <= 0 || !raider->IsAlive())
            return;
        raiderTaps = 0;
        TapRaider();
    }
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!PE::Object::op_Implicit(warden) || finished)
            return;
        if (fighting)
        {
            const bool wardenDown = !warden->IsAlive(), raiderDown = !raider->IsAlive();
            if (wardenDown || raiderDown)
            {
                LogLine(wardenDown ? "The warden is down" : "The raider is down");
                finished = true;
                Invoke(brenic::Strings::FromUtf8("Finish"), 1.0f);
            }
            return;
        }
        const PE::Vector3 at = warden->get_transform()->get_position();
        const PE::Vector3 points[] = {PE::Vector3::New(41.5f, 0, 31.5f), PE::Vector3::New(63.5f, 0, 29.5f),
                                      PE::Vector3::New(67.5f, 0, 29.5f)};
        const bool arrived = step > 0 && (at.x - points[step - 1].x) * (at.x - points[step - 1].x) +
                                                 (at.z - points[step - 1].z) * (at.z - points[step - 1].z) <
                                             0.09f;
        if (step < 3 && (step == 0 || arrived || PE::Time::get_time() - since > 40.0f))
        {
            char line[48];
            std::snprintf(line, sizeof line, "Walk to %.1f %.1f", points[step].x, points[step].z);
            LogLine(line);
            taps->ScheduleTap(HudPointOver(points[step]), 0.05f);
            since = PE::Time::get_time();
            ++step;
        }
    }
    void Finish()
    {
        PE::Application::Quit();
    }

    int32_t step;
    int32_t wardenTurns;
    int32_t raiderTaps;
    float since;
    bool fighting;
    bool finished;

    friend struct brenic::Describe<RunBattleScript>;
};

PLIMO_DESCRIBE(RunBattleScript, kMarrowtideTestsImage, "", "RunBattleScript")
{
    d.Field("player", &RunBattleScript::player, brenic::kFieldPublic)
        .Field("taps", &RunBattleScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &RunBattleScript::hudCamera, brenic::kFieldPublic)
        .Field("manager", &RunBattleScript::manager, brenic::kFieldPublic)
        .Field("endTurn", &RunBattleScript::endTurn, brenic::kFieldPublic)
        .Field("raider", &RunBattleScript::raider, brenic::kFieldPublic)
        .Field("panel", &RunBattleScript::panel, brenic::kFieldPublic)
        .Field("chooseOnTurn", &RunBattleScript::chooseOnTurn, brenic::kFieldPublic)
        .Field("zoneToStrike", &RunBattleScript::zoneToStrike, brenic::kFieldPublic)
        .Field("strikes", &RunBattleScript::strikes, brenic::kFieldPublic)

        .Field("step", &RunBattleScript::step)
        .Field("wardenTurns", &RunBattleScript::wardenTurns)
        .Field("raiderTaps", &RunBattleScript::raiderTaps)
        .Field("since", &RunBattleScript::since)
        .Field("fighting", &RunBattleScript::fighting)
        .Field("finished", &RunBattleScript::finished);
    d.Method("Awake", &RunBattleScript::Awake);
    d.Method("Update", &RunBattleScript::Update);
    d.Method("Finish", &RunBattleScript::Finish);
    d.Method("TapRaider", &RunBattleScript::TapRaider);
    d.Method("ReportPanel", &RunBattleScript::ReportPanel);
    d.Method("StrikeZone", &RunBattleScript::StrikeZone);
    d.Method("StrikeAgain", &RunBattleScript::StrikeAgain);
    d.Method("OnModeChanged", &RunBattleScript::OnModeChanged);
    d.Method("OnTurnStarted", &RunBattleScript::OnTurnStarted);
}
