/*
 * Exercises graphics device start-up: turning command line options and build settings into a
 * threading mode and a renderer, creating and destroying the device, tracking which thread owns
 * the real one, and sharing one dynamic vertex buffer. Most tests swap in a factory that returns
 * recording devices, so the results can be checked without real graphics hardware. The command
 * line, OS version, factory, selected API and hooks are process-wide, so tests set them before the
 * call under test and put them back afterwards. Table-driven tests apply the inputs of each row
 * and then compare the outcome.
 */
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/Tests/GameManagerScope.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The command line keeps the argument array, so it lives here.
std::vector<const char*> s_Arguments;

// Replaces the whole argument list and parses it again. The strings are not copied, so callers
// must pass pointers that outlive the parse; the tests use literals.
void SetArguments(const std::vector<const char*>& args)
{
    // The first entry stands where a program name goes, so the test's options start at index 1.
    s_Arguments.assign(1, "plimo-player");
    s_Arguments.insert(s_Arguments.end(), args.begin(), args.end());
    // Must follow the insert, which may move the array; parsing again hands over the current
    // pointer and count.
    ParseCommandLine(int(s_Arguments.size()), s_Arguments.data());
}

// Declared first in a test so that its destructor also runs when an assertion returns early,
// leaving a command line without options.
struct CommandLineScope
{
    ~CommandLineScope() { SetArguments({}); }
};

// The build's settings in their manager slot while it exists, listing the given graphics APIs.
class BuildSettingsScope
{
public:
    explicit BuildSettingsScope(const std::vector<int32_t>& graphicsAPIs) : m_Settings(kBuildSettings)
    {
        // Order is kept, which lets a test list the same APIs both ways round.
        for (int32_t api : graphicsAPIs)
            m_Settings->m_GraphicsAPIs.push_back(api);
    }

private:
    GameManagerScope<BuildSettings> m_Settings;
};

GfxDevice* MakeRecordingDevice(int renderer)
{
    // The caller owns the result and must free it with the same kMemGfxDevice label.
    return PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(GfxDeviceRenderer(renderer));
}

// Hands out chunks from a fixed block; counts how many were made.
std::atomic<int> s_VBOsCreated{0};

class CountingVBO final : public DynamicVBO
{
public:
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle&, bool) override { return nullptr; }

protected:
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle&) override
    {
        // Vertices and indices get the same block, so they overlap. That is enough here because
        // nothing is drawn; a request above 256 bytes gets null, which is how a test provokes a
        // failed chunk.
        return bytes <= sizeof(m_Block) ? m_Block : nullptr;
    }
    void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle&) override
    {
        return bytes <= sizeof(m_Block) ? m_Block : nullptr;
    }
    void SubmitChunkRanges(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    unsigned char m_Block[256];
};

class VBODevice final : public RecordingGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override
    {
        // Counted before the sleep, so a second thread that got in during the wait would raise the
        // total to 2. The counter is atomic because two threads may arrive together.
        ++s_VBOsCreated;
        // Widen the window in which a second thread could also create one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return PLIMO_NEW(CountingVBO, kMemGfxDevice)();
    }
};
} // namespace

