/*
 * Runs on one timetable laid out in Start, which subscribes the log handlers and then schedules
 * the taps, Pages and Finish at growing delays. The handlers write a line whenever a screen, the
 * slider, the press button or the stepper raises its event, while Update separately watches the
 * sound binder's index from frame to frame. Pages drives the navigator and the stack directly,
 * without taps, and Finish logs the anchors and ends the run. Handlers and timed calls are found
 * by name, so the strings in Start and the description at the end must agree.
 */
#include "Game/Interface/ScreenAnchor.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiPanel.h"
#include "Game/Interface/UiPressButton.h"
#include "Game/Interface/UiScreen.h"
#include "Game/Interface/UiSlider.h"
#include "Game/Interface/UiSoundBinder.h"
#include "Game/Interface/UiStepper.h"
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

// Drives the panels scene: five taps on the click button, two on the slider, one on the press button and
// one on the stepper's plus, then page changes and two Backs on the navigator and a push and pop on the
// stack. It writes the screens' events, the slider's values, the source each sound used and where the
// anchored pieces stand, then quits.
class PanelsScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(PanelsScript, PE::MonoBehaviour)
public:
    Ref<M::UiTapSimulator> taps;
    Ref<M::UiPageNavigator> navigator;
    Ref<M::UiPanelStack> stack;
    Ref<M::UiPanel> stacked;
    Ref<M::UiSlider> slider;
    Ref<M::UiPressButton> fire;
    Ref<M::UiButton> click;
    // Start taps this button but listens on the stepper, so a step is logged only when the tap
    // carries through from one to the other.
    Ref<M::UiButton> plus;
    Ref<M::UiStepper> stepper;
    Ref<M::UiSoundBinder> binder;
    Ref<brenic::Array<Ref<M::UiScreen>>> screens;
    Ref<brenic::Array<Ref<M::ScreenAnchor>>> anchored;

