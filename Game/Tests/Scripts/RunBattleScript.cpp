#include "Classes/PlayerCapture.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Interface/ActionPage.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/PercentPopup.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PathPreview.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/CoverZone.h"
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

#include <algorithm>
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
// pick the raider; a turn whose points give out on the way is ended with the button. Given a distance to
// refuse at, the chosen turn first taps the ground that far past the raider, where the warden cannot go. It
// writes what the action panel then shows; the frame pacer ends that run. Given a zone to strike (counted from 1), it then
// taps that zone's button, and strikes again, from the raider's taps on, while he is unhurt and the attempts
// last. Asked to preview cover, the warden's chosen turn instead plans a step into the shelter of the cover
// piece nearest him, walking a few steps towards it first while it lies beyond his sight, and writes what
// the cover popup then shows and where; some frames on it then taps that cover piece twice, which the
// warden cannot act on, and writes what his speech line says and where some frames into the line's life, and
// quits, or, asked to go on, leaves the run to a later script to end. It saves the frame of each report it
// writes (the action panel's, the cover popup's, the speech line's). Given a time scale to hurry by, each
// frame runs that many paced steps of game time while the case looks at nothing: the walk to the battle and
// the other units' turns (and, previewing cover, the warden's steps towards it) until its first report. A
// drawn frame costs the same whatever it shows, so a case that looks at the battle alone draws fewer.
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
    bool previewCover;
    int32_t speakAfterFrames;
    bool goOnAfterSpeech;
    Ref<M::UiIconRow> points;
    float refuseBeyond;
    float hurry;

