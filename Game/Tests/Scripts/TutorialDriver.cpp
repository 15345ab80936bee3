#include "Classes/PlayerCapture.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/ActionPage.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/LessonPanel.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Player/PlayerUnitWiring.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/PlatformTouch.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/Tutorial/TutorialMode.h"
#include "Game/Tutorial/TutorialSetup.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace
{
enum class Target
{
    Guide,
    Option,
    LessonClose,
    Zone,
    EndTurn,
};

struct Tap
{
    int32_t step;
    Target target;
    int32_t index;
};

// What a new player taps, in order, and in which step; a row waits for its step and its target.
constexpr Tap kTaps[] = {
    {3, Target::Option, 0},      // "Teach me." goes on to the next line
    {3, Target::Option, 0},      // "I will." ends the first talk
    {4, Target::LessonClose, 0}, // the walk lesson
    {4, Target::Guide, 0},       // plans the walk
    {5, Target::Guide, 0},       // walks it
    {7, Target::LessonClose, 0}, // the attack lesson
    {7, Target::Zone, 0},        // strikes
    {8, Target::EndTurn, 0},     // leads to the second talk
    {9, Target::Option, 1},      // "Farewell." ends the second talk
    {11, Target::Option, 1},     // "I am leaving." rather than a fight
};
constexpr int32_t kTapCount = sizeof(kTaps) / sizeof(kTaps[0]);
// Game seconds between taps, so that panels have opened and the camera has settled.
constexpr float kPause = 0.6f;
constexpr float kExitReach = 0.3f;

const char* TargetName(Target target)
{
    switch (target)
    {
    case Target::Guide:
        return "the guide";
    case Target::Option:
        return "option";
    case Target::LessonClose:
        return "the lesson's close button";
    case Target::Zone:
        return "action zone";
    case Target::EndTurn:
        return "the end-turn button";
    }
    return "";
}
} // namespace

