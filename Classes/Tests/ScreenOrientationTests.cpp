#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/ScreenManagerIPhone.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenState();
        uikit::Application::Shared().ResetForTests();
    }
    void TearDown() override
    {
        ResetScreenState();
        uikit::Application::Shared().ResetForTests();
    }
    ScreenManagerIPhone screen;
};

uikit::AffineTransform Turn(double degrees)
{
    return uikit::AffineTransform::Rotation(degrees * M_PI / 180.0);
}
} // namespace

TEST_F(ScreenManagerIPhoneTest, ALandscapeRequestBecomesPortraitWithAPortraitRequest)
{
    UpdateScreenSize(1136, 640, 3);
    screen.RequestResolution(1136, 640, -1, -1);
    screen.RequestOrientation(kPortrait);
    const ScreenState& state = GetScreenState();
    EXPECT_EQ(state.requestedWidth, 640);
    EXPECT_EQ(state.requestedHeight, 1136);
    EXPECT_EQ(state.orientationRequestPending, 1);
    EXPECT_EQ(state.autorotationRequested, 0);
    EXPECT_EQ(screen.GetRequestedOrientation(), kPortrait);

    // While that request is pending a new size is turned to it, not to the current orientation.
    screen.RequestResolution(1136, 640, -1, -1);
    EXPECT_EQ(state.requestedWidth, 640);
    EXPECT_EQ(state.requestedHeight, 1136);
    EXPECT_TRUE(screen.SetResolutionImmediate(1, 1, false, 60)) << "accepted, the views rebuild";

    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(state.autorotationRequested, 1);
}

TEST_F(ScreenManagerIPhoneTest, TheSizeIsTheReportedOneUnlessRequested)
{
    UpdateScreenSize(1334, 750, 3);
    EXPECT_EQ(screen.GetWidth(), 1334);
    EXPECT_EQ(screen.GetHeight(), 750);
    UpdateScreenSize(750, 1334, 1);
    EXPECT_EQ(screen.GetWidth(), 750);
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 750);
    EXPECT_EQ(current.height, 1334);
    EXPECT_EQ(current.refreshRate, 60);
    EXPECT_EQ(screen.GetScreenOrientation(), 1);

    screen.RequestResolution(568, 320, -1, -1);
    EXPECT_EQ(GetScreenState().requestedWidth, 320) << "turned to the current portrait";
    UpdateScreenSize(750, 1334, 1);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 568);

    dynamic_array<Resolution> resolutions(kMemTempAlloc);
    resolutions.push_back(current);
    screen.GetResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
}

TEST_F(ScreenManagerIPhoneTest, OnlyMinusOneTurnsTheIdleTimerOff)
{
    const int32_t values[] = {-1, -2, 0, 15, 1};
    for (int32_t value : values)
    {
        screen.SetSleepTimeout(value);
        EXPECT_EQ(uikit::Application::Shared().idleTimerDisabled, value == -1) << value;
        EXPECT_EQ(screen.GetSleepTimeout(), value == -1 ? -1 : 15) << value;
    }
}

TEST_F(ScreenManagerIPhoneTest, SettingTheOrientationDirectlyIsRefused)
{
    UpdateScreenSize(1136, 640, 4);
    testing::internal::CaptureStdout();
    screen.SetScreenOrientation(kPortrait);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 4);
}

TEST(OrientationSupport, OrientationAfterATurn)
{
    struct Case
    {
        double degrees;
        int32_t after[4];
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4}},   {180, {2, 1, 4, 3}},  {-180, {2, 1, 4, 3}},
        {90, {3, 4, 2, 1}},  {-90, {4, 3, 1, 2}},  {89.7, {3, 4, 2, 1}},
    };
    for (const Case& c : cases)
        for (int32_t o = 1; o <= 4; ++o)
            EXPECT_EQ(OrientationAfterTransform(o, Turn(c.degrees)), c.after[o - 1]) << c.degrees << " from " << o;

    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(7, Turn(90)), 7);
    EXPECT_EQ(OrientationAfterTransform(0, Turn(0)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");
    EXPECT_DEATH(OrientationAfterTransform(1, Turn(45)), "rotDeg == 0 \\|\\| rotDeg == 90");
}

TEST(OrientationSupport, TransformsBetweenOrientations)
{
    struct Case
    {
        int32_t from, to;
        double degrees;
    };
    const Case cases[] = {{1, 1, 0}, {1, 3, 90}, {1, 4, -90}, {1, 2, 180}, {3, 4, 180}, {4, 1, 90}, {9, 3, 90}};
    for (const Case& c : cases)
    {
        const uikit::AffineTransform t = TransformBetweenOrientations(c.from, c.to);
        const uikit::AffineTransform expected = Turn(c.degrees);
        EXPECT_NEAR(t.a, expected.a, 1e-9) << c.from << "->" << c.to;
        EXPECT_NEAR(t.b, expected.b, 1e-9) << c.from << "->" << c.to;
    }
    EXPECT_EQ(ClampOrientation(4), 4);
    EXPECT_EQ(ClampOrientation(5), 1);
}

TEST(OrientationSupport, AQuarterTurnSwapsTheViewsBounds)
{
    ResetPlatformFlags();
    uikit::Application::Shared().ResetForTests();
    uikit::ViewController controller;
    uikit::View view({0, 0, 320, 568});
    struct Step
    {
        bool ios8;
        int32_t controllerOrientation, orientation;
        double width, height;
    };
    // The view starts upright; each step turns it from where the last one left it.
    const Step steps[] = {
        {true, 1, 3, 568, 320}, {true, 1, 4, 568, 320}, {true, 1, 1, 320, 568}, {true, 3, 1, 568, 320},
        {true, 3, 3, 320, 568}, {true, 1, 2, 320, 568}, {false, 3, 3, 568, 320},
    };
    for (const Step& s : steps)
    {
        iosAtLeast80 = s.ios8;
        uikit::Application::Shared().statusBarOrientation = s.controllerOrientation;
        ApplyOrientationTransform(controller, view, s.orientation);
        EXPECT_NEAR(view.bounds().width, s.width, 1e-6) << s.controllerOrientation << "->" << s.orientation;
        EXPECT_NEAR(view.bounds().height, s.height, 1e-6) << s.controllerOrientation << "->" << s.orientation;
    }
    ResetPlatformFlags();
    uikit::Application::Shared().ResetForTests();
}
