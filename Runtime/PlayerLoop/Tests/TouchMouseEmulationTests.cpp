#include "Platform/Touch/TouchTable.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace
{
TouchRecord Touch(int32_t finger, float x, float y, int32_t phase, int32_t tapCount = 1, int32_t type = kTouchDirect)
{
    TouchRecord touch;
    std::memset(&touch, 0, sizeof(touch));
    touch.fingerId = finger;
    touch.position[0] = x;
    touch.position[1] = y;
    touch.phase = phase;
    touch.tapCount = tapCount;
    touch.type = type;
    return touch;
}

struct Expected
{
    int32_t type;
    int32_t button;
    float x, y;
};

// One frame of the platform layer: the last frame ends, then publish, simulate, and take the queued events.
std::vector<InputEvent> Step(InputManager& input, const std::vector<TouchRecord>& touches)
{
    input.EndFrame();
    PublishTouches(touches.data(), static_cast<uint32_t>(touches.size()));
    SimulateMouseWithTouches(0);
    GUIEventManager& queue = GetGUIEventManager();
    std::vector<InputEvent> events;
    for (int32_t i = 0; i < queue.Count(); ++i)
        events.push_back(queue.At(i));
    queue.Clear();
    return events;
}

void ExpectEvents(const std::vector<InputEvent>& events, const std::vector<Expected>& expected)
{
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].button, expected[i].button) << i;
        EXPECT_FLOAT_EQ(events[i].mousePosition.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(events[i].mousePosition.y, expected[i].y) << i;
        EXPECT_EQ(events[i].displayIndex, 0);
    }
}
} // namespace

// The emulation keeps its state for the process: one gesture sequence from the very first touch.
TEST(TouchMouseEmulation, TouchesPressMoveAndReleaseTheMouseAndQueueGUIEvents)
{
    ScopedManager<InputManager> input(kInputManager);
    CreateScreenManager(320, 480);

    // The first touch moves from (0, 0): a move, then a down; GUI y counts from the top.
    std::vector<InputEvent> events = Step(*input, {Touch(0, 100.0f, 200.0f, kTouchBegan, 2)});
    ExpectEvents(events, {{2, 0, 100.0f, 280.0f}, {0, 0, 100.0f, 280.0f}});
    EXPECT_EQ(events[1].clickCount, 2);
    EXPECT_FLOAT_EQ(events[0].pressure, 1.0f);
    EXPECT_FLOAT_EQ(events[0].delta.x, 100.0f);
    EXPECT_FLOAT_EQ(events[0].delta.y, 200.0f);

    // Same finger moving: a drag carrying the movement.
    events = Step(*input, {Touch(0, 110.0f, 190.0f, kTouchMoved)});
    ExpectEvents(events, {{3, 0, 110.0f, 290.0f}});
    EXPECT_FLOAT_EQ(events[0].delta.x, 10.0f);
    EXPECT_FLOAT_EQ(events[0].delta.y, -10.0f);
    EXPECT_TRUE(input->GetKey(323));

    // Lifted while still published as ended: the pointer takes its position, then an up and the far up.
    events = Step(*input, {Touch(0, 120.0f, 190.0f, kTouchEnded)});
    ExpectEvents(events, {{2, 0, 120.0f, 290.0f}, {1, 0, 120.0f, 290.0f}, {1, 0, FLT_MAX, FLT_MAX}});
    EXPECT_TRUE(input->GetMouseButtonUp(0));

    // Nothing published: the pointer stays and, the frame's movement reset, nothing is queued.
    events = Step(*input, {});
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(input->GetMousePositionX(), 120.0f);
    EXPECT_FLOAT_EQ(input->GetMousePositionY(), 190.0f);

    // Two fingers held over two calls and moving: both buttons down, the pointer at their average, and
    // the second call's drag carries button 1.
    events = Step(*input, {Touch(0, 100.0f, 100.0f, kTouchBegan), Touch(1, 200.0f, 100.0f, kTouchBegan)});
    ExpectEvents(events, {{2, 0, 150.0f, 380.0f}, {0, 0, 150.0f, 380.0f}, {0, 1, 150.0f, 380.0f}});
    EXPECT_TRUE(input->GetMouseButtonDown(0));
    EXPECT_TRUE(input->GetMouseButtonDown(1));
    events = Step(*input, {Touch(0, 110.0f, 100.0f, kTouchMoved), Touch(1, 210.0f, 100.0f, kTouchMoved)});
    ExpectEvents(events, {{3, 1, 160.0f, 380.0f}});

    // An indirect touch neither presses nor moves anything; lifting both fingers releases both buttons.
    events = Step(*input, {Touch(0, 110.0f, 100.0f, kTouchCancelled), Touch(1, 210.0f, 100.0f, kTouchEnded),
                           Touch(2, 0.0f, 0.0f, kTouchBegan, 1, kTouchIndirect)});
    ExpectEvents(events, {{1, 0, 160.0f, 380.0f}, {1, 0, FLT_MAX, FLT_MAX}, {1, 1, 160.0f, 380.0f},
                          {1, 0, FLT_MAX, FLT_MAX}});

    PublishTouches(nullptr, 0);
    ReleaseScreenManager();
}