TEST(GfxDeviceCreation, OptionsProcessorsRunKindAndRendererGiveTheModeAndClientFlags)
{
    CommandLineScope restore;
    struct Case
    {
        std::vector<const char*> args;
        // Passed in rather than read from the machine, so the rows give the same result on any
        // host.
        int processors;
        int renderer;
        GfxThreadingMode mode;
        uint32_t flags;
    } cases[] = {
        // Direct wins over the others, whatever their order.
        {{"-force-gfx-mt", "-force-gfx-direct"}, 4, kGfxRendererMetal, kGfxThreadingModeDirect, 5},
        {{"-force-gfx-st", "-force-gfx-mt"}, 4, kGfxRendererMetal, kGfxThreadingModeNonThreaded, 0},
        {{"-FORCE-GFX-MT"}, 1, kGfxRendererMetal, kGfxThreadingModeThreaded, 1},
        // Automatic: threaded only with several processors in an interactive run.
        {{}, 4, kGfxRendererMetal, kGfxThreadingModeAuto, 1},
        {{}, 1, kGfxRendererMetal, kGfxThreadingModeAuto, 0},
        {{"-batchmode"}, 4, kGfxRendererMetal, kGfxThreadingModeAuto, 0},
        {{"-runTests"}, 4, kGfxRendererMetal, kGfxThreadingModeAuto, 0},
        {{"-automated"}, 4, kGfxRendererMetal, kGfxThreadingModeAuto, 0},
        // OpenGL ES and desktop GL never get a client.
        {{"-force-gfx-mt"}, 4, kGfxRendererOpenGLES3x, kGfxThreadingModeThreaded, 5},
        {{}, 4, kGfxRendererOpenGLES20, kGfxThreadingModeAuto, 5},
        {{"-force-gfx-st"}, 4, kGfxRendererOpenGLCore, kGfxThreadingModeNonThreaded, 4},
    };
    for (const Case& c : cases)
    {
        // Has to come before both calls below: the mode and the interactive check depend on the
        // options just parsed.
        SetArguments(c.args);
        const GfxThreadingMode mode = ReadGfxThreadingModeOptions();
        SCOPED_TRACE(testing::Message() << (c.args.empty() ? "" : c.args[0]) << " cpus " << c.processors
                                        << " renderer " << c.renderer);
        EXPECT_EQ(c.mode, mode);
        // The GL renderers add 4 to what the mode gives: threaded is 1 + 4 = 5, and non-threaded
        // is 0 + 4 = 4. Direct mode gives 5 even on Metal.
        EXPECT_EQ(c.flags,
                  ComputeGfxDeviceClientFlags(mode, c.processors, IsInteractiveSession(), c.renderer));
    }
}

TEST(GfxDeviceCreation, GraphicsJobsOptionSetsThePlayerSettings)
{
    CommandLineScope restore;
    struct Case
    {
        std::vector<const char*> args;
        bool jobsBefore;
        // The native and legacy rows start from the opposite mode, so a missed write would show.
        // An unknown or absent value still turns jobs on but leaves the mode alone, and "off"
        // leaves it alone too.
        int modeBefore;
        bool jobs;
        int mode;
    } cases[] = {
        {{"-force-gfx-jobs", "native"}, false, 1, true, 0},
        {{"-force-gfx-jobs", "legacy"}, false, 0, true, 1},
        {{"-force-gfx-jobs", "off"}, true, 1, false, 1},
        {{"-force-gfx-jobs", "sometimes"}, false, 1, true, 1},
        {{"-force-gfx-jobs"}, false, 1, true, 1},
        {{}, false, 1, false, 1},
    };
    for (const Case& c : cases)
    {
        SetArguments(c.args);
        bool jobs = c.jobsBefore;
        int32_t mode = c.modeBefore;
        // Both arguments are updated in place; without the option they keep their earlier values.
        ApplyGraphicsJobsOption(jobs, mode);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        EXPECT_EQ(c.jobs, jobs);
        EXPECT_EQ(c.mode, mode);
    }
}

TEST(GfxDeviceCreation, RenderingAPIChoosesTheRendererAndTheDeviceIsDirect)
{
    // Indexed by API number: 2, 3 and 4 have a renderer, while 0, 1 and 5 give the null one.
    const int expected[] = {kGfxRendererNull,       kGfxRendererNull,  kGfxRendererOpenGLES20,
                            kGfxRendererOpenGLES3x, kGfxRendererMetal, kGfxRendererNull};
    for (int api = 0; api < 6; ++api)
        EXPECT_EQ(expected[api], RendererFromRenderingAPI(api)) << api;

    // With a working factory installed, a null device below means the renderer number itself was
    // refused.
    SetGfxDeviceFactory(&MakeRecordingDevice);
    for (int renderer : {4, 9, 10, 12, 15, 18})
        EXPECT_EQ(nullptr, CreateRealGfxDevice(renderer, false)) << renderer;

    // The application controller hears once that graphics started, for current and detached devices.
    static int s_GfxInited;
    // Static so that the captureless lambda can reach it, and therefore reset by hand in case the
    // test is repeated in one process.
    s_GfxInited = 0;
    AppControllerGraphicsHooks appController;
    appController.callbackGfxInited = [] { ++s_GfxInited; };
    SetAppControllerGraphicsHooks(appController);

    SetSelectedRenderingAPI(2);
    ASSERT_NE(nullptr, CreateGfxDevice(0));
    EXPECT_EQ(1, s_GfxInited);
    EXPECT_EQ(kGfxRendererOpenGLES20, CurrentGfxDevice().GetRenderer());
    // Both accessors give the same object, so no client device sits in front of the real one.
    EXPECT_EQ(&CurrentGfxDevice(), &RenderThreadGfxDevice());
    EXPECT_EQ(0, GetGfxThreadingModeInEffect());
    DestroyGfxDevice();

    // A device made without becoming current is handed back only.
    GfxDevice* detached = CreateGfxDevice(kGfxCreateNotCurrent);
    ASSERT_NE(nullptr, detached);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(2, s_GfxInited);
    // It never became the current device, so the test frees it itself.
    PLIMO_DELETE(detached, kMemGfxDevice);
    SetAppControllerGraphicsHooks(AppControllerGraphicsHooks());
    SetSelectedRenderingAPI(0);
    SetGfxDeviceFactory(nullptr);
}

