/*
 * Turns the platform's touch events into touch records in screen pixels, and runs the per-frame
 * hand-over to the engine. UpdateTouches finds or takes a slot for each touch, folds the event's
 * phase into the record, then adds position, movement, time and pressure. Several events can
 * arrive within one frame, so the slot's lastFrame decides whether values start afresh or
 * accumulate. ProcessTouchesForFrame then passes the result on and polls the game controllers.
 */
#include "Classes/UI/TouchInput.h"

#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/Sensors.h"
#include "Platform/Device/PlatformDevice.h"
#include "Platform/Touch/TouchTable.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <algorithm>

namespace
{
struct Capabilities
{
    bool forceTouchAvailable;
    bool stylusSupported;
};

const Capabilities& GetCapabilities()
{
    // Worked out on first use and kept for the life of the process. The version flags come first,
    // so the device is not queried on older systems.
    static const Capabilities s_Capabilities = {
        iosAtLeast90 && uikit::Screen::Main().forceTouchCapability == 2,
        iosAtLeast91 && (GetDeviceGeneration() == 27 || GetDeviceGeneration() == 30),
    };
    return s_Capabilities;
}

void ResetFrameValues(TouchRecord& record, TouchSlot& slot, int32_t phase)
{
    // Clears what accumulates over a frame. Position and type stay, as UpdateTouches writes them
    // itself; pressure 1 of 1 stands for touches that report no force.
    record.deltaTime = 0.0f;
    record.tapCount = 0;
    record.deltaPosition[0] = record.deltaPosition[1] = 0.0f;
    record.phase = phase;
    slot.pendingPhase = 0;
    record.pressure = 1.0f;
    record.maximumPossiblePressure = 1.0f;
    record.altitudeAngle = 0.0f;
    record.azimuthAngle = 0.0f;
}

void FoldPhase(TouchSlot& slot, int32_t phase, double timestamp, uint32_t frame)
{
    TouchRecord& record = slot.record;
    // Folds an event into one phase per frame. Began restarts the slot, and its timestamp makes
    // the first deltaTime 0. The first event of a later frame replaces the phase outright; further
    // events in the same frame can only end the touch or turn stationary into moved.
    if (phase == kTouchBegan)
    {
        slot.timestamp = timestamp;
        ResetFrameValues(record, slot, kTouchBegan);
    }
    else if (slot.lastFrame < frame)
        ResetFrameValues(record, slot, phase);
    else if (IsTouchPhaseFinished(phase))
    {
        // The engine sees the Began first: an ending in the same frame waits one frame.
        if (record.phase == kTouchBegan)
            slot.pendingPhase = phase;
        else
            record.phase = phase;
    }
    else if (phase == kTouchMoved && record.phase == kTouchStationary)
        record.phase = kTouchMoved;
}

void ToScreenPixels(const uikit::Point& point, const uikit::Size& bounds, float screenWidth,
                    float screenHeight, float* out)
{
    // Scales from view points to pixels and flips y, which grows downwards in the view and upwards
    // in the result. In a 320 x 480 view on a 640 x 960 screen, (80, 120) becomes (160, 720).
    const float w = static_cast<float>(bounds.width);
    const float h = static_cast<float>(bounds.height);
    out[0] = screenWidth * (static_cast<float>(point.x) / w);
    out[1] = screenHeight * (1.0f - static_cast<float>(point.y) / h);
}

bool Contains(const uikit::TouchSet& set, const void* touch)
{
    return std::find(set.begin(), set.end(), touch) != set.end();
}

void CancelStaleTouches(const uikit::TouchSet& allTouches)
{
    TouchTable& live = GetLiveTouches();
    for (uint32_t i = 0; i < live.count; ++i)
    {
        TouchSlot& slot = live.slots[i];
        // Empty slots and touches that have ended, or have an ending waiting, may rightly be
        // absent from the platform's set.
        if (slot.touch == nullptr || IsTouchPhaseFinished(slot.record.phase) ||
            IsTouchPhaseFinished(slot.pendingPhase))
            continue;
        if (!Contains(allTouches, slot.touch))
        {
            slot.record.phase = kTouchCancelled;
            LogReport(kLogModeError, 0, "Stale touch detected!");
        }
    }
}

void RetainTouch(void* touch)
{
    // The touch table deals in untyped pointers, so the cast back to the kit's type is made here.
    static_cast<uikit::Touch*>(touch)->Retain();
}

void ReleaseTouch(void* touch)
{
    static_cast<uikit::Touch*>(touch)->Release();
}
} // namespace

