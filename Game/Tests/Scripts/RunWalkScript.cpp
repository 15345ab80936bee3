#include "Classes/PlayerCapture.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/SceneManagement/SceneManager.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// The run scene walked as a player walks it, once the scene has said its name: a tap on the floor of the first tile, then one on the floor of
// the next, beyond the doorway, then on each further point. It reports where the warden stands after each
// walk, and where on the screen, and where it crossed the wall between the tiles, then quits, or taps the
// HUD button it was given and leaves the end to the frame pacer; given frames to save after, it saves the
// frame that many frames after that tap and quits.
class RunWalkScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(RunWalkScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    PE::Vector3 firstPoint;
    PE::Vector3 secondPoint;
    // The x of the wall between the tiles.
    float wallAt;
    Ref<brenic::Array<PE::Vector3>> morePoints;
    Ref<M::UiButton> afterwards;
    // Optional: a person whose labels the fog may hide, reported at each stand.
    Ref<M::Character> person;
    int32_t saveAfterFrames;

private:
    static std::string Position(PE::Vector3 at)
    {
        char line[48];
        std::snprintf(line, sizeof line, "%.1f %.1f", at.x, at.z);
        return line;
    }
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    // As fractions of the screen's width and height.
    static std::string OnScreen(PE::Vector3 at)
    {
        const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(at);
        char line[48];
        std::snprintf(line, sizeof line, "%.2f %.2f", pixel.x / static_cast<float>(PE::Screen::get_width()),
                      pixel.y / static_cast<float>(PE::Screen::get_height()));
        return line;
    }
    PE::Vector3 Goal() const
    {
        if (step == 1)
            return firstPoint;
        if (step == 2)
            return secondPoint;
        return (*morePoints)[step - 3];
    }
    bool Near(PE::Vector3 at, PE::Vector3 goal) const
    {
        return std::hypot(at.x - goal.x, at.z - goal.z) < 1.0f;
    }
    void Tap(PE::Vector3 world, const char* what)
    {
        LogLine(std::string("Tap ") + what + " " + Position(world));
        taps->ScheduleTap(HudPointOver(world), 0.05f);
        since = PE::Time::get_time();
        ++step;
    }

    void Start()
    {
        LogLine("Run scene " +
                std::string(
                    brenic::Strings::ToUtf8(PE::SceneManagement::SceneManager::GetActiveScene().get_name()).c_str()));
    }
    void Update()
    {
        Ref<M::PlayerCharacter> warden = player->get_Character();
        if (!PE::Object::op_Implicit(warden))
            return;
        const PE::Vector3 at = warden->get_transform()->get_position();
        if (step == 0)
        {
            LogLine("Warden at " + Position(at));
            last = at;
            Tap(firstPoint, "first");
            return;
        }
        // The wall is crossed between two frames: where the step between them meets it.
        if ((last.x - wallAt) * (at.x - wallAt) <= 0.0f && last.x != at.x && !crossed)
        {
            const float t = (wallAt - last.x) / (at.x - last.x);
            char line[64];
            std::snprintf(line, sizeof line, "Crossed the wall at z %.1f", last.z + t * (at.z - last.z));
            LogLine(line);
            crossed = true;
        }
        last = at;
        if (tappedFrame > 0 && saveAfterFrames > 0)
        {
            const int32_t frame = PE::Time::get_frameCount();
            if (frame == tappedFrame + saveAfterFrames)
                LogLine("Saved in frame " + std::to_string(PlayerCaptureThisFrame()));
            else if (frame > tappedFrame + saveAfterFrames)
                PE::Application::Quit();
            return;
        }
        const bool timedOut = PE::Time::get_time() - since > 40.0f;
        const int32_t walks = 2 + (morePoints ? morePoints->GetLength() : 0);
        if (step < 1 || step > walks || !(Near(at, Goal()) || timedOut))
            return;
        LogLine("Stood at " + Position(at) + " on screen " + OnScreen(at));
        if (PE::Object::op_Implicit(person))
            LogLine(std::string("Person's labels ") + (person->labels->get_activeSelf() ? "shown" : "hidden"));
        if (step == 1)
            Tap(secondPoint, "second");
        else if (step < walks)
            Tap((*morePoints)[step - 2], "further");
        else
        {
            ++step;
            if (!PE::Object::op_Implicit(afterwards))
            {
                PE::Application::Quit();
                return;
            }
            tappedFrame = PE::Time::get_frameCount();
            LogLine("Tap " + std::string(brenic::Strings::ToUtf8(afterwards->get_gameObject()->get_name()).c_str()) +
                    " in frame " + std::to_string(tappedFrame));
            taps->ScheduleTap(afterwards->GetPosition(), 0.05f);
        }
    }

    int32_t step;
    int32_t tappedFrame;
    float since;
    PE::Vector3 last;
    bool crossed;

    friend struct brenic::Describe<RunWalkScript>;
};

PLIMO_DESCRIBE(RunWalkScript, kMarrowtideTestsImage, "", "RunWalkScript")
{
    d.Field("player", &RunWalkScript::player, brenic::kFieldPublic)
        .Field("taps", &RunWalkScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &RunWalkScript::hudCamera, brenic::kFieldPublic)
        .Field("firstPoint", &RunWalkScript::firstPoint, brenic::kFieldPublic)
        .Field("secondPoint", &RunWalkScript::secondPoint, brenic::kFieldPublic)
        .Field("wallAt", &RunWalkScript::wallAt, brenic::kFieldPublic)
        .Field("morePoints", &RunWalkScript::morePoints, brenic::kFieldPublic)
        .Field("afterwards", &RunWalkScript::afterwards, brenic::kFieldPublic)
        .Field("person", &RunWalkScript::person, brenic::kFieldPublic)
        .Field("saveAfterFrames", &RunWalkScript::saveAfterFrames, brenic::kFieldPublic)
        .Field("step", &RunWalkScript::step)
        .Field("tappedFrame", &RunWalkScript::tappedFrame)
        .Field("since", &RunWalkScript::since)
        .Field("last", &RunWalkScript::last)
        .Field("crossed", &RunWalkScript::crossed);
    d.Method("Start", &RunWalkScript::Start);
    d.Method("Update", &RunWalkScript::Update);
}
