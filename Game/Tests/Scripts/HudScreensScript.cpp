#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiScreen.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Taps each HUD button, then the back button of the screen it opened, through the scene's tap simulator,
// a second apart, and writes each press and click with its frame and what each screen says of itself after every tap: the run opens its screens
// from the HUD the way a finger does.
class HudScreensScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(HudScreensScript, PE::MonoBehaviour)
public:
    Ref<M::UiTapSimulator> taps;
    // Pairs: a HUD button and the back button of its screen.
    Ref<brenic::Array<Ref<M::UiButton>>> buttons;
    Ref<brenic::Array<Ref<M::UiScreen>>> screens;

private:
    void Start()
    {
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
        {
            (*buttons)[i]->add_Pressed(Handler("OnPressed"));
            (*buttons)[i]->add_Clicked(Handler("OnClicked"));
        }
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
            Invoke(brenic::Strings::FromUtf8("TapNext"), kFirstTap + kGap * float(i));
        Invoke(brenic::Strings::FromUtf8("Finish"), kFirstTap + kGap * float(buttons->GetLength()) + kGap);
    }
    // A tap scheduled now begins in the next frame; what it did is written half a gap later.
    void TapNext()
    {
        Ref<M::UiButton> button = (*buttons)[next++];
        LogLine("Tap " + NameOf(button));
        // A tap with no delay left would only end: it has to begin in a later frame.
        taps->ScheduleTap(button->GetPosition(), 0.05f);
        Invoke(brenic::Strings::FromUtf8("Report"), kGap / 2.0f);
    }
    void Report()
    {
        for (int32_t i = 0; i < screens->GetLength(); ++i)
            LogLine(NameOf((*screens)[i]) + " open " + std::to_string((*screens)[i]->IsOpen() ? 1 : 0));
    }
    Ref<M::UiButton::ButtonHandler> Handler(const char* method)
    {
        return brenic::NewDelegate<M::UiButton::ButtonHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<HudScreensScript>(), method, 1));
    }
    void OnPressed(Ref<System::Object> button)
    {
        LogLine("Pressed " + NameOf(brenic::CastClass<PE::Component>(button)) + " in frame " +
                std::to_string(PE::Time::get_frameCount()));
    }
    void OnClicked(Ref<System::Object> button)
    {
        LogLine("Clicked " + NameOf(brenic::CastClass<PE::Component>(button)) + " in frame " +
                std::to_string(PE::Time::get_frameCount()));
    }
    void Finish() { PE::Application::Quit(); }
    static std::string NameOf(Ref<PE::Component> component)
    {
        return brenic::Strings::ToUtf8(component->get_gameObject()->get_name()).c_str();
    }

    static constexpr float kFirstTap = 1.0f;
    static constexpr float kGap = 1.0f;

    int32_t next;

    friend struct brenic::Describe<HudScreensScript>;
};

PLIMO_DESCRIBE(HudScreensScript, kMarrowtideTestsImage, "", "HudScreensScript")
{
    d.Field("taps", &HudScreensScript::taps, brenic::kFieldPublic)
        .Field("buttons", &HudScreensScript::buttons, brenic::kFieldPublic)
        .Field("screens", &HudScreensScript::screens, brenic::kFieldPublic)
        .Field("next", &HudScreensScript::next);
    d.Method("TapNext", &HudScreensScript::TapNext);
    d.Method("Report", &HudScreensScript::Report);
    d.Method("OnPressed", &HudScreensScript::OnPressed);
    d.Method("OnClicked", &HudScreensScript::OnClicked);
    d.Method("Finish", &HudScreensScript::Finish);
}
