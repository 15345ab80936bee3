/*
 * Drives whole frames through PlayerLoop with a recording graphics device and checks the order in
 * which a frame begins, ends, presents and resets its statistics. SetUp hands the device to
 * CreateGfxDevice through a factory, installs the loop callbacks and runs one frame to settle the
 * present flags; the Frame helper then sets the rendering and batch flags ahead of each loop. The
 * device appends its calls to one shared event list, so a case clears that list before a frame it
 * wants to judge alone. The last case uses none of this and queries platform choices directly.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_StageEvents;
GfxDevice* s_NextDevice = nullptr;

// A device that records what the frame asks of it; it may present late or be lost.
class RecordingDevice final : public NullGfxDevice
{
public:
    RecordingDevice() { m_RendererId = kGfxRendererOpenGLES3x; }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        s_StageEvents.push_back("handleInvalid");
        // With false here the loop gives up the frame, which is what the lost device case relies
        // on.
        return false;
    }
    void BeginFrame() override
    {
        s_StageEvents.push_back("begin");
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        s_StageEvents.push_back("end");
        NullGfxDevice::EndFrame();
    }
    void PresentFrame() override
    {
        s_StageEvents.push_back("present");
        NullGfxDevice::PresentFrame();
    }
    bool IsPresentAtEndOfFrame() override { return presentsAtEnd; }
    void ResetFrameStats() override { s_StageEvents.push_back("resetStats"); }

    // Both flags are read through the virtual calls above, so a case can change the device's
    // behaviour between two frames.
    bool valid = true;
    bool presentsAtEnd = true;
};

// The factory is a plain function and carries no device of its own, so s_NextDevice must be filled
// before CreateGfxDevice runs.
GfxDevice* TakeNextDevice(int)
{
    return s_NextDevice;
}

class PlayerLoopStages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_StageEvents.clear();
        CreateJobSystemQueue();
        m_Device = PLIMO_NEW(RecordingDevice, kMemGfxDevice)();
        s_NextDevice = m_Device;
        SetGfxDeviceFactory(&TakeNextDevice);
        SetBatchMode(false);
        SetSelectedRenderingAPI(3);
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs without a
        // device.
        ASSERT_NE(nullptr, CreateGfxDevice(0));
        ClearPlayerLoopCallbacks();
        InstallPlayerLoopCallbacks();
        // The behaviour managers come with the engine classes, which these cases do not start.
        PlayerLoopCallbacks[40] = PlayerLoopCallbacks[60] = PlayerLoopCallbacks[73] = nullptr;
        // A 640x480 screen with the mouse on its bottom edge.
        CreateScreenManager(640, 480);
        // The y of 480 equals the screen height, so the edge itself has to count as inside for the
        // cursor to be tracked.
        m_Input->SetMousePosition(10.0f, 480.0f);
        // Settle the start-up values of the present flags.
        Frame(true, false);
        // Drops the settling frame's events, so a case's list starts with its own first frame.
        s_StageEvents.clear();
    }
    void TearDown() override
    {
        // The callbacks go first, so none is installed any more when the screen manager and the
        // device are taken down. The job queue was made first and goes last.
        ClearPlayerLoopCallbacks();
        ReleaseScreenManager();
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        SetBatchMode(false);
        SetPlayerRenderingEnabled(true);
        DestroyJobSystemQueue();
    }
    static void Frame(bool renderingEnabled, bool batchMode)
    {
        SetPlayerRenderingEnabled(renderingEnabled);
        SetBatchMode(batchMode);
        PlayerLoop();
    }
    RecordingDevice* m_Device = nullptr;
    ScopedManager<InputManager> m_Input{kInputManager};
};
} // namespace

TEST_F(PlayerLoopStages, RenderingBatchAndDisabledFramesDrawPresentAndStepCamerasAsTheyMay)
{
    struct Case
    {
        const char* name;
        bool renderingEnabled;
        bool batchMode;
        std::vector<std::string> events;
        bool cursorTracked;
    };
    // Batch mode wins over the rendering flag: with both on, the frame neither draws nor tracks
    // the cursor. Disabled rendering alone stops the drawing but still tracks the cursor. The
    // statistics are reset in all four rows.
    const Case cases[] = {
        {"rendering", true, false, {"begin", "end", "present", "resetStats"}, true},
        {"batch mode", true, true, {"resetStats"}, false},
        {"rendering disabled (paused)", false, false, {"resetStats"}, true},
        {"disabled and batch", false, true, {"resetStats"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_StageEvents.clear();
        // Cleared before the frame, so a true afterwards comes from this frame's own tracking and
        // not from the row before.
        GetScreenManager().SetCursorInsideScreen(false);
        Frame(c.renderingEnabled, c.batchMode);
        EXPECT_EQ(c.events, s_StageEvents);
        EXPECT_EQ(c.cursorTracked, GetScreenManager().GetCursorInsideScreen());
        EXPECT_FALSE(m_Device->IsInsideFrame());
    }
}

TEST_F(PlayerLoopStages, ALostDeviceSkipsRenderingWithOneLogEntryPerFrame)
{
    LogCapture log;
    m_Device->valid = false;
    for (int frame = 0; frame < 2; ++frame)
        Frame(true, false);
    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    for (const auto& entry : entries)
    {
        EXPECT_EQ("Skipped rendering frame because GfxDevice is in invalid state (device lost)",
                  entry.message);
        EXPECT_EQ(782, entry.line);
    }
    // The settling frame in SetUp did begin, but its events were cleared, so the count covers just
    // the two lost frames.
    EXPECT_EQ(0, std::count(s_StageEvents.begin(), s_StageEvents.end(), "begin"));
}

TEST_F(PlayerLoopStages, ALatePresentingDeviceShowsTheFrameAtTheStartOfTheNextUnlessTheScreenChanged)
{
    m_Device->presentsAtEnd = false;
    // A frame rendered before the change is presented at the start of the next frame only.
    Frame(true, false);
    // With a late present the statistics are reset before the drawing; a device that presents at
    // the end has them reset after its present.
    EXPECT_EQ((std::vector<std::string>{"resetStats", "begin", "end"}), s_StageEvents);
    EXPECT_TRUE(IsFrameAwaitingPresent());

    s_StageEvents.clear();
    GetScreenManager().RequestResolution(800, 600, -1, -1);
    Frame(true, false);
    EXPECT_EQ((std::vector<std::string>{"present", "resetStats", "begin", "end"}), s_StageEvents);
    // The screen change drops the drawn frame and forces the next one out at its end.
    EXPECT_FALSE(IsFrameAwaitingPresent());
    EXPECT_TRUE(IsForcedPresent());

    s_StageEvents.clear();
    Frame(true, false);
    // The device still answers false to presenting at the end, so the closing present comes from
    // the forced flag alone, and this frame uses the flag up.
    EXPECT_EQ((std::vector<std::string>{"resetStats", "begin", "end", "present"}), s_StageEvents);
    EXPECT_FALSE(IsForcedPresent());
}

TEST(PlatformQueries, RenderingAPIsFollowTheBuildSettingsAndDisplayLinkRateTheTarget)
{
    struct Case
    {
        std::vector<int> configured;
        int maxCount;
        std::vector<int> selected;
    };
    // Here 16 gives 4, 8 gives 2 and 11 gives 3, in configured order, while 99 adds nothing. A
    // limit of 1 cuts {8, 16} to its first entry. An empty list falls back to {2}, and 17 on its
    // own ends there too.
    const Case cases[] = {
        {{16, 8}, 3, {4, 2}}, {{17}, 3, {2}}, {{8, 16}, 1, {2}}, {{}, 2, {2}}, {{11, 99, 16}, 3, {3, 4}},
    };
    ScopedManager<BuildSettings> settings(kBuildSettings);
    for (const Case& c : cases)
    {
        // One settings object serves all rows, so the previous row's list has to go first.
        settings->m_GraphicsAPIs.clear();
        for (int api : c.configured)
            settings->m_GraphicsAPIs.push_back(api);
        // The limits in the table go up to 3, so four slots are enough; the comparison takes just
        // the first count entries.
        int apis[4] = {};
        const int count = SelectRenderingAPIs(c.maxCount, apis);
        EXPECT_EQ(c.selected, std::vector<int>(apis, apis + count));
    }
    // The target frame rate stays -1, so the display link runs at 30.
    EXPECT_EQ(-1, GetTargetFrameRate());
    EXPECT_EQ(30, GetDisplayLinkFrameRate());
}
