// plimo-player: the program entry of the platform layer. The application controller launches the engine
// and runs one frame per display-link tick of the application kit's main run loop.
//   plimo-player [-bundle <folder holding Data>] [-frames <n>] [-batchmode]
//                [-capture-frame <n> | -capture-frames <n,n,...>] [-capture-file <path.png>]
//                [-audio-capture-file <path.wav>] [-random-seed <n>] [engine options...]
// -frames ends the run, as the system's termination would, after that many display-link ticks.
// -capture-frames saves each listed frame to the -capture-file path with %d replaced by its number. A
// -capture-file path holding %d alone lists no frame: the test scripts linked into the player name theirs
// as they come (Classes/PlayerCapture.h).
// -audio-capture-file gives the audio kit one output driver, which writes every mixed block (one per
// frame) to that WAV file of 32-bit float samples. With frames captured too, each frame lasts at least one
// block and advances game time by exactly one, so the pictures keep step with the sound.
// -random-seed seeds the engine's random stream (otherwise seeded from the clock), and seeds it again as
// each later scene wakes, so that a recording draws the same rolls each run and a scene's own draws (a
// generated level) do not hang on how long the scene before it ran. -quality-level <name> picks the quality
// level of that name for the run.

#include "Classes/PlayerCapture.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/UI/Sensors.h"
#include "Classes/Startup/PlayerServices.h"
#include "Classes/UI/ScreenManagerIPhone.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Core/Math/Random.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/PropertyList.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Scenes/LoadSceneOperation.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

#ifndef PLIMO_SAMPLE_BUNDLE
#define PLIMO_SAMPLE_BUNDLE "SampleBundle"
#endif