void UpdateTouches(const uikit::TouchSet& touches, const uikit::TouchSet& allTouches)
{
    const uint32_t frame = GetTouchFrameCounter();
    PlimoView* mainView = AppMainView();
    ScreenManager* screen = FindScreenManager();
    // Without a screen manager the size is 0, so positions and movements come out as 0.
    const float screenWidth = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float screenHeight = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const Capabilities& capabilities = GetCapabilities();
    for (uikit::Touch* touch : touches)
    {
        if (IsTouchViewInMode(touch->view, kTouchViewIgnored))
            continue;
        TouchSlot* slot = FindLiveTouchSlot(touch);
        if (slot == nullptr)
            slot = TakeFreeTouchSlot(touch);
        // With the table full, this touch is dropped and logged, and the loop goes on with the
        // rest.
        if (slot == nullptr)
        {
            LogReport(kLogModeError, 0, "Out of free touches!");
            continue;
        }
        // Must run before the values below are added, since it may zero them, and before lastFrame
        // is updated, since it compares it with the current frame.
        FoldPhase(*slot, touch->phase, touch->timestamp, frame);

        TouchRecord& record = slot->record;
        const uikit::View* measuring =
            mainView != nullptr && IsTouchViewInMode(touch->view, kTouchViewInMainView) ? mainView
                                                                                        : touch->view;
        if (iosAtLeast90)
            record.type = touch->type;
        const uikit::Point location = touch->LocationInView(measuring);
        const uikit::Point previous = touch->PreviousLocationInView(measuring);
        // A touch with no view to measure in gets a 1 x 1 size, which avoids dividing by zero.
        const uikit::Size bounds = measuring != nullptr ? measuring->bounds().size() : uikit::Size{1, 1};
        float now[2];
        float before[2];
        ToScreenPixels(location, bounds, screenWidth, screenHeight, now);
        ToScreenPixels(previous, bounds, screenWidth, screenHeight, before);
        record.position[0] = now[0];
        record.position[1] = now[1];
        record.rawPosition[0] = static_cast<float>(location.x);
        record.rawPosition[1] = static_cast<float>(location.y);
        // Movement adds up over the frame: events of 5 and 3 pixels report 8, while position keeps
        // the latest value.
        record.deltaPosition[0] += now[0] - before[0];
        record.deltaPosition[1] += now[1] - before[1];
        if (iosAtLeast80)
        {
            record.radius = static_cast<float>(touch->majorRadius);
            record.radiusVariance = static_cast<float>(touch->majorRadiusTolerance);
        }
        record.tapCount = touch->tapCount;
        // A timestamp earlier than the last one adds nothing. The slot's timestamp is replaced
        // afterwards, as this difference needs the old one.
        record.deltaTime += static_cast<float>(std::max(0.0, touch->timestamp - slot->timestamp));
        slot->timestamp = touch->timestamp;
        slot->lastFrame = frame;
        // Replaces the default pressure of 1 where the force is meaningful.
        if (record.type == kTouchStylus || capabilities.forceTouchAvailable)
        {
            record.pressure = static_cast<float>(touch->force);
            record.maximumPossiblePressure = static_cast<float>(touch->maximumPossibleForce);
        }
        record.deltaTime = std::max(record.deltaTime, 0.0f);
        slot->timestamp = std::max(slot->timestamp, 0.0);
    }
    // Compares against the full set, not just the touches of this event, or fingers at rest would
    // be cancelled.
    CancelStaleTouches(allTouches);
}

void ProcessTouchesForFrame()
{
    HandOverTouches();
    SimulateMouseWithTouches(0);
    PollGameControllers();
}

void InitTouches()
{
    ResetTouchTables(true);
    ClearAccelerationEvents();
}

void ShutdownTouches()
{
    ResetTouchTables(false);
    ClearAccelerationEvents();
    uikit::Device& device = uikit::Device::Current();
    // Ended only if they are on, so that the call matches an earlier begin.
    if (device.generatesDeviceOrientationNotifications)
        device.EndGeneratingDeviceOrientationNotifications();
}

void SetViewTouchProcessing(const uikit::View* view, int32_t mode)
{
    // A failure is logged and not returned, so the caller cannot tell that the mode was not
    // stored.
    if (!SetTouchViewMode(view, mode))
        LogReport(kLogModeError, 0, "Too many views with their own touch processing");
}

bool IsPressureSupported()
{
    const Capabilities& capabilities = GetCapabilities();
    return capabilities.forceTouchAvailable || capabilities.stylusSupported;
}

bool IsMultiTouchEnabled()
{
    const PlimoView* view = AppMainView();
    // Without a main view the answer is false.
    return view != nullptr && view->multipleTouchEnabled;
}

void InstallTouchReferences()
{
    TouchReferenceFunctions functions;
    functions.retain = &RetainTouch;
    functions.release = &ReleaseTouch;
    SetTouchReferenceFunctions(functions);
}
