#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/ActionPage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The run played as a person plays it into its first fight: taps walk the warden over the first tile,
// through the doorway and on towards the raider of the next tile, and nothing starts the battle but the
// raider seeing him. In battle every turn of the warden is ended with the HUD's end-turn button. It writes
// the encounter's modes and turns and which side went down, then quits. Given a turn to choose on, the
// warden's turns from that one tap the raider instead, twice as a person picks a target: while the raider
// stands beyond the warden's reach the two taps walk him closer, and once the walk has ended the next two
// pick the raider; a turn whose points give out on the way is ended with the button. It writes what the
// action panel then shows; the frame pacer ends that run. Given a zone to strike (counted from 1), it then
// taps that zone's button, and strikes again, from the raider's taps on, while he is unhurt and the attempts
// last.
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
        LogLine(std::string("Turn of ") + brenic::Strings::ToUtf8(unit->get_name()).c_str());
        if (unit != Ref<M::Unit>(player))
            return;
        if (chooseOnTurn > 0 && ++wardenTurns >= chooseOnTurn && !reported)
        {
            approaches = 0;
            // Once the camera has come to the warden.
            Invoke(brenic::Strings::FromUtf8("CloseIn"), 1.5f);
        }
        else
            taps->ScheduleTap(endTurn->get_transform()->get_position(), 0.5f);
    }
    void CloseIn()
    {
        // The other units' turns start beside the warden's; his own has ended once his mode waits.
        Ref<M::BattleMode> battle = brenic::As<M::BattleMode>(player->get_CurrentMode());
        if (reported || !PE::Object::op_Implicit(battle) || battle->state == M::BattleMode::kWaiting)
            return;
        // The panel holds a target once a pick has opened it.
        if (PE::Object::op_Implicit(panel->get_Target()))
        {
            ReportPanel();
            return;
        }
        Ref<M::NavMover> mover = player->get_Character()->mover;
        if (battle->state == M::BattleMode::kWalking || mover->IsMoving() || !mover->IsQueueEmpty())
        {
            Invoke(brenic::Strings::FromUtf8("CloseIn"), 0.5f);
            return;
        }
        // Two walks that did not bring him within reach have spent the turn's points.
        if (++approaches > 2)
        {
            LogLine("The raider is out of reach this turn");
            taps->ScheduleTap(endTurn->get_transform()->get_position(), 0.05f);
            return;
        }
        raiderTaps = 0;
        TapRaider();
    }
    void TapRaider()
    {
        const PE::Vector3 from = player->get_Character()->get_transform()->get_position();
        const PE::Vector3 to = raider->get_transform()->get_position();
        char line[64];
        std::snprintf(line, sizeof line, "Tap the raider %.1f away", std::sqrt((to.x - from.x) * (to.x - from.x) +
                                                                              (to.z - from.z) * (to.z - from.z)));
        LogLine(line);
        taps->ScheduleTap(HudPointOver(to), 0.05f);
        Invoke(brenic::Strings::FromUtf8(++raiderTaps < 2 ? "TapRaider" : "CloseIn"), 0.6f);
    }
    void ReportPanel()
    {
        reported = true;
        std::string line = "Action panel shown " + std::to_string(panel->IsShown() ? 1 : 0) + " in frame " +
                           std::to_string(PE::Time::get_frameCount());
        if (Ref<M::ActionPage> page = panel->currentPage)
            for (int32_t i = 0; i < page->GetButtonCount(); ++i)
                if (Ref<M::UiLabelButtonVisual> visual = brenic::As<M::UiLabelButtonVisual>(page->buttons->get_Item(i)->visual))
                    line += std::string(" | ") + brenic::Strings::ToUtf8(visual->primaryLabel->get_Text()).c_str() + " " +
                            brenic::Strings::ToUtf8(visual->secondaryLabel->get_Text()).c_str();
        LogLine(line);
        // The panel stands where the raider's aim point is seen, whichever way the camera looks at him.
        const PE::Vector3 aim = PE::Camera::get_main()->WorldToScreenPoint(raider->GetAimPoint());
        LogLine("Panel at pixel " + std::to_string(PE::Mathf::RoundToInt(aim.x)) + " " +
                std::to_string(PE::Mathf::RoundToInt(PE::Screen::get_height() - aim.y)));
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
        reported = false;
        approaches = 0;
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
    int32_t approaches;
    float since;
    bool reported;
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
        .Field("approaches", &RunBattleScript::approaches)
        .Field("since", &RunBattleScript::since)
        .Field("reported", &RunBattleScript::reported)
        .Field("fighting", &RunBattleScript::fighting)
        .Field("finished", &RunBattleScript::finished);
    d.Method("Awake", &RunBattleScript::Awake);
    d.Method("Update", &RunBattleScript::Update);
    d.Method("Finish", &RunBattleScript::Finish);
    d.Method("TapRaider", &RunBattleScript::TapRaider);
    d.Method("CloseIn", &RunBattleScript::CloseIn);
    d.Method("ReportPanel", &RunBattleScript::ReportPanel);
    d.Method("StrikeZone", &RunBattleScript::StrikeZone);
    d.Method("StrikeAgain", &RunBattleScript::StrikeAgain);
    d.Method("OnModeChanged", &RunBattleScript::OnModeChanged);
    d.Method("OnTurnStarted", &RunBattleScript::OnTurnStarted);
}
