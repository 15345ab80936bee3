#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Taps the buttons in turn through the scene's tap simulator, counted in frames rather than seconds so that
// a case can save a frame of what they opened however slow the machine is, then quits.
class HudViewScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(HudViewScript, PE::MonoBehaviour)
public:
    brenic::Ref<M::UiTapSimulator> taps;
    brenic::Ref<brenic::Array<brenic::Ref<M::UiButton>>> buttons;
    int32_t firstFrame;
    int32_t gapFrames;
    int32_t quitFrame;
    int32_t frame;

private:
    void Update()
    {
        ++frame;
        const int32_t since = frame - firstFrame;
        if (since >= 0 && gapFrames > 0 && since % gapFrames == 0 && since / gapFrames < buttons->GetLength())
        {
            brenic::Ref<M::UiButton> button = (*buttons)[since / gapFrames];
            LogLine("Tap " + std::string(brenic::Strings::ToUtf8(button->get_gameObject()->get_name()).c_str()) +
                    " in frame " + std::to_string(frame));
            // Held a moment, so that it begins in the next frame and ends in a later one.
            taps->ScheduleTap(button->GetPosition(), 0.05f);
        }
        if (frame >= quitFrame)
        {
            PE::Application::Quit();
            set_enabled(false);
        }
    }

    friend struct brenic::Describe<HudViewScript>;
};

PLIMO_DESCRIBE(HudViewScript, kMarrowtideTestsImage, "", "HudViewScript")
{
    d.Field("taps", &HudViewScript::taps, brenic::kFieldPublic)
        .Field("buttons", &HudViewScript::buttons, brenic::kFieldPublic)
        .Field("firstFrame", &HudViewScript::firstFrame, brenic::kFieldPublic)
        .Field("gapFrames", &HudViewScript::gapFrames, brenic::kFieldPublic)
        .Field("quitFrame", &HudViewScript::quitFrame, brenic::kFieldPublic)
        .Field("frame", &HudViewScript::frame);
    d.Method("Update", &HudViewScript::Update);
}
