/*
 * Checks how the Linux screen manager collects resolution, orientation and cursor requests and
 * when they take effect. A requested resolution waits for ApplyRequestedChanges, which passes one
 * complete mode to SetResolutionImmediate and uses the request up whether or not the change
 * succeeds. RecordingScreen logs or replaces the platform operations where a case needs to see the
 * calls; the other cases use ScreenManagerLinux as it is. Screen dimming, the orientation refresh
 * count, the platform's screen list and the global manager are process-wide, so the cases touching
 * them compare with a starting count or put things back.
 */
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include "Platform/Display/PlatformDisplay.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the calls the base class makes to the platform's operations.
class RecordingScreen : public ScreenManagerLinux
{
public:
    std::vector<std::string> calls;
    bool failChanges = false;
    bool lastShowCursor = false;
    int32_t cursorLockMode = 0;

    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refresh) override
    {
        calls.push_back("set " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        (fullscreen ? "full" : "window") + " " + std::to_string(refresh));
        // A refusal skips the base class altogether, so the stored size stays as it was and the
        // caller sees just the false.
        return failChanges ? false
                           : ScreenManagerLinux::SetResolutionImmediate(width, height, fullscreen, refresh);
    }
    int32_t GetWidth() override
    {
        // Size reads are logged too and may come before the change itself, which is why the cases
        // look at calls.back() for the "set" entry.
        calls.push_back("width");
        return ScreenManagerLinux::GetWidth();
    }
    int32_t GetHeight() override
    {
        calls.push_back("height");
        return ScreenManagerLinux::GetHeight();
    }
    void SetShowCursor(bool show) override
    {
        lastShowCursor = show;
        // Writes the field directly instead of calling the base class. A caller that shows the
        // cursor for a moment therefore has to restore the field itself, and the cursor case
        // checks that it does.
        m_ShowCursor = show;
    }
    int32_t GetCursorLockMode() override { return cursorLockMode; }
    void SetCursorLock(bool locked) override { calls.push_back(locked ? "lock" : "unlock"); }
};

TEST(ScreenManager, StartsWithNoRequestAndTheGivenSurface)
{
    ScreenManagerLinux screen;
    EXPECT_EQ(1136, screen.GetWidth());
    EXPECT_EQ(640, screen.GetHeight());
    EXPECT_FALSE(screen.HasPendingRequest());
    EXPECT_FALSE(screen.GetIsFullscreen());
    EXPECT_EQ(kPortrait, screen.GetScreenOrientation());
    EXPECT_EQ(0, screen.GetRequestedOrientation());
    EXPECT_EQ(0u, screen.GetEnabledOrientations());
    EXPECT_TRUE(screen.GetShowCursorField());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInsideScreen());
    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(1136, current.width);
    EXPECT_EQ(60, current.refreshRate);
    EXPECT_EQ(1136, screen.GetDisplayResolution().width);
    dynamic_array<Resolution> list;
    // The list starts with one entry, so an empty result proves that GetResolutions clears what it
    // is given.
    list.push_back(current);
    screen.GetResolutions(list);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(screen.IsStereoscopic());

    ScreenManagerLinux small(320, 200);
    EXPECT_EQ(320, small.GetWidth());
    EXPECT_EQ(200, small.GetHeight());
}

TEST(ScreenManager, FrameStepWithoutRequestDoesNothing)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.ApplyRequestedChanges());
    // Even the size reads are logged, so an empty list means that an idle frame asks the platform
    // for nothing.
    EXPECT_TRUE(screen.calls.empty());
}

TEST(ScreenManager, PartialRequestKeepsTheRestAndClearsAfterOneFrame)
{
    RecordingScreen screen;
    // A value of -1 leaves that part as it is. The height stays 640, and the mode that is finally
    // set also keeps the window and the 60 refresh rate.
    screen.RequestResolution(800, -1, -1, -1);
    EXPECT_EQ(800, screen.GetRequestedSurfaceWidth());
    EXPECT_EQ(640, screen.GetRequestedSurfaceHeight());
    EXPECT_TRUE(screen.ApplyRequestedChanges());
    ASSERT_FALSE(screen.calls.empty());
    EXPECT_EQ("set 800x640 window 60", screen.calls.back());
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_FALSE(screen.HasPendingRequest());
    // Emptied so that the second step can show the request was used up by the first.
    screen.calls.clear();
    EXPECT_FALSE(screen.ApplyRequestedChanges());
    EXPECT_TRUE(screen.calls.empty());

    // The size parts are missing now, so the mode builds on the 800x640 applied above and not on
    // the starting size.
    screen.RequestResolution(-1, -1, 1, 30);
    EXPECT_TRUE(screen.ApplyRequestedChanges());
    EXPECT_EQ("set 800x640 full 30", screen.calls.back());
    EXPECT_TRUE(screen.GetIsFullscreen());
    // Any value other than 1 asks for a window.
    screen.RequestResolution(-1, -1, 2, -1);
    EXPECT_TRUE(screen.ApplyRequestedChanges());
    EXPECT_FALSE(screen.GetIsFullscreen());
}

