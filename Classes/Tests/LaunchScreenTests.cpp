/*
 * Checks how the launch picture is chosen and shown. The first three tests need no window: they
 * pass made-up devices and orientation flags through MakeLaunchScreenState, LaunchImageFileName
 * and LaunchImageAssetName and compare the names and flags that come out. The last two put a
 * splash screen into a window and follow it from CreateSplashScreen through the activity indicator
 * or a turn to DestroySplashScreen. Both of these work on process-wide state such as the
 * application, the screen and the platform flags, so each resets it before the splash is created.
 */
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The leading 0 is the idiom. The fixed true stands for iOS 7.0 or later, so a case for an older
// system has to clear iosAtLeast70 itself.
LaunchScreenDevice Phone(double width, double height, double scale, bool ios8 = true)
{
    return {0, width, height, scale, true, ios8};
}

// The size is landscape for every tablet case. A Portrait name expected below therefore comes from
// the orientation and the supported flags, not from the shape of the device.
LaunchScreenDevice Tablet(double scale)
{
    return {1, 1024, 768, scale, true, true};
}
} // namespace

TEST(LaunchScreen, ImageFileNamesFollowTheDeviceAndOrientation)
{
    struct Case
    {
        const char* what;
        LaunchScreenDevice device;
        bool portrait, upsideDown, right, left;
        int32_t orientation;
        const char* name;
    };
    // Orientations are 1 portrait, 2 upside down, 3 landscape right and 4 landscape left. An
    // unsupported one falls back to the side the flags allow: the tablet asked for 4 with only
    // portrait set gets the Portrait name, and the one asked for 1 with only landscape left gets
    // the Landscape name. The scale suffix is bounded too: scale 4 still ends in @3x, and the
    // 667-point phone keeps @2x at scale 3.
    const Case cases[] = {
        {"display zoom on a 667-point phone", Phone(375, 667, 3), true, false, false, false, 1,
         "LaunchImage-800-667h@2x"},
        {"568-point phone", Phone(320, 568, 2), true, true, true, true, 3, "LaunchImage-700-568h@2x"},
        {"tablet in landscape", Tablet(2), false, false, true, true, 3, "LaunchImage-700-Landscape@2x~ipad"},
        {"tablet in portrait at scale 1", Tablet(1), true, false, true, false, 2, "LaunchImage-700-Portrait~ipad"},
        {"tablet turned to an unsupported landscape", Tablet(2), true, false, false, false, 4,
         "LaunchImage-700-Portrait@2x~ipad"},
        {"landscape-only tablet asked for portrait", Tablet(2), false, false, false, true, 1,
         "LaunchImage-700-Landscape@2x~ipad"},
        {"736-point phone rotates", Phone(414, 736, 3), true, false, true, true, 3, "LaunchImage-800-Landscape-736h@3x"},
        {"667-point phone at scale 2", Phone(667, 375, 2), true, false, false, false, 1, "LaunchImage-800-667h@2x"},
        {"480-point phone at scale 1", Phone(320, 480, 1), true, false, false, false, 1, "LaunchImage-700"},
        {"scale above 3", Phone(320, 480, 4), true, false, false, false, 1, "LaunchImage-700@3x"},
    };
    for (const Case& c : cases)
    {
        // No storyboard is passed, because the file name belongs to the splash that shows a
        // picture.
        const LaunchScreenState state = MakeLaunchScreenState(c.portrait, c.upsideDown, c.right, c.left, nullptr, c.device);
        EXPECT_EQ(std::string(LaunchImageFileName(c.orientation, state, c.device).c_str()), c.name) << c.what;
    }
    // The same 568-point phone as in the table, but before 7.0: the name loses its 700 part, from
    // LaunchImage-700-568h@2x to LaunchImage-568h@2x.
    LaunchScreenDevice old = Phone(320, 568, 2);
    old.iosAtLeast70 = false;
    const LaunchScreenState state = MakeLaunchScreenState(true, false, false, false, nullptr, old);
    EXPECT_EQ(std::string(LaunchImageFileName(1, state, old).c_str()), "LaunchImage-568h@2x");
    EXPECT_TRUE(LaunchImageAssetName(old).empty()) << "no catalog before 7.0";
}

