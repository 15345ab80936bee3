// TouchScript: plays the touch screen. Its table holds entries "tick phase finger x y taps" (phase began,
// moved, ended or cancelled; x and y in points of the game view): each runs on the run loop right after
// that display-link tick, between frames, and reaches the game view as the system delivers a touch event,
// with every finger still down in the event. Each delivery is logged with the frame count, and every frame
// logs the touches the engine sees, in pixels.

#include "Classes/AppController/PlimoAppController.h"
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Classes/UI/PlimoView.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Touches.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <cstdio>
#include <cstring>

namespace PlimoPlayerTests
{
class TouchScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TouchScript, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> touches;
    // The frame whose Update ends the run through Application.Quit.
    int32_t quitAt;

private:
    void Awake();
    void Update();
};
} // namespace PlimoPlayerTests

namespace
{
struct ScheduledTouch
{
    uint64_t tick;
    int32_t phase;
    int32_t finger;
    double x, y;
    int32_t taps;
};

const int kFingers = 10;
// The kit's touch objects of the fingers down, by finger; the first event of a finger makes one.
uikit::Touch* s_Fingers[kFingers] = {};

void TouchScriptLog(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}

int32_t TouchPhaseNamed(const char* name)
{
    const char* const names[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (int32_t i = 0; i < 5; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return i;
    return -1;
}

void DeliverScheduledTouch(void* context)
{
    const ScheduledTouch event = *static_cast<ScheduledTouch*>(context);
    PLIMO_DELETE(static_cast<ScheduledTouch*>(context), kMemDefault);
    PlimoView* view = AppMainView();
    if (view == nullptr)
        return;
    uikit::Touch*& touch = s_Fingers[event.finger];
    if (touch == nullptr)
        touch = uikit::Touch::Create(view);
    touch->previousLocation = event.phase == 0 ? uikit::Point{event.x, event.y} : touch->location;
    touch->location = {event.x, event.y};
    touch->phase = event.phase;
    touch->tapCount = event.taps;
    touch->timestamp = static_cast<double>(event.tick) / 60.0;
    uikit::TouchSet changed(kMemDefault);
    changed.push_back(touch);
    uikit::TouchSet all(kMemDefault);
    for (uikit::Touch* down : s_Fingers)
        if (down != nullptr)
            all.push_back(down);
    uikit::DeliverTouches(changed, {&all});
    if (event.phase == 3 || event.phase == 4)
    {
        touch->Release();
        touch = nullptr;
    }
    char line[128];
    std::snprintf(line, sizeof(line), "TouchScript: tick %llu finger %d phase %d delivered after frame %d",
                  static_cast<unsigned long long>(event.tick), event.finger, event.phase,
                  PlimoEngine::Time::get_frameCount());
    TouchScriptLog(line);
}
} // namespace

namespace PlimoPlayerTests
{
void TouchScript::Awake()
{
    for (int32_t i = 0; touches && i < touches->GetLength(); ++i)
    {
        const core::string entry = brenic::Strings::ToUtf8((*touches)[i]);
        unsigned long long tick = 0;
        char phase[16] = {};
        ScheduledTouch parsed = {};
        if (std::sscanf(entry.c_str(), "%llu %15s %d %lf %lf %d", &tick, phase, &parsed.finger, &parsed.x,
                        &parsed.y, &parsed.taps) != 6 ||
            TouchPhaseNamed(phase) < 0 || parsed.finger < 0 || parsed.finger >= kFingers)
        {
            TouchScriptLog(("TouchScript: bad entry \"" + entry + "\"").c_str());
            continue;
        }
        parsed.tick = tick;
        parsed.phase = TouchPhaseNamed(phase);
        uikit::RunLoop::Main().PerformAfterTick(tick, &DeliverScheduledTouch,
                                                PLIMO_NEW(ScheduledTouch, kMemDefault)(parsed));
    }
    const PlimoView* view = AppMainView();
    ScreenManager* screen = FindScreenManager();
    char line[128];
    std::snprintf(line, sizeof(line), "TouchScript: view %.0f x %.0f points, screen %d x %d pixels",
                  view != nullptr ? view->bounds().width : 0.0, view != nullptr ? view->bounds().height : 0.0,
                  screen != nullptr ? screen->GetWidth() : 0, screen != nullptr ? screen->GetHeight() : 0);
    TouchScriptLog(line);
}

void TouchScript::Update()
{
    if (PlimoEngine::Time::get_frameCount() == quitAt)
        PlimoEngine::Application::Quit();
    const int32_t count = PlimoEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const PlimoEngine::Touch touch = PlimoEngine::Input::GetTouch(i);
        char line[160];
        std::snprintf(
            line, sizeof(line), "TouchScript: frame %d finger %d phase %d at %.1f %.1f delta %.1f %.1f",
            PlimoEngine::Time::get_frameCount(), touch.m_FingerId, static_cast<int>(touch.m_Phase),
            touch.m_Position.x, touch.m_Position.y, touch.m_PositionDelta.x, touch.m_PositionDelta.y);
        TouchScriptLog(line);
    }
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::TouchScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "TouchScript")
{
    d.Field("touches", &PlimoPlayerTests::TouchScript::touches, brenic::kFieldPublic);
    d.Field("quitAt", &PlimoPlayerTests::TouchScript::quitAt, brenic::kFieldPublic);
}
