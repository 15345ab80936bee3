#include "Classes/UI/TouchInput.h"
#include "Classes/Tests/AppController/AppControllerFixture.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/PlimoView.h"
#include "Platform/Touch/TouchTable.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A 568 x 320 point view on a 1136 x 640 pixel screen; the fixture plays the kit, delivering each touch
// change with every touch still down.
class TouchInputTest : public testing::Test
{
protected:
    enum
    {
        kWidth = 1136,
        kHeight = 640,
    };

    void SetUp() override
    {
        CreateScreenManager(kWidth, kHeight);
        InstallTouchReferences();
        InitTouches();
    }

    void TearDown() override
    {
        ShutdownTouches();
        for (uikit::Touch* touch : made)
        {
            EXPECT_EQ(1, touch->references()) << "the tables hold no touch after shutdown";
            touch->Release();
        }
        ClearTouchViewModes();
        ReleaseScreenManager();
    }

    uikit::Touch* Finger(uikit::View* on = nullptr)
    {
        uikit::Touch* touch = uikit::Touch::Create(on != nullptr ? on : &view);
        made.push_back(touch);
        return touch;
    }

    // One event of one touch; the touch stays in the event's set until its ending was delivered.
    void Send(uikit::Touch* touch, int32_t phase, double x, double y, double time = 0.0, int32_t taps = 1)
    {
        touch->previousLocation = phase == kTouchBegan ? uikit::Point{x, y} : touch->location;
        touch->location = {x, y};
        touch->phase = phase;
        touch->timestamp = time;
        touch->tapCount = taps;
        if (std::find(down.begin(), down.end(), touch) == down.end())
            down.push_back(touch);
        uikit::TouchSet changed(kMemDefault);
        changed.push_back(touch);
        uikit::TouchSet all(kMemDefault);
        for (uikit::Touch* t : down)
            all.push_back(t);
        const uikit::Event event = {&all};
        uikit::DeliverTouches(changed, event);
        if (IsTouchPhaseFinished(phase))
            down.erase(std::find(down.begin(), down.end(), touch));
    }

    // The snapshot after the frame's hand-over.
    std::vector<TouchRecord> Frame()
    {
        ProcessTouchesForFrame();
        std::vector<TouchRecord> touches(GetTouchCount());
        for (uint32_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetTouch(i, &touches[i]));
        return touches;
    }

    // A view that hands its touches to the engine as the game's view does.
    class EngineView : public uikit::View
    {
    public:
        using uikit::View::View;
        bool HandleTouches(const uikit::TouchSet& touches, const uikit::Event& event) override
        {
            UpdateTouches(touches, *event.allTouches);
            return true;
        }
    };

    EngineView view{uikit::Rect{0, 0, 568, 320}};
    std::vector<uikit::Touch*> made;
    std::vector<uikit::Touch*> down;
};
} // namespace

// A tap inside one frame shows Began, then Ended a frame later, then its finger is free again; Began
// and Moved in one frame are Began with the movement; a frame without events is Stationary.
TEST_F(TouchInputTest, PhasesReachTheEngineOneFrameAtATime)
{
    uikit::Touch* tap = Finger();
    Send(tap, kTouchBegan, 100, 100, 1.0);
    Send(tap, kTouchEnded, 100, 100, 1.1);
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchBegan, frame[0].phase);
    EXPECT_EQ(0, frame[0].fingerId);
    frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchEnded, frame[0].phase);
    EXPECT_EQ(0.0f, frame[0].deltaPosition[0]);
    EXPECT_EQ(0u, Frame().size());
    EXPECT_EQ(0u, GetActiveTouchCount());

    uikit::Touch* drag = Finger();
    Send(drag, kTouchBegan, 100, 100, 2.0);
    Send(drag, kTouchMoved, 110, 90, 2.5);
    frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(0, frame[0].fingerId) << "the freed finger id is taken again";
    EXPECT_EQ(kTouchBegan, frame[0].phase);
    EXPECT_FLOAT_EQ(20.0f, frame[0].deltaPosition[0]);
    EXPECT_FLOAT_EQ(20.0f, frame[0].deltaPosition[1]);
    EXPECT_FLOAT_EQ(0.5f, frame[0].deltaTime);
    EXPECT_EQ(1u, GetActiveTouchCount());

    frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchStationary, frame[0].phase);
    EXPECT_EQ(0.0f, frame[0].deltaPosition[0]);
    EXPECT_EQ(0.0f, frame[0].deltaPosition[1]);
    EXPECT_FLOAT_EQ(0.5f, frame[0].deltaTime) << "a frame without events keeps the last delta time";

    Send(drag, kTouchMoved, 120, 90, 3.0);
    frame = Frame();
    EXPECT_EQ(kTouchMoved, frame[0].phase);
    EXPECT_FLOAT_EQ(20.0f, frame[0].deltaPosition[0]);
    EXPECT_FLOAT_EQ(0.5f, frame[0].deltaTime);
    Send(drag, kTouchEnded, 120, 90, 3.1);
    EXPECT_EQ(kTouchEnded, Frame()[0].phase);
}

