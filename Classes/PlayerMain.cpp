// plimo-player: the program entry of the platform layer. The application controller launches the engine
// and runs one frame per display-link tick of the application kit's main run loop.
//   plimo-player [-bundle <folder holding Data>] [-frames <n>] [-batchmode]
//                [-capture-frame <n>] [-capture-file <path.png>] [-audio-capture-file <path.wav>]
//                [engine options...]
// -frames ends the run, as the system's termination would, after that many display-link ticks.
// -audio-capture-file gives the audio kit one output driver, which writes every mixed block (one per
// frame) to that WAV file of 32-bit float samples.

#include "Classes/AppController/PlatformFlags.h"
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/Input/Sensors.h"
#include "Classes/Startup/PlayerServices.h"
#include "Classes/UI/ScreenManagerIPhone.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/PropertyList.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef PLIMO_SAMPLE_BUNDLE
#define PLIMO_SAMPLE_BUNDLE "SampleBundle"
#endif

namespace
{
// The harness's output sinks: which presented frame goes to which file (frame 0: none), and the tick
// limit.
long s_FrameLimit = 0;
long s_CaptureFrame = 0;
char s_CaptureFile[PATH_MAX] = {};
bool s_CaptureWritten = false;
bool s_CaptureFailed = false;

void AfterTurn(void*)
{
    const EAGLFrame frame = EAGLGetLastFrame();
    if (s_CaptureFrame != 0 && !s_CaptureWritten && frame.number == static_cast<uint64_t>(s_CaptureFrame))
    {
        std::string error;
        s_CaptureWritten = true;
        if (!EAGLWritePNG(s_CaptureFile, frame.rgba, frame.width, frame.height, error))
        {
            std::fprintf(stderr, "plimo-player: %s\n", error.c_str());
            s_CaptureFailed = true;
        }
    }
    uikit::RunLoop& loop = uikit::RunLoop::Main();
    if (s_FrameLimit != 0 && loop.GetTickCount() >= static_cast<uint64_t>(s_FrameLimit))
        uikit::Application::Shared().RequestTermination();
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

// The options as plain values: engine strings must be gone before the quit releases the memory
// manager. False (with the exit status) when they are unusable.
bool ReadOptions(char (&bundlePath)[PATH_MAX], int& status)
{
    core::string bundle = GetCommandLineValue("bundle");
    if (bundle.empty())
        bundle = PLIMO_SAMPLE_BUNDLE;
    if (!ReadCount("frames", s_FrameLimit, status) || !ReadCount("capture-frame", s_CaptureFrame, status))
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
    // A window shows the frames without reading them back: only the captured one is.
    EAGLFrameSinkSetWantedFrame(static_cast<uint64_t>(s_CaptureFrame));
    const core::string audioCaptureFile = GetCommandLineValue("audio-capture-file");
    if (!audioCaptureFile.empty() && !audiokit::RegisterWavFileDriver(audioCaptureFile.c_str()))
    {
        std::fprintf(stderr, "plimo-player: -audio-capture-file path too long\n");
        status = 2;
        return false;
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

// The script modules are linked in: nothing to register.
void RegisterScriptModules()
{
}

const char kProgramConstant[] = "plimo-player";
} // namespace

int main(int argc, char** argv)
{
    const uint64_t startTicks = GetPlatformTicks();
    StartPlatformClock(startTicks);
    InitPlatformLayer();
    EngineInitRuntime(argc, argv);

    char bundlePath[PATH_MAX];
    int status = 0;
    if (!ReadOptions(bundlePath, status))
        return status;
    uikit::SetMainBundlePath(bundlePath);
    InstallPlayerServices(bundlePath);
    InstallScreenManagerIPhone();

    RegisterScriptModules();
    uikit::Log("-> registered mono modules %p\n", static_cast<const void*>(kProgramConstant));
    RegisterPlatformFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    RegisterPlimoAppController();
    SetGameCenterRootViewController(&AppRootViewController);
    uikit::RunLoop::Main().AddTurnObserver(&AfterTurn, nullptr);
    uikit::ApplicationMain(argc, argv, nullptr, "PlimoAppController");

    if (s_CaptureFrame != 0 && !s_CaptureWritten)
    {
        std::fprintf(stderr, "plimo-player: frame %ld was never presented, nothing written to %s\n",
                     s_CaptureFrame, s_CaptureFile);
        return 1;
    }
    return s_CaptureFailed ? 1 : 0;
}