private:
    // Builds a delegate of type D bound to this component. The method is found by its name and
    // argument count at run time, so the compiler checks neither the spelling nor that the
    // signature fits D.
    template <typename D>
    Ref<D> Handler(const char* method, int arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<PanelsScript>(), method, arguments));
    }
    void Start()
    {
        // One pair of handlers serves every screen, because the event passes the screen along and
        // the log line takes its name from there.
        for (int32_t i = 0; i < screens->GetLength(); ++i)
        {
            (*screens)[i]->add_Opened(Handler<M::UiScreen::ScreenHandler>("OnOpened", 1));
            (*screens)[i]->add_Closed(Handler<M::UiScreen::ScreenHandler>("OnClosed", 1));
        }
        // The last argument must equal the handler's parameter count: OnValue takes the slider,
        // the value and the animated flag, hence 3.
        slider->add_ValueChanged(Handler<M::UiSlider::ValueHandler>("OnValue", 3));
        fire->add_Pressed(Handler<M::UiPressButton::PressHandler>("OnFired", 1));
        stepper->add_Stepped(Handler<M::UiStepper::StepHandler>("OnStepped", 2));
        // The running delay for the whole script. The loop taps at 0.1, 0.4, 0.7, 1.0 and 1.3 and
        // leaves at on 1.6, from which the later steps are offset.
        float at = 0.1f;
        for (int32_t i = 0; i < 5; ++i, at += 0.3f)
            taps->ScheduleTap(click->GetPosition(), at);
        // Read once so that both slider taps share y and z: the first lands on the slider's
        // position at 1.6, the second 60 units further along x at 1.9. Like the other tap targets,
        // the point is fixed now and does not follow a piece that moves later.
        const PE::Vector3 track = slider->GetPosition();
        taps->ScheduleTap(track, at);
        taps->ScheduleTap(PE::Vector3::New(track.x + 60.0f, track.y, track.z), at + 0.3f);
        taps->ScheduleTap(fire->GetPosition(), at + 0.6f);
        taps->ScheduleTap(plus->GetPosition(), at + 0.9f);
        // With at on 1.6, Pages runs at 2.8, after the stepper's tap at 2.5, and Finish at 3.1. A
        // tap added above must push these back too, or the script quits before it is played.
        Invoke(brenic::Strings::FromUtf8("Pages"), at + 1.2f);
        Invoke(brenic::Strings::FromUtf8("Finish"), at + 1.5f);
    }
    // Looks at the index once a frame, so several moves within one frame would give a single line
    // with the last index.
    void Update()
    {
        // Each tapped sound goes out in a frame of its own, and with three sources every sound moves the
        // index, so a changed index after a frame is the source that sound used.
        if (binder->sourceIndex != lastSource)
            LogLine("Sound on source " + std::to_string(binder->sourceIndex) + " in frame " +
                    std::to_string(PE::Time::get_frameCount()));
        lastSource = binder->sourceIndex;
    }

    void OnOpened(Ref<M::UiScreen> screen) { LogLine("Opened " + NameOf(screen)); }
    void OnClosed(Ref<M::UiScreen> screen) { LogLine("Closed " + NameOf(screen)); }
    // A value of 3 set with animation is written as "Slider 3 animated", and without it as "Slider
    // 3".
    void OnValue(Ref<M::UiSlider>, int32_t value, bool animated)
    {
        LogLine("Slider " + std::to_string(value) + (animated ? " animated" : ""));
    }
    void OnFired(Ref<M::UiPressButton>) { LogLine("Press fired"); }
    void OnStepped(Ref<M::UiStepper>, int32_t step) { LogLine("Stepped " + std::to_string(step)); }

    // Runs from start to end in one call, so each line shows the state straight after its step,
    // with no frame in between. The two named pages come before the two Backs.
    void Pages()
    {
        navigator->ShowStartPage();
        LogPage();
        navigator->ShowPageNamed(brenic::Strings::FromUtf8("Options"));
        LogPage();
        navigator->ShowPageNamed(brenic::Strings::FromUtf8("Credits"));
        LogPage();
        navigator->Back();
        LogPage();
        navigator->Back();
        LogPage();
        // IsOpen is asked right after the push and again right after the pop. A bool given to
        // std::to_string becomes an int, so open is written as 1 or 0.
        stack->Push(stacked);
        LogLine("Stacked " + NameOf(stacked) + " open " + std::to_string(stacked->IsOpen()));
        stack->Pop();
        LogLine("Unstacked " + NameOf(stacked) + " open " + std::to_string(stacked->IsOpen()));
    }
    // Reads the current page's name directly, so a page must be current; Pages calls it only after
    // ShowStartPage.
    void LogPage()
    {
        Ref<M::UiPage> page = navigator->get_CurrentPage();
        LogLine("Page " + std::string(brenic::Strings::ToUtf8(page->name).c_str()) + " history " +
                std::to_string(navigator->history->get_Count()));
    }
    // The positions are read here rather than in Start, so they are those the pieces hold after
    // frames have run. Quit comes after the loop so that the anchor lines are written first.
    void Finish()
    {
        for (int32_t i = 0; i < anchored->GetLength(); ++i)
        {
            const PE::Vector3 at = (*anchored)[i]->get_transform()->get_position();
            LogLine("Anchor " + NameOf((*anchored)[i]) + " at " + FloatText(at.x) + " " + FloatText(at.y));
        }
        PE::Application::Quit();
    }
    // Takes any component type and names it by its game object. The characters are copied into the
    // returned std::string before the converted temporary is destroyed.
    template <typename T>
    static std::string NameOf(Ref<T> component)
    {
        return brenic::Strings::ToUtf8(component->get_gameObject()->get_name()).c_str();
    }

    // The index seen at the end of the previous Update, against which the next one is compared.
    int32_t lastSource;

    friend struct brenic::Describe<PanelsScript>;
};

PLIMO_DESCRIBE(PanelsScript, kMarrowtideTestsImage, "", "PanelsScript")
{
    d.Field("taps", &PanelsScript::taps, brenic::kFieldPublic)
        .Field("navigator", &PanelsScript::navigator, brenic::kFieldPublic)
        .Field("stack", &PanelsScript::stack, brenic::kFieldPublic)
        .Field("stacked", &PanelsScript::stacked, brenic::kFieldPublic)
        .Field("slider", &PanelsScript::slider, brenic::kFieldPublic)
        .Field("fire", &PanelsScript::fire, brenic::kFieldPublic)
        .Field("click", &PanelsScript::click, brenic::kFieldPublic)
        .Field("plus", &PanelsScript::plus, brenic::kFieldPublic)
        .Field("stepper", &PanelsScript::stepper, brenic::kFieldPublic)
        .Field("binder", &PanelsScript::binder, brenic::kFieldPublic)
        .Field("screens", &PanelsScript::screens, brenic::kFieldPublic)
        .Field("anchored", &PanelsScript::anchored, brenic::kFieldPublic)
        .Field("lastSource", &PanelsScript::lastSource);
    // These are the methods reached by name: five through Handler and two through Invoke. Renaming
    // one means changing its string here and in Start.
    d.Method("OnOpened", &PanelsScript::OnOpened);
    d.Method("OnClosed", &PanelsScript::OnClosed);
    d.Method("OnValue", &PanelsScript::OnValue);
    d.Method("OnFired", &PanelsScript::OnFired);
    d.Method("OnStepped", &PanelsScript::OnStepped);
    d.Method("Pages", &PanelsScript::Pages);
    d.Method("Finish", &PanelsScript::Finish);
}