// The tutorial scene's player: it logs every step of the tutorial mode and every change of the stored
// tutorial value, and taps what its table names through the platform's touch table, at the target's
// screen point. Its updates come before the touch root's, so each published touch is read in the frame it
// is published; a tap is a touch down in one frame and up in the next. After the first part it quits;
// after the second once the character has walked to the exit, unless it leaves the scene's own end to
// take the player on ("leaveToScene").
class TutorialDriver : public PE::MonoBehaviour
{
    PLIMO_CLASS(TutorialDriver, PE::MonoBehaviour)
public:
    Ref<M::TutorialMode> mode;
    Ref<M::TutorialSetup> setup;
    Ref<PE::Camera> worldCamera;
    Ref<PE::Camera> hudCamera;
    bool leaveToScene;
    int32_t talkFrames;
    int32_t lessonFrames;

private:
    void Start()
    {
        value = startValue = M::SaveData::get_TutorialValue();
        LogLine("Tutorial value at start " + std::to_string(value));
        LogLine(std::string("Gate ") + (setup->gate->FirstFlag() ? "opened" : "closed") + " at start");
        // The second visit starts past the first part's rows.
        while (next < kTapCount && kTaps[next].step < (value == 0 ? 0 : 10))
            ++next;
    }
    void Update()
    {
        if (quitting)
            return;
        Report();
        ReportMoveMark();
        if (SaveTheFirstTalk() || SaveEachLesson())
            return;
        if (held)
        {
            MarrowtideTests::PublishTouchAt(point, kTouchEnded);
            held = false;
            return;
        }
        waited += PE::Time::get_deltaTime();
        if (value == 1 && startValue == 0)
        {
            LogLine(std::string("Gate ") + (setup->gate->FirstFlag() ? "opened" : "closed") +
                    (setup->gate->get_gameObject()->get_activeSelf() ? " and shown" : " and hidden"));
            Quit();
        }
        else if (value == 4)
            FollowTheWalkOut();
        else if (next < kTapCount && kTaps[next].step == mode->step && waited >= kPause && Aim(kTaps[next]))
        {
            LogLine("Tapped " + std::string(TargetName(kTaps[next].target)) +
                    (kTaps[next].target == Target::Option || kTaps[next].target == Target::Zone
                         ? " " + std::to_string(kTaps[next].index)
                         : "") +
                    " in step " + std::to_string(mode->step));
            MarrowtideTests::PublishTouchAt(point, kTouchBegan);
            held = true;
            waited = 0.0f;
            ++next;
        }
    }
    // With talkFrames, the frame the first talk's panel has been open for that many frames is saved, and the
    // player quits once it is presented: all that is seen of the panel is there by then.
    bool SaveTheFirstTalk()
    {
        if (talkFrames <= 0 || !HudPanel<M::ChoiceScreen>(mode->hud)->IsOpen())
            return false;
        if (++talkSeen == talkFrames)
            LogLine("Talk saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        else if (talkSeen > talkFrames)
            Quit();
        return talkSeen >= talkFrames;
    }
    // With lessonFrames, the frame each lesson's panel has been open for that many frames is saved before
    // its close button is tapped: the walk lesson's out of a battle, the attack lesson's in the practice
    // fight, with its row of action points. The player quits once the second is presented.
    bool SaveEachLesson()
    {
        if (lessonFrames <= 0 || !mode->hud->lessonPanel->IsOpen())
        {
            lessonSeen = 0;
            return false;
        }
        if (++lessonSeen == lessonFrames)
            LogLine("Lesson " + std::to_string(++lessonsSaved) + " saved in frame " +
                    std::to_string(PlayerCaptureThisFrame()));
        else if (lessonSeen > lessonFrames && lessonsSaved >= 2)
        {
            Quit();
            return true;
        }
        return lessonSeen <= lessonFrames;
    }
    // The move mark where a walk ends, once for each spot it is shown on.
    void ReportMoveMark()
    {
        Ref<M::MarkerPool> markers = PE::Object::FindObjectOfType<M::MarkerPool>();
        bool shown = false;
        for (int32_t i = 0; PE::Object::op_Implicit(markers) && i < markers->get_ActiveMarkers()->get_Count(); ++i)
        {
            Ref<M::QuadSprite> mark = markers->get_ActiveMarkers()->get_Item(i);
            if (!mark->get_Visible() ||
                std::string(brenic::Strings::ToUtf8(mark->get_gameObject()->get_name()).c_str()) != "Move mark")
                continue;
            const PE::Vector3 at = mark->get_transform()->get_position();
            if (!markShown || std::abs(at.x - markAt.x) + std::abs(at.z - markAt.z) > 0.01f)
                LogLine("Move mark shown at (" + FloatText(at.x) + ", " + FloatText(at.z) + ")");
            markAt = at;
            shown = true;
        }
        markShown = shown;
    }
    void Report()
    {
        if (mode->step != step)
        {
            step = mode->step;
            waited = 0.0f;
            LogLine("Tutorial step " + std::to_string(step));
            // What the lessons spent, and what the lesson strike did.
            if (step == 7 || step == 8)
                LogLine("Action points " + std::to_string(mode->actionPoints) + " of " +
                        std::to_string(M::SaveData::get_Instance()->get_AgilityRating()) + ", path of " +
                        std::to_string(mode->lessonPath->get_Count()));
            if (step == 8)
                LogLine(mode->guide->GetHealth() < mode->guide->maxHealth
                            ? "The lesson strike hit the guide"
                            : "The lesson strike missed the guide");
        }
        if (const int32_t now = M::SaveData::get_TutorialValue(); now != value)
        {
            value = now;
            LogLine("Tutorial value " + std::to_string(value));
        }
    }
    void FollowTheWalkOut()
    {
        Ref<M::NavMover> mover = mode->character->mover;
        const PE::Vector3 exit = setup->exitPoint->get_position();
        if (!walkLogged && mover->IsMoving())
        {
            const PE::Vector3 to = mover->get_Destination();
            LogLine("Walking to (" + FloatText(to.x) + ", " + FloatText(to.z) + ") at speed " +
                    FloatText(mover->speed) +
                    (std::fabs(to.x - exit.x) < kExitReach && std::fabs(to.z - exit.z) < kExitReach
                         ? ", the exit"
                         : ""));
            walkLogged = true;
        }
        const PE::Vector3 at = mode->character->get_Position();
        if (walkLogged && std::fabs(at.x - exit.x) < kExitReach && std::fabs(at.z - exit.z) < kExitReach)
        {
            LogLine("At the exit");
            if (leaveToScene)
                quitting = true;
            else
                Quit();
        }
    }
    // The screen point of the row's target, when the target is there to be tapped.
    bool Aim(const Tap& tap)
    {
        Ref<M::HubScreen> hud = mode->hud;
        Ref<M::UiButton> button = nullptr;
        switch (tap.target)
        {
        case Target::Guide:
            point = worldCamera->WorldToScreenPoint(mode->guide->get_InteractionPoint());
            return true;
        case Target::Option:
        {
            Ref<M::ChoiceScreen> choice = HudPanel<M::ChoiceScreen>(hud);
            if (!choice->IsOpen())
                return false;
            button = (*choice->optionButtons)[tap.index];
            break;
        }
        case Target::LessonClose:
            if (!hud->lessonPanel->IsOpen())
                return false;
            button = hud->lessonPanel->closeButton;
            break;
        case Target::Zone:
            if (!hud->actionPanel->IsShown() || !hud->actionPanel->currentPage)
                return false;
            button = hud->actionPanel->currentPage->buttons->get_Item(tap.index);
            break;
        case Target::EndTurn:
            button = hud->GetButton(2);
            if (button->get_Selected())
                return false;
            break;
        }
        point = hudCamera->WorldToScreenPoint(button->GetPosition());
        return true;
    }
    void Quit()
    {
        quitting = true;
        PE::Application::Quit();
    }

    int32_t talkSeen;
    int32_t lessonSeen;
    int32_t lessonsSaved;
    int32_t step;
    int32_t value;
    int32_t startValue;
    int32_t next;
    float waited;
    bool held;
    bool walkLogged;
    bool markShown;
    PE::Vector3 markAt;
    bool quitting;
    PE::Vector3 point;

    friend struct brenic::Describe<TutorialDriver>;
};

PLIMO_DESCRIBE(TutorialDriver, kMarrowtideTestsImage, "", "TutorialDriver")
{
    d.Field("mode", &TutorialDriver::mode, brenic::kFieldPublic)
        .Field("setup", &TutorialDriver::setup, brenic::kFieldPublic)
        .Field("worldCamera", &TutorialDriver::worldCamera, brenic::kFieldPublic)
        .Field("hudCamera", &TutorialDriver::hudCamera, brenic::kFieldPublic)
        .Field("leaveToScene", &TutorialDriver::leaveToScene, brenic::kFieldPublic)
        .Field("talkFrames", &TutorialDriver::talkFrames, brenic::kFieldPublic)
        .Field("lessonFrames", &TutorialDriver::lessonFrames, brenic::kFieldPublic)
        .Field("talkSeen", &TutorialDriver::talkSeen)
        .Field("lessonSeen", &TutorialDriver::lessonSeen)
        .Field("lessonsSaved", &TutorialDriver::lessonsSaved)
        .Field("step", &TutorialDriver::step)
        .Field("value", &TutorialDriver::value)
        .Field("startValue", &TutorialDriver::startValue)
        .Field("next", &TutorialDriver::next)
        .Field("waited", &TutorialDriver::waited)
        .Field("held", &TutorialDriver::held)
        .Field("walkLogged", &TutorialDriver::walkLogged)
        .Field("markShown", &TutorialDriver::markShown)
        .Field("markAt", &TutorialDriver::markAt)
        .Field("quitting", &TutorialDriver::quitting)
        .Field("point", &TutorialDriver::point);
    d.Method("Start", &TutorialDriver::Start);
    d.Method("Update", &TutorialDriver::Update);
}