private:
    template <typename D>
    Ref<D> Handler(const char* method)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<RunBattleScript>(), method, 2));
    }
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    void Awake()
    {
        timeScale = 1.0f;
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
        if (previewCover)
        {
            PreviewCover(battle);
            return;
        }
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
        if (refuseBeyond > 0 && !refused)
        {
            TapBeyondTheRaider();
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
    // The ground some way past the raider, beyond where the warden has seen: no way there is shown.
    void TapBeyondTheRaider()
    {
        refused = true;
        const PE::Vector3 from = player->get_Character()->get_transform()->get_position();
        const PE::Vector3 by = raider->get_transform()->get_position();
        const float away = std::sqrt((by.x - from.x) * (by.x - from.x) + (by.z - from.z) * (by.z - from.z));
        const float past = (away + refuseBeyond) / std::max(away, 0.01f);
        const PE::Vector3 to =
            PE::Vector3::New(from.x + (by.x - from.x) * past, by.y, from.z + (by.z - from.z) * past);
        char line[64];
        std::snprintf(line, sizeof line, "Tap the ground %.1f past the raider", refuseBeyond);
        LogLine(line);
        taps->ScheduleTap(HudPointOver(to), 0.05f);
        Invoke(brenic::Strings::FromUtf8("CloseIn"), 0.6f);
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
        LogLine("Panel saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        if (zoneToStrike > 0 && strikes > 0)
            Invoke(brenic::Strings::FromUtf8("StrikeZone"), 0.3f);
    }
    // A point of the nearest cover's shelter on the warden's side of it.
    void PreviewCover(Ref<M::BattleMode> battle)
    {
        Ref<M::NavMover> mover = player->get_Character()->mover;
        if (battle->state == M::BattleMode::kWalking || mover->IsMoving() || !mover->IsQueueEmpty())
        {
            Invoke(brenic::Strings::FromUtf8("CloseIn"), 0.5f);
            return;
        }
        const PE::Vector3 from = player->get_Character()->get_transform()->get_position();
        Ref<M::CoverZone> nearest = nullptr;
        float best = 0.0f;
        for (int32_t i = 0; battle->covers && i < battle->covers->GetLength(); ++i)
        {
            Ref<M::CoverZone> cover = (*battle->covers)[i];
            const PE::Vector3 at = cover->get_Position();
            const float d = (at.x - from.x) * (at.x - from.x) + (at.z - from.z) * (at.z - from.z);
            if (!nearest || d < best)
            {
                nearest = cover;
                best = d;
            }
        }
        if (!nearest)
        {
            LogLine("No cover in the battle");
            return;
        }
        const PE::Vector3 at = nearest->get_Position();
        // Beside the crate across the camera's view, where the tap's ray meets the floor before the crate.
        const PE::Vector3 shelter = PE::Vector3::New(at.x + (from.x > at.x ? 1.3f : -1.3f), 0.0f, at.z);
        const float away = std::sqrt((shelter.x - from.x) * (shelter.x - from.x) + (shelter.z - from.z) * (shelter.z - from.z));
        char line[96];
        if (away > 5.0f && steps++ < 4)
        {
            // Two taps on one point short of the shelter: the first plans the walk there, the second, on its
            // preview, walks as far as the turn's points go; then the turn ends, and the next goes on.
            const float t = (away - 3.5f) / away;
            const PE::Vector3 step = PE::Vector3::New(from.x + (shelter.x - from.x) * t, 0.0f, from.z + (shelter.z - from.z) * t);
            std::snprintf(line, sizeof line, "Step towards the cover at %.1f %.1f", at.x, at.z);
            LogLine(line);
            taps->ScheduleTap(HudPointOver(step), 0.05f);
            taps->ScheduleTap(HudPointOver(step), 0.6f);
            Invoke(brenic::Strings::FromUtf8("EndStep"), 1.2f);
            return;
        }
        reported = true;
        coverAt = at;
        std::snprintf(line, sizeof line, "Plan a step into the cover at %.1f %.1f, %.1f away", at.x, at.z, away);
        LogLine(line);
        taps->ScheduleTap(HudPointOver(shelter), 0.05f);
        Invoke(brenic::Strings::FromUtf8("ReportCover"), 0.5f);
    }
    void EndStep()
    {
        Ref<M::BattleMode> battle = brenic::As<M::BattleMode>(player->get_CurrentMode());
        Ref<M::NavMover> mover = player->get_Character()->mover;
        if (PE::Object::op_Implicit(battle) &&
            (battle->state == M::BattleMode::kWalking || mover->IsMoving() || !mover->IsQueueEmpty()))
        {
            Invoke(brenic::Strings::FromUtf8("EndStep"), 0.5f);
            return;
        }
        taps->ScheduleTap(endTurn->get_transform()->get_position(), 0.05f);
    }
    void ReportTarget()
    {
        Ref<M::BattleMode> battle = brenic::As<M::BattleMode>(player->get_CurrentMode());
        Ref<PE::Component> chosen = PE::Object::op_Implicit(battle) ? brenic::As<PE::Component>(battle->target) : nullptr;
        LogLine(std::string("Target ") +
                (PE::Object::op_Implicit(chosen) ? brenic::Strings::ToUtf8(chosen->get_gameObject()->get_name()).c_str() : "none"));
    }
    void ReportCover()
    {
        Ref<M::BattleMode> battle = brenic::As<M::BattleMode>(player->get_CurrentMode());
        Ref<M::PercentPopup> popup = PE::Object::op_Implicit(battle) ? battle->coverPopup : nullptr;
        Ref<M::FloatingLabel> label = PE::Object::op_Implicit(popup) ? popup->label : nullptr;
        if (!PE::Object::op_Implicit(label) || !label->get_Active())
        {
            Ref<M::PathPreview> preview = PE::Object::op_Implicit(battle) ? battle->pathPreview : nullptr;
            char line[160];
            const PE::Vector3 end = PE::Object::op_Implicit(preview) ? preview->get_transform()->get_position() : PE::Vector3::New(0, 0, 0);
            std::snprintf(line, sizeof line, "No cover popup: state %d, preview %s at %.2f %.2f, %d points",
                          PE::Object::op_Implicit(battle) ? battle->state : -1,
                          PE::Object::op_Implicit(preview) && !preview->cleared ? "shown" : "cleared", end.x, end.z,
                          PE::Object::op_Implicit(preview) ? preview->points->get_Count() : -1);
            LogLine(line);
            return;
        }
        // Each point of the action-point bar: the look it shows (left, planned, spent) and where, by the HUD camera.
        if (PE::Object::op_Implicit(points))
            for (int32_t i = 0; i < points->items->get_Count(); ++i)
            {
                Ref<M::UiStateIcon> icon = points->items->get_Item(i);
                const char* look = icon->normalVisual->IsShown()  ? "left"
                                   : icon->markAVisual->IsShown() ? "planned"
                                   : icon->markBVisual->IsShown() ? "spent"
                                                                  : "none";
                const PE::Vector3 at = hudCamera->WorldToScreenPoint(icon->get_transform()->get_position());
                LogLine(std::string("Point ") + std::to_string(i) + " " + look + " at pixel " +
                        std::to_string(PE::Mathf::RoundToInt(at.x)) + " " +
                        std::to_string(PE::Mathf::RoundToInt(PE::Screen::get_height() - at.y)));
            }
        const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(label->get_Position());
        LogLine(std::string("Cover popup ") + brenic::Strings::ToUtf8(label->text->get_Text()).c_str() + " in frame " +
                std::to_string(PE::Time::get_frameCount()) + " at pixel " + std::to_string(PE::Mathf::RoundToInt(pixel.x)) +
                " " + std::to_string(PE::Mathf::RoundToInt(PE::Screen::get_height() - pixel.y)));
        LogLine("Cover saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        coverFrame = PE::Time::get_frameCount();
    }
    void WatchSpeech()
    {
        Ref<M::FloatingText> speech = player->get_Character()->speechLine;
        const int32_t frame = PE::Time::get_frameCount();
        if (!PE::Object::op_Implicit(speech) || heard < 0)
            return;
        if (heard == 0 && speech->get_Active() && !brenic::Strings::IsNullOrEmpty(speech->label->get_Text()))
        {
            heard = frame;
            LogLine(std::string("Speech line shown: ") + brenic::Strings::ToUtf8(speech->label->get_Text()).c_str());
        }
        if (heard > 0 && frame == heard + 25)
        {
            const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(speech->label->get_transform()->get_position());
            LogLine(std::string("Speech line saved: ") + brenic::Strings::ToUtf8(speech->label->get_Text()).c_str() +
                    " in frame " + std::to_string(PlayerCaptureThisFrame()) + " at pixel " +
                    std::to_string(PE::Mathf::RoundToInt(pixel.x)) + " " +
                    std::to_string(PE::Mathf::RoundToInt(PE::Screen::get_height() - pixel.y)));
            heard = -1;
            finished = true;
            if (!goOnAfterSpeech)
                Invoke(brenic::Strings::FromUtf8("Finish"), 0.1f);
        }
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
    void Hurry()
    {
        looked = looked || reported;
        if (!(hurry > 0.0f))
            return;
        Ref<M::BattleMode> battle = brenic::As<M::BattleMode>(player->get_CurrentMode());
        const bool othersTurn = PE::Object::op_Implicit(battle) && battle->state == M::BattleMode::kWaiting;
        const float scale = !looked && (!fighting || othersTurn || previewCover) ? hurry : 1.0f;
        if (scale == timeScale)
            return;
        timeScale = scale;
        PE::Time::set_timeScale(scale);
        LogLine("Time scale " + FloatText(scale) + " in frame " + std::to_string(PE::Time::get_frameCount()));
    }
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!PE::Object::op_Implicit(warden) || finished)
            return;
        Hurry();
        if (fighting && previewCover && speakAfterFrames > 0 && !spoke && coverFrame > 0 &&
            PE::Time::get_frameCount() >= coverFrame + speakAfterFrames)
        {
            spoke = true;
            LogLine("Tap the cover twice");
            taps->ScheduleTap(HudPointOver(coverAt), 0.05f);
            Invoke(brenic::Strings::FromUtf8("ReportTarget"), 0.4f);
            taps->ScheduleTap(HudPointOver(coverAt), 0.6f);
        }
        if (spoke)
            WatchSpeech();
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
    int32_t steps;
    int32_t heard;
    int32_t coverFrame;
    float since;
    float timeScale;
    PE::Vector3 coverAt;
    bool reported;
    bool refused;
    bool spoke;
    bool fighting;
    bool finished;
    bool looked;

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
        .Field("previewCover", &RunBattleScript::previewCover, brenic::kFieldPublic)
        .Field("speakAfterFrames", &RunBattleScript::speakAfterFrames, brenic::kFieldPublic)
        .Field("goOnAfterSpeech", &RunBattleScript::goOnAfterSpeech, brenic::kFieldPublic)
        .Field("points", &RunBattleScript::points, brenic::kFieldPublic)
        .Field("refuseBeyond", &RunBattleScript::refuseBeyond, brenic::kFieldPublic)
        .Field("hurry", &RunBattleScript::hurry, brenic::kFieldPublic)

        .Field("step", &RunBattleScript::step)
        .Field("wardenTurns", &RunBattleScript::wardenTurns)
        .Field("raiderTaps", &RunBattleScript::raiderTaps)
        .Field("approaches", &RunBattleScript::approaches)
        .Field("steps", &RunBattleScript::steps)
        .Field("heard", &RunBattleScript::heard)
        .Field("coverFrame", &RunBattleScript::coverFrame)
        .Field("since", &RunBattleScript::since)
        .Field("timeScale", &RunBattleScript::timeScale)
        .Field("coverAt", &RunBattleScript::coverAt)
        .Field("reported", &RunBattleScript::reported)
        .Field("refused", &RunBattleScript::refused)
        .Field("spoke", &RunBattleScript::spoke)
        .Field("fighting", &RunBattleScript::fighting)
        .Field("finished", &RunBattleScript::finished)
        .Field("looked", &RunBattleScript::looked);
    d.Method("Awake", &RunBattleScript::Awake);
    d.Method("Update", &RunBattleScript::Update);
    d.Method("Finish", &RunBattleScript::Finish);
    d.Method("TapRaider", &RunBattleScript::TapRaider);
    d.Method("TapBeyondTheRaider", &RunBattleScript::TapBeyondTheRaider);
    d.Method("CloseIn", &RunBattleScript::CloseIn);
    d.Method("ReportPanel", &RunBattleScript::ReportPanel);
    d.Method("ReportCover", &RunBattleScript::ReportCover);
    d.Method("EndStep", &RunBattleScript::EndStep);
    d.Method("ReportTarget", &RunBattleScript::ReportTarget);
    d.Method("StrikeZone", &RunBattleScript::StrikeZone);
    d.Method("StrikeAgain", &RunBattleScript::StrikeAgain);
    d.Method("OnModeChanged", &RunBattleScript::OnModeChanged);
    d.Method("OnTurnStarted", &RunBattleScript::OnTurnStarted);
}