TEST(LaunchScreen, CatalogNamesFollowTheScreen)
{
    struct Case
    {
        LaunchScreenDevice device;
        const char* name;
    };
    // Idiom 2 is neither phone nor tablet, so it gets the plain name whatever its size.
    LaunchScreenDevice tv = Phone(1920, 1080, 1);
    tv.idiom = 2;
    // The longer side decides, however the phone is held: 568 x 320 gives 568h by its width, 375 x
    // 667 gives 667h by its height. A 480-point phone has no suffix, and the scale never shows in
    // these names.
    const Case cases[] = {{Tablet(2), "LaunchImage~iPad"},         {tv, "LaunchImage"},
                          {Phone(568, 320, 2), "LaunchImage~568h"}, {Phone(375, 667, 2), "LaunchImage~667h"},
                          {Phone(414, 736, 3), "LaunchImage~736h"}, {Phone(320, 480, 2), "LaunchImage"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::string(LaunchImageAssetName(c.device).c_str()), c.name);
}

TEST(LaunchScreen, RotationAndHeldOrientationRules)
{
    struct Case
    {
        const char* what;
        LaunchScreenDevice device;
        bool portrait, upsideDown, right, left;
        const char* storyboard;
        bool rotating, storyboardUsed;
        int32_t splashOrientation;
        // The landscape flags as the state holds them afterwards, which may differ from those
        // passed in.
        bool rightAfter, leftAfter;
    };
    // A splash that cannot rotate is held in one orientation, so supporting portrait drops both
    // landscape flags; the tablet passes the same portrait and landscape flags and keeps them. A
    // storyboard counts only if it is the one for the device's idiom and the system is 8.0 or
    // later. Without one the held splash stays at 1 even where landscape left is the only flag,
    // while the same phone with its storyboard gets 4.
    const Case cases[] = {
        {"landscape-left only with the storyboard", Phone(320, 568, 2), false, false, false, true,
         "LaunchScreen-iPhone", false, true, 4, false, true},
        {"both landscapes with the storyboard", Phone(320, 568, 2), false, false, true, true, "LaunchScreen-iPhone",
         false, true, 3, true, false},
        {"portrait clears the landscapes", Phone(320, 568, 2), true, false, true, true, "LaunchScreen-iPhone", false,
         true, 1, false, false},
        {"landscape without a storyboard", Phone(320, 568, 2), false, false, false, true, nullptr, false, false, 1,
         false, true},
        {"the tablet's storyboard on a phone", Phone(320, 568, 2), false, false, false, true, "LaunchScreen-iPad",
         false, false, 1, false, true},
        {"storyboard before 8.0", Phone(320, 568, 2, false), false, false, false, true, "LaunchScreen-iPhone", false,
         false, 1, false, true},
        {"a tablet keeps every flag", Tablet(2), true, false, true, true, "LaunchScreen-iPad", true, true, 1, true,
         true},
        {"a 736-point phone rotates", Phone(736, 414, 3), false, false, false, true, "LaunchScreen-iPhone", true,
         true, 3, false, true},
    };
    for (const Case& c : cases)
    {
        const LaunchScreenState s = MakeLaunchScreenState(c.portrait, c.upsideDown, c.right, c.left, c.storyboard, c.device);
        EXPECT_EQ(s.rotatingSplash, c.rotating) << c.what;
        EXPECT_EQ(s.useStoryboard, c.storyboardUsed) << c.what;
        EXPECT_EQ(s.splashOrientation, c.splashOrientation) << c.what;
        EXPECT_EQ(s.supportsLandscapeRight, c.rightAfter) << c.what;
        EXPECT_EQ(s.supportsLandscapeLeft, c.leftAfter) << c.what;
    }
}

TEST(LaunchScreen, CoversTheWindowAndReportsTheScreenBeforeTheFirstFrame)
{
    ResetScreenState();
    ResetPlatformFlags();
    uikit::Application::Shared().ResetForTests();
    uikit::Screen::ResetForTests();
    {
        // The window is local to this block and has to outlive the splash, which is destroyed
        // before the block ends.
        const uikit::Screen& main = uikit::Screen::Main();
        uikit::Window window(main.bounds());
        CreateSplashScreen(window);
        SplashScreen* splash = SplashScreen::Instance();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->superview(), &window);
        EXPECT_EQ(window.rootViewController(), SplashScreenController::Instance());
        EXPECT_FALSE(splash->launchImageName().empty());
        EXPECT_NE(splash->imageView(), nullptr);

        // The expected size is the screen mode's pixels, not the points of the window's bounds.
        const ScreenState& state = GetScreenState();
        const uikit::Size pixels = main.currentModeSize();
        EXPECT_EQ(state.actualWidth, static_cast<int32_t>(pixels.width));
        EXPECT_EQ(state.actualHeight, static_cast<int32_t>(pixels.height));
        EXPECT_EQ(state.currentOrientation, pixels.width > pixels.height ? 3 : 1)
            << "the portrait status bar read against the screen's shape";

        ShowActivityIndicator(*splash, -1);
        EXPECT_EQ(GetActivityIndicator(), nullptr) << "a negative style shows none";
        ShowActivityIndicator(*splash, 2);
        ActivityIndicator* indicator = GetActivityIndicator();
        ASSERT_NE(indicator, nullptr);
        EXPECT_TRUE(indicator->isAnimating());
        EXPECT_EQ(indicator->superview(), splash);
        ShowActivityIndicator(*splash, 0);
        // The same pointer has to come back: asking for style 0 while style 2 is showing neither
        // replaces the indicator nor adds a second one.
        EXPECT_EQ(GetActivityIndicator(), indicator) << "one at a time";
        HideActivityIndicator();
        EXPECT_EQ(GetActivityIndicator(), nullptr);

        // Destroying the splash must also detach it from a window that lives on, so the root
        // controller and the subviews are checked while the window still exists.
        DestroySplashScreen();
        EXPECT_EQ(SplashScreen::Instance(), nullptr);
        EXPECT_EQ(SplashScreenController::Instance(), nullptr);
        EXPECT_EQ(window.rootViewController(), nullptr);
        EXPECT_TRUE(window.subviews().empty());
    }
    ResetScreenState();
}