TEST(GfxDeviceCreation, MetalIsRefusedOnTheTwoBrokenOSVersionsUnlessForced)
{
    CommandLineScope restore;
    SetGfxDeviceFactory(&MakeRecordingDevice);
    // Expected for refusals in an interactive run; the -batchmode and -runTests rows are refused
    // without it.
    const char* kWarning = "Metal support disabled for macOS versions 10.12.2 and 10.12.3\n";
    const int32_t kMetal = 4, kOpenGLES3 = 3;
    struct Case
    {
        const char* version; // null: the device's own
        std::vector<const char*> args;
        std::vector<int32_t> buildAPIs; // empty: no build settings loaded
        bool created;
        bool warned;
    } cases[] = {
        {"10.12.2", {}, {}, false, true},
        {"10.12.3", {}, {}, false, true},
        {"10.12.1", {}, {}, true, false},
        {"10.12.4", {}, {}, true, false},
        {"10.12.2", {"-force-metal"}, {}, true, false},
        {"10.12.3", {"-batchmode"}, {}, false, false},
        {"10.12.3", {"-runTests"}, {}, false, false},
        // A build that lists Metal alone has nothing to fall back to.
        {"10.12.2", {}, {kMetal}, true, false},
        {"10.12.3", {}, {kMetal, kOpenGLES3}, false, true},
        {"10.12.3", {}, {kOpenGLES3, kMetal}, false, true},
        // The device's own system version (10.3) is not among them.
        {nullptr, {}, {}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " " << (c.args.empty() ? "" : c.args[0]) << " "
                                        << c.buildAPIs.size() << " APIs");
        SetArguments(c.args);
        SetOSSystemVersion(c.version);
        // Lives for one pass of the loop, so the settings slot is filled only while its own row
        // runs.
        std::unique_ptr<BuildSettingsScope> build;
        if (!c.buildAPIs.empty())
            build = std::make_unique<BuildSettingsScope>(c.buildAPIs);
        fstest::ConsoleCapture quiet;
        LogCapture log;
        GfxDevice* device = CreateRealGfxDevice(kGfxRendererMetal, false);
        EXPECT_EQ(c.created, device != nullptr);
        EXPECT_EQ(c.warned, log.Contains(kWarning, kLogModeWarning));
        if (device != nullptr)
            PLIMO_DELETE(device, kMemGfxDevice);
    }
    SetOSSystemVersion(nullptr);
    SetGfxDeviceFactory(nullptr);
    // Each part takes two decimal digits: 10 * 10000 + 12 * 100 + 2 = 101202. Text after the third
    // number is ignored, and a string with no leading number gives 0.
    EXPECT_EQ(101202, ParseOSVersionNumber("10.12.2"));
    EXPECT_EQ(60100, ParseOSVersionNumber("6.1.0-18-amd64"));
    EXPECT_EQ(0, ParseOSVersionNumber("Darwin"));
}