TEST(ScreenManager, FailedResolutionChangeIsReportedAsFailure)
{
    struct Case
    {
        int32_t width, height;
        bool applied;
    };
    // Each side has to lie between 1 and 16384, both ends included: 16384x1 and 1x1 are applied,
    // 16385x100 is refused. One bad side refuses the pair, and -5 is refused as a size where -1
    // would mean keeping the height.
    const Case cases[] = {{1024, 768, true}, {0, 768, false},     {1024, -5, false},
                          {16384, 1, true},  {16385, 100, false}, {1, 1, true}};
    for (const Case& c : cases)
    {
        ScreenManagerLinux screen;
        screen.RequestResolution(c.width, c.height, -1, -1);
        EXPECT_EQ(c.applied, screen.ApplyRequestedChanges()) << c.width << "x" << c.height;
        // A refused change leaves both sides at their starting values, so 1024x-5 does not apply
        // the good width alone.
        EXPECT_EQ(c.applied ? c.width : 1136, screen.GetWidth());
        EXPECT_EQ(c.applied ? c.height : 640, screen.GetHeight());
        // Either way the request is used up.
        EXPECT_FALSE(screen.HasPendingRequest());
    }
    RecordingScreen refusing;
    // The size of 900x600 lies within the limits, so the failure can come just from the override's
    // false, which has to reach the caller of ApplyRequestedChanges.
    refusing.failChanges = true;
    refusing.RequestResolution(900, 600, 0, 60);
    EXPECT_FALSE(refusing.ApplyRequestedChanges());
}

TEST(ScreenManager, RequestCurrentResolutionResolvesMissingParts)
{
    RecordingScreen screen;
    screen.RequestResolution(-1, 480, -1, -1);
    // Completes the waiting request instead of replacing it: the height of 480 survives and the
    // missing width becomes the current 1136.
    screen.RequestCurrentResolution();
    EXPECT_TRUE(screen.ApplyRequestedChanges());
    EXPECT_EQ("set 1136x480 window 60", screen.calls.back());
}

TEST(ScreenManager, OrientationMaskBitsAndRefreshes)
{
    ScreenManagerLinux screen;
    // The count is process-wide and other cases may have raised it, so the case measures the
    // difference from here.
    const int refreshes = GetPlatformOrientationRefreshCount();
    screen.SetAllowOrientation(kAutorotateToPortrait | kAutorotateToPortraitUpsideDown |
                                   kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight,
                               true);
    screen.SetAllowOrientation(kAutorotateToLandscapeLeft, false);
    // Portrait is bit 1, upside down 2, landscape left 4 and landscape right 8. All four set make
    // 15, and taking out the left one leaves 11.
    EXPECT_EQ(1u | 2u | 8u, screen.GetEnabledOrientations());
    // One refresh per call: the first call sets four bits at once and still counts once.
    EXPECT_EQ(refreshes + 2, GetPlatformOrientationRefreshCount());

    struct Case
    {
        AutorotationSettings settings;
        uint32_t mask;
    };
    // The third flag gives bit 8 and the fourth bit 4, so the settings list the two landscapes in
    // the opposite order to the mask bits.
    const Case cases[] = {{{false, false, true, false}, 8u},
                          {{true, false, false, false}, 1u},
                          {{false, true, false, true}, 2u | 4u},
                          {{true, true, true, true}, 15u},
                          {{false, false, false, false}, 0u}};
    for (const Case& c : cases)
    {
        // The settings replace the mask. The same screen goes from 8 to 1 between the first two
        // rows, where adding bits would give 9.
        screen.SetAllowedOrientationsFromSettings(c.settings);
        EXPECT_EQ(c.mask, screen.GetEnabledOrientations());
    }
}

