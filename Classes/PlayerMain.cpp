// plimo-player: the Linux stand-in for the platform layer's application loop. It calls the engine's
// platform entry points in the order the application delegate and the display link would.
//   plimo-player [-bundle <folder holding Data>] [-frames <n>] [-batchmode]
//                [-capture-frame <n>] [-capture-file <path.png>] [engine options...]

#include "Classes/Display/DisplaySurfaceGLES.h"
#include "Classes/Startup/PlayerServices.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef PLIMO_SAMPLE_BUNDLE
#define PLIMO_SAMPLE_BUNDLE "SampleBundle"
#endif

namespace
{
bool s_DisplayLinkRunning = true;

// The main screen, and which presented frame goes to which file (frame 0: none).
PlimoDisplaySurfaceGLES s_MainDisplay;
long s_CaptureFrame = 0;
char s_CaptureFile[PATH_MAX] = {};
bool s_CaptureWritten = false;
bool s_CaptureFailed = false;

void StopDisplayLink()
{
    s_DisplayLinkRunning = false;
}

void EndProcess()
{
    std::exit(0);
}

// The application controller's graphics callbacks: once graphics start, the main screen's surface is built
// on the OpenGL ES device (the null device of batch runs has none); each presented frame goes to the
// frame sink, and the one asked for to its file.
void OnGfxInited()
{
    int32_t width = 0;
    int32_t height = 0;
    if (GetPlatformScreenSize(0, &width, &height))
        BuildDisplaySurfaceGLES(s_MainDisplay, width, height);
}

void OnPresent(const PlimoFrameStats&)
{
    PresentDisplaySurfaceGLES(s_MainDisplay);
    const EAGLFrame frame = EAGLGetLastFrame();
    if (s_CaptureFrame == 0 || s_CaptureWritten || frame.number != static_cast<uint64_t>(s_CaptureFrame))
        return;
    std::string error;
    s_CaptureWritten = true;
    if (!EAGLWritePNG(s_CaptureFile, frame.rgba, frame.width, frame.height, error))
    {
        std::fprintf(stderr, "plimo-player: %s\n", error.c_str());
        s_CaptureFailed = true;
    }
}

// Without batch mode the rendering API is the first of the build's list whose context the platform can
// make; none leaves the null device.
void SelectRenderingAPI()
{
    int apis[4] = {};
    const int count = SelectRenderingAPIs(4, apis);
    for (int i = 0; i < count; ++i)
    {
        EAGLNativeContext probe = EAGLCreateContext(apis[i], nullptr);
        if (probe == nullptr)
            continue;
        EAGLDestroyContext(probe);
        SetSelectedRenderingAPI(apis[i]);
        return;
    }
}

bool ReadCount(const char* option, long& value, int& status)
{
    const core::string text = GetCommandLineValue(option);
    if (text.empty())
        return true;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 0)
    {
        std::fprintf(stderr, "plimo-player: -%s needs a count, got \"%s\"\n", option, text.c_str());
        status = 2;
        return false;
    }
    return true;
}
} // namespace

// The options as plain values: engine strings must be gone before the quit releases the memory
// manager. False (with the exit status) when they are unusable.
static bool ReadOptions(char (&bundlePath)[PATH_MAX], long& frames, int& status)
{
    core::string bundle = GetCommandLineValue("bundle");
    if (bundle.empty())
        bundle = PLIMO_SAMPLE_BUNDLE;
    frames = 0;
    if (!ReadCount("frames", frames, status) || !ReadCount("capture-frame", s_CaptureFrame, status))
        return false;
    const core::string captureFile = GetCommandLineValue("capture-file");
    if (captureFile.size() >= sizeof(s_CaptureFile))
    {
        std::fprintf(stderr, "plimo-player: -capture-file path too long\n");
        status = 2;
        return false;
    }
    if (s_CaptureFrame != 0 && captureFile.empty())
    {
        std::fprintf(stderr, "plimo-player: -capture-frame needs -capture-file\n");
        status = 2;
        return false;
    }
    if (!captureFile.empty())
    {
        std::snprintf(s_CaptureFile, sizeof(s_CaptureFile), "%s", captureFile.c_str());
        if (s_CaptureFrame == 0)
            s_CaptureFrame = 1;
    }
    // The engine is handed an absolute bundle path, as the application bundle always is.
    if (realpath(bundle.c_str(), bundlePath) == nullptr)
    {
        std::fprintf(stderr, "plimo-player: no bundle folder at %s\n", bundle.c_str());
        status = 1;
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    StartPlatformClock(GetPlatformTicks());
    PlatformPreInit(argc, argv);
    // The batch flag is overwritten before every frame; remember what the command line asked for.
    const bool batchMode = IsBatchMode();

    char bundlePath[PATH_MAX];
    long frames = 0;
    int status = 0;
    if (!ReadOptions(bundlePath, frames, status))
        return status;

    InstallPlayerServices(bundlePath);
    PlatformEntryHooks& hooks = GetPlatformEntryHooks();
    hooks.applicationQuitHandler = &EndProcess;
    hooks.playerQuitHandler = &StopDisplayLink;
    AppControllerGraphicsHooks appController;
    appController.callbackGfxInited = &OnGfxInited;
    appController.callbackPresent = &OnPresent;
    SetAppControllerGraphicsHooks(appController);

    PlatformInitApplication(bundlePath);
    if (!batchMode)
        SelectRenderingAPI();
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();

    for (long frame = 0; s_DisplayLinkRunning && (frames == 0 || frame < frames); ++frame)
    {
        PlatformBeforeFrame();
        // The platform layer's touches drive the mouse and the GUI's mouse events.
        SimulateMouseWithTouches(0);
        // Headless: the frame runs with rendering disabled, so nothing is drawn or presented, while
        // time, input, scripts and delayed calls go on.
        PlatformFrameStep(batchMode);
    }
    ReleaseDisplaySurfaceGLES(s_MainDisplay);
    if (s_DisplayLinkRunning)
        PlatformQuit();
    if (s_CaptureFrame != 0 && !s_CaptureWritten)
    {
        std::fprintf(stderr, "plimo-player: frame %ld was never presented, nothing written to %s\n",
                     s_CaptureFrame, s_CaptureFile);
        return 1;
    }
    return s_CaptureFailed ? 1 : 0;
}