// Points become pixels with the origin at the bottom left; force is not measured, so pressure reads 1.
TEST_F(TouchInputTest, PositionsArePixelsFromTheBottomLeft)
{
    struct Case
    {
        double x, y;
        float pixelX, pixelY;
    };
    const Case cases[] = {{0, 0, 0, kHeight}, {568, 320, kWidth, 0}, {142, 80, 284, 480}};
    for (const Case& c : cases)
    {
        uikit::Touch* touch = Finger();
        touch->force = 0.25;
        touch->maximumPossibleForce = 6.0;
        Send(touch, kTouchBegan, c.x, c.y);
        const std::vector<TouchRecord> frame = Frame();
        ASSERT_EQ(1u, frame.size());
        EXPECT_FLOAT_EQ(c.pixelX, frame[0].position[0]) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.pixelY, frame[0].position[1]) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(float(c.x), frame[0].rawPosition[0]);
        EXPECT_FLOAT_EQ(float(c.y), frame[0].rawPosition[1]);
        EXPECT_EQ(1.0f, frame[0].pressure);
        EXPECT_EQ(1.0f, frame[0].maximumPossiblePressure);
        Send(touch, kTouchEnded, c.x, c.y);
        Frame();
    }
    EXPECT_FALSE(IsPressureSupported());

    // A Moved of a touch never seen takes a slot as Moved, with that event's movement alone.
    uikit::Touch* unseen = Finger();
    unseen->location = {10, 10};
    Send(unseen, kTouchMoved, 20, 10);
    const std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(kTouchMoved, frame[0].phase);
    EXPECT_FLOAT_EQ(20.0f, frame[0].deltaPosition[0]);
    EXPECT_FLOAT_EQ(0.0f, frame[0].deltaPosition[1]);
}

// 128 fingers fill the table: the 129th is refused with a line at every event; ids are reused lowest
// first and the snapshot stays ordered by id.
TEST_F(TouchInputTest, OneHundredTwentyEightFingersAndTheNext)
{
    std::vector<uikit::Touch*> fingers;
    for (int i = 0; i < 128; ++i)
    {
        fingers.push_back(Finger());
        Send(fingers.back(), kTouchBegan, i, 10);
    }
    uikit::Touch* extra = Finger();
    {
        LogCapture log;
        Send(extra, kTouchBegan, 300, 10);
        Send(extra, kTouchMoved, 301, 10);
        EXPECT_EQ(2, log.Count("Out of free touches!"));
    }
    std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(128u, frame.size());
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(i, frame[i].fingerId);
    EXPECT_EQ(128u, GetActiveTouchCount());

    for (int i : {5, 2, 90})
        Send(fingers[i], kTouchEnded, i, 10);
    Send(extra, kTouchEnded, 300, 10);
    Frame();
    frame = Frame();
    ASSERT_EQ(125u, frame.size());
    uikit::Touch* late = Finger();
    uikit::Touch* later = Finger();
    Send(late, kTouchBegan, 1, 1);
    Send(later, kTouchBegan, 2, 2);
    frame = Frame();
    ASSERT_EQ(127u, frame.size());
    EXPECT_EQ(2, frame[2].fingerId);
    EXPECT_EQ(kTouchBegan, frame[2].phase) << "the lowest free id first";
    EXPECT_EQ(5, frame[5].fingerId);
    EXPECT_EQ(kTouchBegan, frame[5].phase);
    EXPECT_EQ(89, frame[89].fingerId);
    EXPECT_EQ(91, frame[90].fingerId) << "id 90 is still free";
    EXPECT_EQ(kTouchStationary, frame[90].phase);
}

// Touches on a view registered with mode 0 never reach the tables; a touch missing from its event's set
// without an ending is cancelled with a line.
TEST_F(TouchInputTest, IgnoredViewsAndStaleTouches)
{
    EngineView toolbar{uikit::Rect{0, 160, 320, 40}};
    view.AddSubview(&toolbar);
    SetViewTouchProcessing(&toolbar, 0);
    uikit::Touch* onToolbar = Finger(&toolbar);
    Send(onToolbar, kTouchBegan, 5, 5);
    EXPECT_EQ(0u, Frame().size());
    SetViewTouchProcessing(&toolbar, 2);
    Send(onToolbar, kTouchMoved, 6, 5);
    EXPECT_EQ(1u, Frame().size()) << "taken out of the ignored views";
    Send(onToolbar, kTouchEnded, 6, 5);
    Frame();
    toolbar.RemoveFromSuperview();

    uikit::Touch* lost = Finger();
    uikit::Touch* other = Finger();
    Send(lost, kTouchBegan, 10, 10);
    Frame();
    // The kit dropped the first touch's ending: the next event no longer lists it.
    down.erase(std::find(down.begin(), down.end(), lost));
    {
        LogCapture log;
        Send(other, kTouchBegan, 20, 20);
        EXPECT_EQ(1, log.Count("Stale touch detected!"));
    }
    const std::vector<TouchRecord> frame = Frame();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(kTouchCancelled, frame[0].phase);
    EXPECT_EQ(kTouchBegan, frame[1].phase);
    EXPECT_EQ(1u, GetActiveTouchCount());
    EXPECT_EQ(1u, Frame().size()) << "the cancelled touch is gone";
}