TEST(ScreenManager, OrientationRequestsFromSettings)
{
    // Indexed by the stored settings value. As in the mask settings, landscape right comes before
    // landscape left.
    const int32_t expected[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    for (int32_t value = 0; value < 4; ++value)
    {
        ScreenManagerLinux screen;
        screen.RequestOrientationFromSettings(value);
        EXPECT_EQ(expected[value], screen.GetRequestedOrientation());
    }
    // Values outside 0 to 3 make no request, so the requested orientation keeps its initial 0. The
    // screen is new for each value, so an earlier request cannot hide a wrong one.
    for (int32_t value : {4, -1, 9})
    {
        ScreenManagerLinux screen;
        screen.RequestOrientationFromSettings(value);
        EXPECT_EQ(0, screen.GetRequestedOrientation());
    }
    ScreenManagerLinux screen;
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(kAutoRotation, screen.GetRequestedOrientation());
    screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(kLandscapeLeft, screen.GetScreenOrientation());
}

TEST(ScreenManager, CursorInsideScreenKeepsTheScriptsShowCursorChoice)
{
    RecordingScreen screen;
    screen.SetShowCursor(false);
    // Entering the screen shows the cursor although the script hid it. The override has then
    // written true into the field, so the manager must put the script's false back afterwards.
    screen.SetCursorInsideScreen(true);
    EXPECT_TRUE(screen.GetCursorInsideScreen());
    EXPECT_TRUE(screen.lastShowCursor);
    EXPECT_FALSE(screen.GetShowCursorField());
    screen.cursorLockMode = 1;
    screen.SetCursorInsideScreen(false);
    // On leaving, the cursor is hidden again, in line with the choice kept in the field.
    EXPECT_FALSE(screen.lastShowCursor);

    screen.SetAllowCursorLock(true);
    // Neither the cursor moves above nor allowing the lock touches the lock or reads the size.
    // Withdrawing the permission releases the lock with exactly one call.
    EXPECT_TRUE(screen.calls.empty());
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    ASSERT_EQ(1u, screen.calls.size());
    EXPECT_EQ("unlock", screen.calls[0]);
}

TEST(ScreenManager, SleepTimeoutFollowsTheIdleTimer)
{
    ScreenManagerLinux screen;
    screen.SetSleepTimeout(kSleepTimeoutNever);
    EXPECT_FALSE(IsScreenDimmingAllowed());
    EXPECT_EQ(kSleepTimeoutNever, screen.GetSleepTimeout());
    // Coming second, this also leaves dimming allowed for the cases that follow, since the flag is
    // process-wide.
    screen.SetSleepTimeout(kSleepTimeoutSystemSetting);
    EXPECT_TRUE(IsScreenDimmingAllowed());
    EXPECT_EQ(kSleepTimeoutSystemSetting, screen.GetSleepTimeout());
    EXPECT_EQ(GetPlatformScreenDPI(), screen.GetDPI());
}

TEST(ScreenManager, ProcessWideInstanceAndDisplaySizes)
{
    // Holds just if no earlier case left a global manager behind, so whoever creates one has to
    // release it. Without a manager even display 0 has no size.
    EXPECT_EQ(nullptr, FindScreenManager());
    Rectf size;
    EXPECT_FALSE(GetDisplaySize(0, size));
    CreateScreenManager(1024, 768);
    ASSERT_NE(nullptr, FindScreenManager());
    ASSERT_TRUE(GetDisplaySize(0, size));
    EXPECT_EQ(Rectf(0, 0, 1024, 768).width, size.width);
    EXPECT_EQ(768.0f, size.height);
    EXPECT_EQ(0.0f, size.x);
    // Display 0 takes its size from the manager, while a further display has to be in the
    // platform's screen list, which has no second entry yet.
    EXPECT_FALSE(GetDisplaySize(1, size));

    const int32_t screens[2][2] = {{1136, 640}, {1920, 1080}};
    SetPlatformScreens(screens, 2);
    ASSERT_TRUE(GetDisplaySize(1, size));
    EXPECT_EQ(1920.0f, size.width);
    EXPECT_EQ(1080.0f, size.height);
    EXPECT_FALSE(GetDisplaySize(2, size));
    // Cuts the process-wide list back to one screen, so later cases do not see the second display.
    SetPlatformScreens(screens, 1);

    // Replacing the platform's list, whose first entry is 1136x640, leaves the manager's own size
    // alone.
    EXPECT_EQ(1024, GetScreenManager().GetWidth());
    ReleaseScreenManager();
    EXPECT_EQ(nullptr, FindScreenManager());
    // Releasing again with no manager left has to be accepted.
    ReleaseScreenManager();
}
} // namespace