TEST(GfxDeviceCreation, ConcurrentThreadsAskingTheRealDeviceThreadAgree)
{
    // Each thread is joined before the count is read. While no real device is set, any thread is
    // told yes.
    std::atomic<int> answeredTrue{0};
    std::thread other([&] { answeredTrue += IsRealGfxDeviceThread() ? 1 : 0; });
    other.join();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_EQ(1, answeredTrue.load());

    RecordingGfxDevice real;
    // Setting the device from this thread makes it the owner, so the outsider adds nothing and the
    // count stays at 1.
    SetRealGfxDevice(&real);
    std::thread outsider([&] { answeredTrue += IsRealGfxDeviceThread() ? 1 : 0; });
    outsider.join();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    EXPECT_EQ(1, answeredTrue.load());
    std::thread newOwner(
        [&]
        {
            // Ownership moves to the calling thread, which raises the count to 2 and makes the
            // main thread's next answer false.
            SetRealGfxDeviceThreadOwnership();
            answeredTrue += IsRealGfxDeviceThread() ? 1 : 0;
        });
    newOwner.join();
    EXPECT_EQ(2, answeredTrue.load());
    EXPECT_FALSE(IsRealGfxDeviceThread());
    // Clears the pointer before the stack device goes away and returns to the state where any
    // thread qualifies.
    SetRealGfxDevice(nullptr);
    EXPECT_TRUE(IsRealGfxDeviceThread());
}

TEST(GfxDeviceCreation, ConcurrentFirstUsesOfTheDynamicVBOCreateOne)
{
    s_VBOsCreated = 0;
    VBODevice device;
    DynamicVBO* seen[2] = {};
    // Each thread writes its own array element, and both are joined before the elements are
    // compared, so no lock is needed.
    std::thread a([&] { seen[0] = &device.GetDynamicVBO(); });
    std::thread b([&] { seen[1] = &device.GetDynamicVBO(); });
    a.join();
    b.join();
    EXPECT_EQ(1, s_VBOsCreated.load());
    EXPECT_EQ(seen[0], seen[1]);

    // A chunk handle is good for the frame it was stamped in.
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.BeginChunk(16, 4, 6, kPrimitiveTriangles, &chunk));
    EXPECT_NE(nullptr, chunk.vertexData);
    EXPECT_TRUE(vbo.IsHandleValid(chunk));
    // Moving to the next frame is enough to make the earlier handle stale.
    device.HandleDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    EXPECT_FALSE(vbo.IsHandleValid(chunk));
    // 100 vertices of 16 bytes need 1600 bytes, more than the 256-byte block, so this fails. The
    // handle is still stamped with the current frame, so being valid does not mean that the chunk
    // has memory.
    EXPECT_FALSE(vbo.BeginChunk(16, 100, 0, kPrimitiveTriangles, &chunk));
    EXPECT_TRUE(vbo.IsHandleValid(chunk));
}

TEST(GfxDeviceCreation, FrameStepRunsInThePlayerLoopOnlyWhenTheRenderStepDoesNotRunIt)
{
    struct StepDevice final : RecordingGfxDevice
    {
        bool IsFrameStepInRender() override { return inRender; }
        void HandleDynamicVBOFrame(uint32_t frame) override { frames.push_back(frame); }
        void SyncFrameJobFences() override { ++syncs; }
        bool inRender = true;
        std::vector<uint32_t> frames;
        int syncs = 0;
    };
    StepDevice* device = PLIMO_NEW(StepDevice, kMemGfxDevice)();
    // The factory lambda captures nothing, so it reaches the prepared device through this static.
    static StepDevice* s_Made;
    s_Made = device;
    SetGfxDeviceFactory([](int) -> GfxDevice* { return s_Made; });
    SetSelectedRenderingAPI(3);
    ASSERT_EQ(device, CreateGfxDevice(0));

    // With inRender true, the step records no frame and syncs no fences; the total of 2 below
    // comes from the two later calls.
    GfxDeviceFrameStep();
    EXPECT_TRUE(device->frames.empty());
    device->inRender = false;
    GfxDeviceFrameStep();
    GfxDeviceFrameStep();
    ASSERT_EQ(2u, device->frames.size());
    // Frame numbers come from a running counter, so the test compares neighbours instead of fixed
    // values.
    EXPECT_EQ(device->frames[0] + 1, device->frames[1]);
    EXPECT_EQ(2, device->syncs);

    DestroyGfxDevice();
    // Calling the step with no device must simply return.
    GfxDeviceFrameStep();
    SetSelectedRenderingAPI(0);
    SetGfxDeviceFactory(nullptr);
}