TEST(LaunchScreen, ARotatingSplashFollowsTheTurnAndAHeldOneTurnsBack)
{
    ResetScreenState();
    ResetPlatformFlags();
    // Set after ResetPlatformFlags, since a reset that came later could undo them.
    iosAtLeast70 = iosAtLeast80 = true;
    uikit::Application::Shared().ResetForTests();
    uikit::Screen::ResetForTests();
    for (int32_t idiom : {1, 0})
    {
        uikit::Device::Current().userInterfaceIdiom = idiom;
        const uikit::Screen& main = uikit::Screen::Main();
        uikit::Window window(main.bounds());
        CreateSplashScreen(window);
        SplashScreen* splash = SplashScreen::Instance();
        SplashScreenController* controller = SplashScreenController::Instance();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(GetLaunchScreenState().rotatingSplash, idiom == 1);
        // Taken before the turn, as the reference the held phone's transform is compared with.
        const uikit::AffineTransform held = splash->transform;

        uikit::Application::Shared().statusBarOrientation = 1;
        // The size is empty, so the expected orientation comes from the status bar's 1 and the
        // turn, not from a new shape.
        controller->ViewWillTransitionToSize({0, 0}, 1);
        if (idiom == 1)
        {
            EXPECT_EQ(GetScreenState().currentOrientation, 3) << "a quarter turn from portrait";
            EXPECT_NE(std::string(splash->launchImageName().c_str()).find("~ipad"), std::string::npos);
        }
        else
        {
            // Held: turned back to the splash orientation from wherever the controller now is.
            uikit::Application::Shared().statusBarOrientation = 3;
            // The argument is the orientation being left; the status bar already reports the new
            // one, 3.
            controller->DidRotateFromInterfaceOrientation(1);
            // The a term is the cosine of the rotation, so a quarter turn changes it, for example
            // from 1 to 0.
            EXPECT_NE(splash->transform.a, held.a) << "counter-rotated against the new controller orientation";
        }
        DestroySplashScreen();
        // Puts the status bar orientation back before the phone's round, which would otherwise
        // start with what this round set.
        uikit::Application::Shared().ResetForTests();
    }
    uikit::Device::Current().userInterfaceIdiom = 0;
    ResetPlatformFlags();
    ResetScreenState();
}
