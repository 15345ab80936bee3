// plimo-player: the Linux stand-in for the platform layer's application loop. It calls the engine's
// platform entry points in the order the application delegate and the display link would.
//   plimo-player [-bundle <folder holding Data>] [-frames <n>] [-batchmode] [engine options...]

#include "Classes/Startup/PlayerServices.h"
#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#ifndef PLIMO_SAMPLE_BUNDLE
#define PLIMO_SAMPLE_BUNDLE "SampleBundle"
#endif

namespace
{
bool s_DisplayLinkRunning = true;

void StopDisplayLink()
{
    s_DisplayLinkRunning = false;
}

void EndProcess()
{
    std::exit(0);
}

// The application controller's graphics callbacks. The harness has no window yet, so there is no
// surface to build once graphics start and nowhere to show a presented frame.
void OnGfxInited()
{
}

void OnPresent(const PlimoFrameStats&)
{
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
    const core::string framesText = GetCommandLineValue("frames");
    if (!framesText.empty())
    {
        char* end = nullptr;
        frames = std::strtol(framesText.c_str(), &end, 10);
        if (end == framesText.c_str() || *end != '\0' || frames < 0)
        {
            std::fprintf(stderr, "plimo-player: -frames needs a count, got \"%s\"\n", framesText.c_str());
            status = 2;
            return false;
        }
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
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();

    for (long frame = 0; s_DisplayLinkRunning && (frames == 0 || frame < frames); ++frame)
    {
        PlatformBeforeFrame();
        // Headless: the frame runs with rendering disabled, so nothing is drawn or presented, while
        // time, input, scripts and delayed calls go on.
        PlatformFrameStep(batchMode);
    }
    if (s_DisplayLinkRunning)
        PlatformQuit();
    return 0;
}