TEST(TouchTable, ActiveTouchesAreDownAndDirect)
{
    const TouchRecord touches[] = {Touch(0, 1, 1, kTouchBegan), Touch(1, 1, 1, kTouchStationary),
                                   Touch(2, 1, 1, kTouchEnded), Touch(3, 1, 1, kTouchCancelled),
                                   Touch(4, 1, 1, kTouchMoved, 1, kTouchIndirect), Touch(5, 1, 1, kTouchMoved, 1, kTouchStylus)};
    PublishTouches(touches, 6);
    EXPECT_EQ(GetTouchCount(), 6u);
    EXPECT_EQ(GetActiveTouchCount(), 3u);
    TouchRecord copy = Touch(9, 7, 7, kTouchBegan);
    EXPECT_FALSE(GetTouch(6, &copy));
    EXPECT_EQ(copy.fingerId, 9);
    EXPECT_TRUE(GetTouch(5, &copy));
    EXPECT_EQ(copy.fingerId, 5);
    PublishTouches(nullptr, 0);
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}

TEST(GUIEventManager, FindsTheNewestEventOfADisplayAndCopiesOwnTheirCommandNames)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.Clear();
    EXPECT_EQ(queue.FindLastForDisplay(0), nullptr);
    for (int32_t i = 0; i < 3; ++i)
    {
        InputEvent event(0);
        event.keyCode = static_cast<uint16_t>(i);
        queue.Push(event);
        queue.Push(InputEvent(1));
    }
    ASSERT_NE(queue.FindLastForDisplay(0), nullptr);
    EXPECT_EQ(queue.FindLastForDisplay(0)->keyCode, 2);
    EXPECT_EQ(queue.FindLastForDisplay(2), nullptr);
    queue.EraseAt(0);
    EXPECT_EQ(queue.Count(), 5);
    EXPECT_EQ(queue.At(0).displayIndex, 1);
    queue.Clear();

    InputEvent first(3);
    first.SetCommandName("Copy");
    {
        InputEvent copy(first);
        ASSERT_NE(copy.commandName, nullptr);
        EXPECT_NE(copy.commandName, first.commandName);
        EXPECT_STREQ(copy.commandName, "Copy");
        InputEvent assigned(0);
        assigned = first;
        EXPECT_EQ(assigned.displayIndex, 3);
        EXPECT_NE(assigned.commandName, first.commandName);
    }
    EXPECT_STREQ(first.commandName, "Copy");
    first.Init(2);
    EXPECT_EQ(first.commandName, nullptr);
    EXPECT_EQ(first.type, 11);
    EXPECT_EQ(first.displayIndex, 2);
}