// InitTouches starts the frame count over and frees every slot, letting its touches go.
TEST_F(TouchInputTest, InitTouchesStartsOver)
{
    uikit::Touch* held = Finger();
    Send(held, kTouchBegan, 10, 10);
    Frame();
    Frame();
    EXPECT_EQ(3u, GetTouchFrameCounter());
    EXPECT_GT(held->references(), 1);
    InitTouches();
    EXPECT_EQ(1u, GetTouchFrameCounter());
    EXPECT_EQ(0u, GetTouchCount());
    EXPECT_EQ(1, held->references());
    EXPECT_EQ(0u, Frame().size());

    // Shutting the touches down also stops the device's orientation notices.
    uikit::Device::Current().BeginGeneratingDeviceOrientationNotifications();
    Send(held, kTouchBegan, 10, 10);
    ShutdownTouches();
    EXPECT_FALSE(uikit::Device::Current().generatesDeviceOrientationNotifications);
    EXPECT_EQ(1, held->references());
    EXPECT_EQ(0u, GetTouchCount());
}

// On the launched controller's game view: a view registered with mode 1 has its touches measured in the
// game view's points; multi-touch follows the game view; the keyboard's bar moves with the keyboard and
// hides once it goes below the game view.
TEST_F(AppControllerTest, TheGameViewMeasuresModeOneTouchesAndPlacesTheKeyboardBar)
{
    Launch();
    PlimoView* view = controller->plimoView();
    ASSERT_NE(nullptr, view);
    CreateScreenManager(1136, 640);
    InitTouches();
    const uikit::Size size = view->bounds().size();

    uikit::View overlay(uikit::Rect{100, 50, 200, 100});
    view->AddSubview(&overlay);
    for (int32_t mode : {2, 1})
    {
        SetViewTouchProcessing(&overlay, mode);
        uikit::Touch* touch = uikit::Touch::Create(&overlay);
        touch->location = touch->previousLocation = {10, 10};
        touch->phase = kTouchBegan;
        uikit::TouchSet touches(kMemDefault);
        touches.push_back(touch);
        // The overlay handles nothing: the touches reach the game view above it.
        uikit::DeliverTouches(touches, {&touches});
        ProcessTouchesForFrame();
        TouchRecord record;
        ASSERT_TRUE(GetTouch(0, &record)) << mode;
        const double x = mode == 1 ? 110 : 10;
        const double y = mode == 1 ? 60 : 10;
        const uikit::Size measured = mode == 1 ? size : overlay.bounds().size();
        EXPECT_FLOAT_EQ(float(x), record.rawPosition[0]) << mode;
        EXPECT_FLOAT_EQ(float(y), record.rawPosition[1]) << mode;
        EXPECT_FLOAT_EQ(float(1136 * (x / measured.width)), record.position[0]) << mode;
        EXPECT_FLOAT_EQ(float(640 * (1 - y / measured.height)), record.position[1]) << mode;
        touch->phase = kTouchEnded;
        uikit::DeliverTouches(touches, {&touches});
        ProcessTouchesForFrame();
        ProcessTouchesForFrame();
        touch->Release();
    }
    SetViewTouchProcessing(&overlay, 2);
    overlay.RemoveFromSuperview();
    view->multipleTouchEnabled = false;
    EXPECT_FALSE(IsMultiTouchEnabled());
    view->multipleTouchEnabled = true;
    EXPECT_TRUE(IsMultiTouchEnabled());

    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    KeyboardShowParam param = {"", nullptr, 0, 0, 0, false, false};
    keyboard->setKeyboardParams(param);
    keyboard->show();
    EXPECT_EQ(static_cast<uikit::View*>(view), keyboard->editView()->superview());
    uikit::SystemKeyboard::MoveTo({0, size.height / 2, size.width, size.height / 2});
    EXPECT_FALSE(keyboard->editView()->hidden);
    EXPECT_EQ(size.height / 2 - 40, keyboard->editView()->frame().y);
    uikit::SystemKeyboard::MoveTo({0, size.height, size.width, size.height / 2});
    EXPECT_TRUE(keyboard->editView()->hidden) << "the keyboard went below the view";
    keyboard->hide();
    ShutdownTouches();
    ReleaseScreenManager();
    uikit::SystemKeyboard::ResetForTests();
}