namespace
{
// The harness's output sinks: which presented frames go to which files, and the tick limit. A path of
// -capture-frames holds "%d" where the frame number goes.
long s_FrameLimit = 0;
std::vector<long> s_CaptureFrames;
size_t s_NextCapture = 0;
bool s_NumberedFiles = false;
char s_CaptureFile[PATH_MAX] = {};
bool s_CaptureFailed = false;
// The presentation a test script asked for, 0 for none.
uint64_t s_RequestedFrame = 0;
// Frames and sound captured together: each turn is paced to one mixed block.
bool s_PaceToSound = false;

bool FrameFileName(long number, char (&path)[PATH_MAX])
{
    if (!s_NumberedFiles)
        return std::snprintf(path, sizeof(path), "%s", s_CaptureFile) < static_cast<int>(sizeof(path));
    char digits[24];
    const int length = std::snprintf(digits, sizeof(digits), "%ld", number);
    size_t out = 0;
    for (const char* at = s_CaptureFile; *at != '\0';)
    {
        const bool marker = at[0] == '%' && at[1] == 'd';
        const char* piece = marker ? digits : at;
        const size_t size = marker ? static_cast<size_t>(length) : 1;
        if (out + size >= sizeof(path))
            return false;
        std::memcpy(path + out, piece, size);
        out += size;
        at += marker ? 2 : 1;
    }
    path[out] = '\0';
    return true;
}

void WantNextCapture()
{
    uint64_t wanted = s_NextCapture < s_CaptureFrames.size() ? static_cast<uint64_t>(s_CaptureFrames[s_NextCapture]) : 0;
    if (s_RequestedFrame != 0 && (wanted == 0 || s_RequestedFrame < wanted))
        wanted = s_RequestedFrame;
    EAGLFrameSinkSetWantedFrame(wanted);
}

void SaveFrame(const EAGLFrame& frame)
{
    char path[PATH_MAX];
    std::string error;
    if (!FrameFileName(static_cast<long>(frame.number), path))
        error = "capture file path too long";
    if (error.empty() && EAGLWritePNG(path, frame.rgba, frame.width, frame.height, error))
        error.clear();
    if (!error.empty())
    {
        std::fprintf(stderr, "plimo-player: %s\n", error.c_str());
        s_CaptureFailed = true;
    }
}

// One block of the mixer a frame: the time manager advances by no more, and the turn waits until at
// least a block has passed since the time manager read its clock, so that its next reading is a block or
// more later and every frame advances by exactly one: frame n is shown at the game time its sound starts
// in the file. Timed from the turn's end instead, a turn begun late against one begun early reads less
// than a block, and the game falls behind its sound by that much for good, the more the busier the
// machine.
void PaceToSound()
{
    AudioManager* audio = GetAudioManagerPtr();
    TimeManager* time = static_cast<TimeManager*>(GetGameManager(kTimeManager));
    if (audio == nullptr || time == nullptr || audio->GetOutputSampleRate() <= 0 || audio->GetDSPBufferSize() <= 0)
        return;
    const double block = static_cast<double>(audio->GetDSPBufferSize()) / audio->GetOutputSampleRate();
    time->SetMaximumDeltaTime(static_cast<float>(block));
    // A turn lasts a block from the end of the one before: a paused engine runs no frame, yet each of its
    // turns mixes a block too (a movie's sound over the paused game), so the turn is timed here.
    static double s_TurnEnd = -1.0;
    const double read = s_TurnEnd >= 0.0 ? s_TurnEnd : time->GetDynamicRecord().realTime;
    for (double since = time->GetRealtimeSinceStartup() - read; since < block;
         since = time->GetRealtimeSinceStartup() - read)
    {
        const timespec pause = {0, static_cast<long>((block - since) * 1e9) + 1};
        nanosleep(&pause, nullptr);
    }
    s_TurnEnd = time->GetRealtimeSinceStartup();
}

void AfterTurn(void*)
{
    // Only the count here: looking at the frame itself turns its rows, which is for a frame being saved.
    const uint64_t number = EAGLFrameSinkPresentedCount();
    const bool listed =
        s_NextCapture < s_CaptureFrames.size() && number == static_cast<uint64_t>(s_CaptureFrames[s_NextCapture]);
    const bool requested = s_RequestedFrame != 0 && number == s_RequestedFrame;
    if (listed || requested)
    {
        SaveFrame(EAGLGetLastFrame());
        if (listed)
            ++s_NextCapture;
        if (requested)
            s_RequestedFrame = 0;
        WantNextCapture();
    }
    if (s_PaceToSound)
        PaceToSound();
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

// "60,300,900": counts as -capture-frame takes them, each above the one before.
bool ReadFrameList(const core::string& text, int& status)
{
    const char* at = text.c_str();
    while (true)
    {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        const bool digits = end != at && *at >= '0' && *at <= '9';
        if (!digits || (*end != ',' && *end != '\0') || value <= 0)
        {
            std::fprintf(stderr, "plimo-player: -capture-frames needs counts above 0 separated by commas, got \"%s\"\n",
                         text.c_str());
            status = 2;
            return false;
        }
        if (!s_CaptureFrames.empty() && value <= s_CaptureFrames.back())
        {
            std::fprintf(stderr, "plimo-player: -capture-frames needs each frame after the one before, got \"%s\"\n",
                         text.c_str());
            status = 2;
            return false;
        }
        s_CaptureFrames.push_back(value);
        if (*end == '\0')
            return true;
        at = end + 1;
    }
}

// The frame options: one frame to one file, or listed frames to numbered files.
bool ReadCaptureOptions(int& status)
{
    long captureFrame = 0;
    if (!ReadCount("capture-frame", captureFrame, status))
        return false;
    const core::string frames = GetCommandLineValue("capture-frames");
    const core::string captureFile = GetCommandLineValue("capture-file");
    auto refuse = [&status](const char* message) {
        std::fprintf(stderr, "plimo-player: %s\n", message);
        status = 2;
        return false;
    };
    if (captureFile.size() >= sizeof(s_CaptureFile))
        return refuse("-capture-file path too long");
    if (!frames.empty() && HasCommandLineArgument("capture-frame"))
        return refuse("-capture-frames and -capture-frame cannot both be given");
    if (HasCommandLineArgument("capture-frames") && frames.empty())
        return refuse("-capture-frames needs counts above 0 separated by commas");
    if (!frames.empty())
    {
        if (!ReadFrameList(frames, status))
            return false;
        if (captureFile.empty())
            return refuse("-capture-frames needs -capture-file");
        if (std::strstr(captureFile.c_str(), "%d") == nullptr)
            return refuse("-capture-frames needs a -capture-file path holding %d, where the frame number goes");
        s_NumberedFiles = true;
    }
    else
    {
        if (captureFrame != 0 && captureFile.empty())
            return refuse("-capture-frame needs -capture-file");
        s_NumberedFiles = captureFrame == 0 && std::strstr(captureFile.c_str(), "%d") != nullptr;
        if (!captureFile.empty() && !s_NumberedFiles)
            s_CaptureFrames.push_back(captureFrame != 0 ? captureFrame : 1);
    }
    if (!captureFile.empty())
        std::snprintf(s_CaptureFile, sizeof(s_CaptureFile), "%s", captureFile.c_str());
    // A window shows the frames without reading them back: only the captured ones are.
    WantNextCapture();
    return true;
}

// Each listed frame not saved is reported once; true when there was one.
bool ReportUnsavedFrames()
{
    const bool missing = s_NextCapture < s_CaptureFrames.size() || s_RequestedFrame != 0;
    if (s_RequestedFrame != 0)
        std::fprintf(stderr, "plimo-player: frame %llu, which a script asked for, was never presented\n",
                     static_cast<unsigned long long>(s_RequestedFrame));
    s_RequestedFrame = 0;
    for (; s_NextCapture < s_CaptureFrames.size(); ++s_NextCapture)
    {
        char path[PATH_MAX];
        if (!FrameFileName(s_CaptureFrames[s_NextCapture], path))
            std::snprintf(path, sizeof(path), "%s", s_CaptureFile);
        std::fprintf(stderr, "plimo-player: frame %ld was never presented, nothing written to %s\n",
                     s_CaptureFrames[s_NextCapture], path);
    }
    return missing;
}

// A quit from the game ends the process through exit(): frames it left unsaved fail the run as a frame limit's
// end does.
void ReportUnsavedFramesAtExit()
{
    if (ReportUnsavedFrames())
        std::_Exit(1);
}

uint32_t s_RandomSeed = 0;

void SeedForTheScene()
{
    GetGlobalRandom().Seed(s_RandomSeed);
}

// The options as plain values: engine strings must be gone before the quit releases the memory
// manager. False (with the exit status) when they are unusable.
bool ReadOptions(char (&bundlePath)[PATH_MAX], int& status)
{
    core::string bundle = GetCommandLineValue("bundle");
    if (bundle.empty())
        bundle = PLIMO_SAMPLE_BUNDLE;
    if (!ReadCount("frames", s_FrameLimit, status) || !ReadCaptureOptions(status))
        return false;
    long seed = 0;
    if (!ReadCount("random-seed", seed, status))
        return false;
    if (HasCommandLineArgument("random-seed"))
    {
        if (GetCommandLineValue("random-seed").empty())
        {
            std::fprintf(stderr, "plimo-player: -random-seed needs a count\n");
            status = 2;
            return false;
        }
        s_RandomSeed = static_cast<uint32_t>(seed);
        GetGlobalRandom().Seed(s_RandomSeed);
        // The previous scene's objects are gone and the new ones not yet awake: nothing else draws here.
        GetAfterSceneObjectsUnloadedCallbacks().Register(&SeedForTheScene);
    }
    const core::string audioCaptureFile = GetCommandLineValue("audio-capture-file");
    if (!audioCaptureFile.empty() && !audiokit::RegisterWavFileDriver(audioCaptureFile.c_str()))
    {
        std::fprintf(stderr, "plimo-player: -audio-capture-file path too long\n");
        status = 2;
        return false;
    }
    s_PaceToSound = !audioCaptureFile.empty() && s_NumberedFiles;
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

// Under the leak checker the suppressions that spare the libraries' own blocks are not reported, so that
// the player's output stays its own.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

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

    // The player saves only the frames a capture asks for; reading the others back would make every
    // frame wait for the rasteriser.
    EAGLFrameSinkSetKeepEveryFrame(false);
    RegisterPlimoAppController();
    SetGameCenterRootViewController(&AppRootViewController);
    uikit::RunLoop::Main().AddTurnObserver(&AfterTurn, nullptr);
    std::atexit(&ReportUnsavedFramesAtExit);
    uikit::ApplicationMain(argc, argv, nullptr, "PlimoAppController");

    if (ReportUnsavedFrames())
        return 1;
    return s_CaptureFailed ? 1 : 0;
}

uint64_t PlayerCaptureThisFrame()
{
    if (s_CaptureFile[0] == '\0' || !s_NumberedFiles)
    {
        std::fprintf(stderr, "plimo-player: a script asked for a frame, but -capture-file holds no %%d\n");
        s_CaptureFailed = true;
        return 0;
    }
    s_RequestedFrame = EAGLFrameSinkPresentedCount() + 1;
    WantNextCapture();
    return s_RequestedFrame;
}
