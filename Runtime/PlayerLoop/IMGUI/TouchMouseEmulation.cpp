/*
 * Turns the touch table into mouse state: first button keys, then pointer position and delta, both
 * written to the InputManager, and last the GUI events pushed on the event queue. The events are
 * filled by reading position and delta back from the InputManager, so the state must be written
 * before they are built. The file's statics carry the touch count, average position and button
 * state from one call to the next and are not kept per display.
 */
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"

#include "Platform/Touch/TouchTable.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <cfloat>

namespace
{
// The first mouse button's key code; buttons 1 and 2 follow it.
const int32_t kMouseButtonKey0 = 323;

// Lives for the whole process: a new gesture moves from where the last one ended.
uint32_t s_PreviousActiveCount = 0;
float s_LastAverage[2] = {0.0f, 0.0f};
bool s_PreviousPressed[2] = {false, false};

InputEvent FillMouseEvent(const InputManager& input, int32_t display)
{
    InputEvent event(display);
    ScreenManager* screen = FindScreenManager();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // Flips y into GUI coordinates: with height 1080, an input y of 200 becomes 880. Without a
    // screen manager the height is 0 and y is simply negated.
    event.mousePosition = Vector2f(input.GetMousePositionX(), height - input.GetMousePositionY());
    event.delta = Vector2f(input.GetMouseDelta(0), input.GetMouseDelta(1));
    event.pressure = 1.0f;
    event.clickCount = 1;
    // The click count starts at 1 and rises to the highest tap count among the active touches.
    const uint32_t active = GetActiveTouchCount();
    for (uint32_t i = 0; i < active; ++i)
    {
        TouchRecord touch;
        if (GetTouch(i, &touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
    return event;
}

void QueueMouseButtonEvent(const InputManager& input, int32_t display, int32_t button, bool pressed)
{
    GUIEventManager& queue = GetGUIEventManager();
    InputEvent event = FillMouseEvent(input, display);
    event.button = button;
    event.type = pressed ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    queue.Push(event);
    if (pressed)
        return;
    // A second release far outside every control, so nothing stays hovered after the finger lifts.
    InputEvent away(display);
    away.type = InputEvent::kMouseUp;
    away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    queue.Push(away);
}
} // namespace

void SimulateMouseWithTouches(int32_t display)
{
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;

    const uint32_t active = GetActiveTouchCount();
    bool pressed[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The number of touches selects the buttons: two active touches hold buttons 0 and 1. This
        // is filled in even when touches do not drive the mouse keys, because the events below
        // depend on it.
        pressed[i] = i < active;
        if (!input->GetTouchesDriveMouse())
            continue;
        // A release goes only to buttons the previous call's touches covered: going from 2 touches
        // to 1 releases button 1 and leaves button 2's key state alone.
        if (i < active)
            input->SetKeyState(kMouseButtonKey0 + static_cast<int32_t>(i), true);
        else if (i < s_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKey0 + static_cast<int32_t>(i), false);
    }
    s_PreviousActiveCount = active;

    float sum[2] = {0.0f, 0.0f};
    uint32_t counted = 0;
    const uint32_t published = GetTouchCount();
    for (uint32_t i = 0; i < published; ++i)
    {
        TouchRecord touch;
        if (!GetTouch(i, &touch) || touch.type == kTouchIndirect)
            continue;
        sum[0] += touch.position[0];
        sum[1] += touch.position[1];
        ++counted;
    }
    // With no direct touch the position, the delta and the last average stay as they were.
    if (counted > 0)
    {
        const float x = sum[0] / static_cast<float>(counted);
        const float y = sum[1] / static_cast<float>(counted);
        input->SetMousePosition(x, y);
        // Touches at x 100 and 300 average 200; after a last average of 150 the delta is 50.
        input->SetMouseDelta(0, x - s_LastAverage[0]);
        input->SetMouseDelta(1, y - s_LastAverage[1]);
        input->SetMouseDelta(2, 0.0f);
        input->SetMouseDelta(3, 0.0f);
        s_LastAverage[0] = x;
        s_LastAverage[1] = y;
    }

    float moved = 0.0f;
    for (int component = 0; component < kMouseDeltaComponents; ++component)
        moved += input->GetMouseDelta(component) * input->GetMouseDelta(component);
    // The sum is a squared length, so motion must exceed 0.001 to make an event.
    if (moved > 1e-6f)
    {
        InputEvent event = FillMouseEvent(*input, display);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        // A drag needs the button down in this call and the previous one; a fresh press still
        // gives a move. Button 1 is tested last and wins when both are held.
        if (pressed[0] && s_PreviousPressed[0])
            event.type = InputEvent::kMouseDrag;
        if (pressed[1] && s_PreviousPressed[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().Push(event);
    }

    // Button 2 makes no events.
    for (int32_t button = 0; button < 2; ++button)
    {
        // Only changes make button events. Storing the new state this late keeps the old one
        // available to the drag test above.
        if (pressed[button] == s_PreviousPressed[button])
            continue;
        QueueMouseButtonEvent(*input, display, button, pressed[button]);
        s_PreviousPressed[button] = pressed[button];
    }
}
