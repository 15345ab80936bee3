// The player in a window on the X server the tests run under (xvfb-run), driven from outside with xdotool
// as a person would drive it, and watched through the DesktopReporter test script.

#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
const char* TestDisplay()
{
    const char* display = std::getenv("PLIMO_TEST_DISPLAY");
    return display != nullptr ? display : "";
}

// A command's standard output, run with the tests' display.
std::string RunOnDisplay(const std::string& command)
{
    const std::string full = std::string("env DISPLAY='") + TestDisplay() + "' " + command + " 2>&1";
    std::string output;
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    return output;
}

// One windowed run of the player in the background, its output in a file; killed if still running
// when the case ends.
class WindowedPlayer
{
public:
    // environment: "NAME=value ..." for the player beside the display (SDL_AUDIODRIVER is "dummy" unless
    // given).
    WindowedPlayer(const fs::path& bundle, const std::string& name, const std::string& options,
                   const std::string& environment = "")
        : m_Log(fs::path(PLIMO_TEST_SCRATCH) / (name + ".log"))
    {
        fs::create_directories(m_Log.parent_path());
        // A log of an earlier run must not answer for this one.
        fs::remove(m_Log);
        WriteBytes(m_Log, {});
        const std::string command = "exec env SDL_AUDIODRIVER=dummy " + environment + " '" +
                                    PLIMO_PLAYER_PROGRAM + "' -bundle '" + bundle.string() + "' " + options;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            UseMesa();
            setenv("DISPLAY", TestDisplay(), 1);
            const int out = open(m_Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowedPlayer()
    {
        if (m_Pid > 0 && !m_Ended)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    WindowedPlayer(const WindowedPlayer&) = delete;
    WindowedPlayer& operator=(const WindowedPlayer&) = delete;

    std::string Output() const { return ReadText(m_Log); }

    // Waits (a minute at most) until the output holds the text.
    bool WaitFor(const std::string& text)
    {
        for (int i = 0; i < 600; ++i)
        {
            if (Output().find(text) != std::string::npos)
                return true;
            if (HasEnded())
                return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The player's window, as the X server knows it.
    std::string Window()
    {
        if (m_Window.empty())
        {
            const std::string found =
                RunOnDisplay("timeout 60 xdotool search --sync --pid " + std::to_string(m_Pid));
            m_Window = found.substr(0, found.find('\n'));
        }
        return m_Window;
    }

    std::string Drive(const std::string& xdotoolArguments)
    {
        return RunOnDisplay("xdotool " + xdotoolArguments);
    }

    // The exit status once ended (-1 when it had to be killed after two minutes).
    int Wait()
    {
        for (int i = 0; i < 1200 && !HasEnded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!m_Ended)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
            m_Ended = true;
            return -1;
        }
        return m_Status;
    }

private:
    bool HasEnded()
    {
        if (m_Ended)
            return true;
        int status = 0;
        if (waitpid(m_Pid, &status, WNOHANG) != m_Pid)
            return false;
        m_Ended = true;
        m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    fs::path m_Log;
    pid_t m_Pid = -1;
    bool m_Ended = false;
    int m_Status = -1;
    std::string m_Window;
};

fs::path ReporterBundle(const std::string& name, int quitAt)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(
        SampleLevelWithTestScript("DesktopReporter", R"(, {"name": "quitAt", "type": "int", "value": )" +
                                                         std::to_string(quitAt) + "}"));
    return MakeBundle(name, files, false);
}

// The reporter's line of the frame (without its prefix), empty when absent.
std::string FrameLine(const std::string& output, int frame)
{
    const std::string prefix = "DesktopReporter: frame " + std::to_string(frame) + " presented ";
    const size_t at = output.find(prefix);
    if (at == std::string::npos)
        return "";
    return output.substr(at, output.find('\n', at) - at);
}

// The first frame at or after `from` whose reporter line holds the text; 0 when none does.
int FirstFrameWith(const std::string& output, int from, const std::string& text)
{
    for (int frame = from;; ++frame)
    {
        const std::string line = FrameLine(output, frame);
        if (line.empty())
            return 0;
        if (line.find(text) != std::string::npos)
            return frame;
    }
}

// The touch lines of a finger in order, "phase P at X Y taps T" each.
std::vector<std::string> TouchLines(const std::string& output, int finger)
{
    std::vector<std::string> lines;
    const std::string marker = " finger " + std::to_string(finger) + " phase ";
    for (size_t at = output.find("DesktopReporter: frame "); at != std::string::npos;
         at = output.find("DesktopReporter: frame ", at + 1))
    {
        const std::string line = output.substr(at, output.find('\n', at) - at);
        const size_t finger = line.find(marker);
        if (finger != std::string::npos)
            lines.push_back(line.substr(finger + marker.size() - 6));
    }
    return lines;
}

bool HasPhaseAt(const std::vector<std::string>& lines, int phase, const std::string& at)
{
    const std::string wanted = "phase " + std::to_string(phase) + " at " + at;
    for (const std::string& line : lines)
        if (line.find(wanted) == 0)
            return true;
    return false;
}

class DesktopPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        if (TestDisplay()[0] == '\0')
            GTEST_SKIP() << "no X server: run under xvfb-run";
    }
};
} // namespace

// The window, titled with the bundle's display name, shows the presented frames: a shot of it taken by
// the X server is the frame the run captured (a still scene), while the frames that were only shown were
// never read back. Closing the window as a window manager does ends the run as the system's termination does.
TEST_F(DesktopPlayer, TheWindowShowsTheFramesAndClosesAsTheSystemEndsTheApplication)
{
    const fs::path bundle = ReporterBundle("DesktopWindow", 0);
    WriteBytes(bundle / "Info.plist",
               []
               {
                   const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleDisplayName</key><string>Desktop Case</string></dict></plist>
)";
                   return std::vector<uint8_t>(text.begin(), text.end());
               }());
    const fs::path capture = fs::path(PLIMO_TEST_SCRATCH) / "DesktopWindowCapture.png";
    const fs::path shot = fs::path(PLIMO_TEST_SCRATCH) / "DesktopWindowShot";
    fs::remove(capture);
    WindowedPlayer player(bundle, "DesktopWindow",
                          "-frames 2000 -capture-frame 40 -capture-file '" + capture.string() + "'");
    ASSERT_TRUE(player.WaitFor("DesktopReporter: frame 60 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ("Desktop Case\n", player.Drive("getwindowname " + window)) << "titled with the bundle's name";
    EXPECT_EQ("", RunOnDisplay("xwd -silent -id " + window + " -out '" + shot.string() + ".xwd'"));
    EXPECT_EQ("", RunOnDisplay("convert '" + shot.string() + ".xwd' '" + shot.string() + ".png'"));
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(std::string::npos, output.find("-> applicationWillTerminate()")) << output;

    // Only the captured frame was read back.
    const std::string line = FrameLine(output, 60);
    EXPECT_NE(std::string::npos, line.find(" read back 1 window open screen 1136 x 640 ")) << line;

    std::string captured, shown;
    int capturedWidth = 0, capturedHeight = 0, shownWidth = 0, shownHeight = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(capture.c_str(), captured, capturedWidth, capturedHeight, error)) << error;
    ASSERT_TRUE(EAGLReadPNG((shot.string() + ".png").c_str(), shown, shownWidth, shownHeight, error))
        << error;
    ASSERT_EQ(capturedWidth, shownWidth);
    ASSERT_EQ(capturedHeight, shownHeight);
    // The golden tolerance: each channel within 3 (alpha is the window's, not the frame's).
    size_t different = 0;
    for (size_t i = 0; i < captured.size(); ++i)
        if (i % 4 != 3 && std::abs(int(uint8_t(captured[i])) - int(uint8_t(shown[i]))) > 3)
            ++different;
    EXPECT_EQ(0u, different) << capture << " vs " << shot << ".png";
}

// Without a frame to capture, a windowed run (of the size asked for) presents every frame and reads none
// back.
TEST_F(DesktopPlayer, AWindowedRunReadsNoFrameBack)
{
    const fs::path bundle = ReporterBundle("DesktopNoReadBack", 30);
    WindowedPlayer player(bundle, "DesktopNoReadBack", "-frames 500 -window-size 960x540");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    const std::string last = FrameLine(output, 30);
    ASSERT_FALSE(last.empty()) << output;
    EXPECT_NE(std::string::npos, last.find(" read back 0 window open screen 960 x 540 ")) << last;
    EXPECT_EQ(0, FirstFrameWith(output, 1, "read back 1")) << output;
}

// Batch mode shows no window even with a display.
TEST_F(DesktopPlayer, BatchModeOpensNoWindow)
{
    const fs::path bundle = ReporterBundle("DesktopBatch", 5);
    WindowedPlayer player(bundle, "DesktopBatch", "-batchmode -frames 100");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string line = FrameLine(player.Output(), 5);
    EXPECT_NE(std::string::npos, line.find(" window none ")) << player.Output();
}

// The mouse's left button is one finger, in pixels from the bottom left, with SDL's click count as its
// tap count; a wheel notch is a two-finger pinch about the pointer that begins, moves and lifts.
TEST_F(DesktopPlayer, ClicksDragsAndTheWheelAreTouches)
{
    const fs::path bundle = ReporterBundle("DesktopTouches", 0);
    WindowedPlayer player(bundle, "DesktopTouches", "-frames 3000");
    ASSERT_TRUE(player.WaitFor("DesktopReporter: frame 20 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ("plimo-player\n", player.Drive("getwindowname " + window)) << "a bundle without a display name";
    player.Drive("mousemove --window " + window + " 100 100 click --repeat 2 --delay 150 1");
    player.Drive("mousemove --window " + window + " 300 200 mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Drive("mousemove --window " + window + " 340 220");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Drive("mousemove --window " + window + " 380 240 mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Drive("mousemove --window " + window + " 600 300 click 4");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();

    const std::vector<std::string> first = TouchLines(output, 0);
    // The double click: two taps at (100, 640 - 100), the second with tap count 2.
    EXPECT_TRUE(HasPhaseAt(first, 0, "100.0 540.0 taps 1")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 0, "100.0 540.0 taps 2")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 3, "100.0 540.0 taps 2")) << output;
    // The drag: it begins, moves and ends where the button came up.
    EXPECT_TRUE(HasPhaseAt(first, 0, "300.0 440.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 1, "340.0 420.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 3, "380.0 400.0 ")) << output;
    // The wheel notch up: fingers either side of (600, 340) that spread apart and lift.
    EXPECT_TRUE(HasPhaseAt(first, 0, "520.0 340.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 1, "496.0 340.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(first, 3, "496.0 340.0 ")) << output;
    const std::vector<std::string> second = TouchLines(output, 1);
    EXPECT_TRUE(HasPhaseAt(second, 0, "680.0 340.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(second, 1, "704.0 340.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(second, 3, "704.0 340.0 ")) << output;
}

// Keys reach the input manager's key state by name while held.
TEST_F(DesktopPlayer, KeysAreKeyState)
{
    const fs::path bundle = ReporterBundle("DesktopKeys", 0);
    WindowedPlayer player(bundle, "DesktopKeys", "-frames 3000");
    ASSERT_TRUE(player.WaitFor("DesktopReporter: frame 20 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    player.Drive("windowfocus --sync " + window);
    player.Drive("keydown --window " + window + " a");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    player.Drive("keydown --window " + window + " space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    player.Drive("keyup --window " + window + " a space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    const int held = FirstFrameWith(output, 20, "keys [a]");
    ASSERT_GT(held, 0) << output;
    const int both = FirstFrameWith(output, held, "keys [a] [space]");
    ASSERT_GT(both, held) << output;
    EXPECT_GT(FirstFrameWith(output, both, "keys none"), both) << output;
}

// Unmapping the window sends the application to the background, inactive first (a finger down is
// cancelled); mapping it again brings it to the foreground and active.
TEST_F(DesktopPlayer, UnmappingAndMappingTheWindowAreBackgroundAndForeground)
{
    const fs::path bundle = ReporterBundle("DesktopLifeCycle", 0);
    WindowedPlayer player(bundle, "DesktopLifeCycle", "-frames 3000");
    ASSERT_TRUE(player.WaitFor("DesktopReporter: frame 20 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    // A finger down when the window goes is cancelled.
    player.Drive("mousemove --window " + window + " 200 200 mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Drive("windowunmap --sync " + window);
    ASSERT_TRUE(player.WaitFor("-> applicationDidEnterBackground()")) << player.Output();
    player.Drive("windowmap --sync " + window);
    ASSERT_TRUE(player.WaitFor("-> applicationWillEnterForeground()")) << player.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    const size_t resign = output.find("-> applicationWillResignActive()");
    const size_t background = output.find("-> applicationDidEnterBackground()");
    const size_t foreground = output.find("-> applicationWillEnterForeground()");
    const size_t active = output.find("-> applicationDidBecomeActive()", foreground);
    ASSERT_NE(std::string::npos, resign) << output;
    EXPECT_LT(resign, background) << output;
    EXPECT_LT(background, foreground) << output;
    EXPECT_NE(std::string::npos, active) << output;
    // The scripts hear the focus go and come back.
    const size_t focusLost = output.find("DesktopReporter: focus false");
    EXPECT_NE(std::string::npos, focusLost) << output;
    EXPECT_NE(std::string::npos, output.find("DesktopReporter: focus true", focusLost)) << output;
    const std::vector<std::string> finger = TouchLines(output, 0);
    EXPECT_TRUE(HasPhaseAt(finger, 0, "200.0 440.0 ")) << output;
    EXPECT_TRUE(HasPhaseAt(finger, 4, "200.0 440.0 ")) << output;
}

// Turning the window to portrait is a rotation: the screen reads the new size and a portrait
// orientation, and the rebuilt surface presents portrait frames.
TEST_F(DesktopPlayer, ResizingToPortraitTurnsTheScreen)
{
    const fs::path bundle = ReporterBundle("DesktopResize", 0);
    WindowedPlayer player(bundle, "DesktopResize", "-frames 3000");
    ASSERT_TRUE(player.WaitFor("DesktopReporter: frame 20 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    player.Drive("windowsize --sync " + window + " 640 1136");
    ASSERT_TRUE(player.WaitFor("screen 640 x 1136 ")) << player.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    const int turned = FirstFrameWith(output, 20, "screen 640 x 1136 ");
    ASSERT_GT(turned, 0) << output;
    EXPECT_NE(std::string::npos, FrameLine(output, turned).find("orientation 1 "))
        << FrameLine(output, turned);
    // The surface was rebuilt: the frames presented after the turn are portrait.
    EXPECT_GT(FirstFrameWith(output, turned, "drawable 640 x 1136"), 0) << output;
}

namespace
{
// The sample's scene with a speaker (game object 600, its source 602 looping the clip 610, a second of
// 440 Hz the data writer makes) and the TonePlayer that plays it at frame 10 and quits at frame 100.
fs::path LoopingToneBundle(const std::string& name)
{
    std::string level = SampleLevelWithTestScript("TonePlayer", R"(,
    {"name": "source", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 602}},
    {"name": "playFrame", "type": "int", "value": 10},
    {"name": "quitFrame", "type": "int", "value": 100})");
    const std::string speaker = ScriptedGameObjectDescription(600, "Speaker") + R"(,
  {"localIdentifier": 602, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 600}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": {"fileID": 0, "pathID": 610}},
    {"name": "m_PlayOnAwake", "type": "bool", "value": false, "align": true},
    {"name": "m_Pitch", "type": "float", "value": 1},
    {"name": "Loop", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 610, "classID": 83, "className": "AudioClip", "version": 1,
   "sound": {"m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, "resource": "level0.resS",
             "tone": {"frequency": 440, "seconds": 1, "rate": 44100, "channels": 1, "format": "wav"}}})";
    level.insert(level.rfind(']'), speaker);
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}

struct DeviceFormat
{
    int rate = 0;
    int channels = 0;
};

// What the run says it opened the sound device with.
DeviceFormat OpenedDevice(const std::string& output)
{
    DeviceFormat format;
    const size_t at = output.find("Sound device: ");
    if (at != std::string::npos)
        std::sscanf(output.c_str() + at, "Sound device: %*s %d Hz, %d channels", &format.rate,
                    &format.channels);
    return format;
}
} // namespace

// The sound device plays what the kit mixes in real time: SDL's disk device writes the samples it is
// given to a file at the device's pace, where the looping clip sounds for longer than its one second and
// its pitch, from the rising zero crossings, is 440 Hz.
TEST_F(DesktopPlayer, ALoopingToneReachesTheSoundDevice)
{
    const fs::path bundle = LoopingToneBundle("DesktopTone");
    const fs::path raw = fs::path(PLIMO_TEST_SCRATCH) / "DesktopTone.raw";
    fs::remove(raw);
    WindowedPlayer player(bundle, "DesktopTone", "-frames 2000",
                          "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() + "'");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    EXPECT_NE(std::string::npos, output.find("TonePlayer: quit 1")) << output;
    EXPECT_EQ(std::string::npos, output.find("FMOD failed")) << output;
    const DeviceFormat format = OpenedDevice(output);
    ASSERT_GT(format.rate, 0) << output;
    ASSERT_GT(format.channels, 0) << output;

    const std::string bytes = ReadText(raw);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    const size_t frames = samples.size() / static_cast<size_t>(format.channels);
    auto left = [&](size_t frame) { return samples[frame * static_cast<size_t>(format.channels)]; };
    size_t first = frames, last = 0;
    for (size_t f = 0; f < frames; ++f)
        if (std::fabs(left(f)) > 1e-3f)
        {
            first = std::min(first, f);
            last = f;
        }
    ASSERT_LT(first, frames) << "the file holds only silence: " << raw;
    EXPECT_GT(last - first, static_cast<size_t>(format.rate) * 3 / 2)
        << "the loop sounds past the clip's second";
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    for (size_t f = first + 1; f <= last; ++f)
        if (left(f - 1) < 0.0f && left(f) >= 0.0f)
        {
            if (crossings++ == 0)
                firstCrossing = f;
            lastCrossing = f;
        }
    ASSERT_GT(crossings, 100u);
    const double frequency =
        (crossings - 1) * static_cast<double>(format.rate) / double(lastCrossing - firstCrossing);
    EXPECT_NEAR(440.0, frequency, 2.0);
}

// Where the sound device plays into nothing (SDL's dummy), where SDL has no sound at all (no driver:
// the kit's no-sound output) and where the device will not open (the disk device with no file to write:
// the audio manager falls back to the null output), the run plays on and ends as usual.
TEST_F(DesktopPlayer, RunsWithoutAUsableSoundDeviceEndAsUsual)
{
    const struct
    {
        const char* name;
        const char* environment;
        bool deviceOpens;
        bool fallsBack;
    } cases[] = {
        {"DesktopDummySound", "SDL_AUDIODRIVER=dummy", true, false},
        {"DesktopNoSoundSystem", "SDL_AUDIODRIVER=nothing-of-that-name", false, false},
        {"DesktopSoundRefused", "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/sound.raw", false, true},
    };
    for (const auto& c : cases)
    {
        const fs::path bundle = LoopingToneBundle(c.name);
        WindowedPlayer player(bundle, c.name, "-frames 2000", c.environment);
        ASSERT_EQ(0, player.Wait()) << c.name << "\n" << player.Output();
        const std::string output = player.Output();
        EXPECT_NE(std::string::npos, output.find("TonePlayer: quit 1")) << c.name << "\n" << output;
        EXPECT_EQ(c.deviceOpens, output.find("Sound device: ") != std::string::npos) << c.name << "\n"
                                                                                     << output;
        EXPECT_EQ(
            c.fallsBack ? 1 : 0,
            CountOccurrences(
                output,
                "FMOD failed to initialize the output device, attempting to initialize the null output."))
            << c.name << "\n"
            << output;
        if (!c.fallsBack)
            EXPECT_EQ(std::string::npos, output.find("FMOD failed")) << c.name << "\n" << output;
    }
}

// Full screen, the window takes the display's size (the X server's 1280 x 1280).
TEST_F(DesktopPlayer, FullScreenTakesTheDisplaysSize)
{
    const fs::path bundle = ReporterBundle("DesktopFullScreen", 10);
    WindowedPlayer player(bundle, "DesktopFullScreen", "-frames 500 -fullscreen");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string line = FrameLine(player.Output(), 10);
    EXPECT_NE(std::string::npos, line.find(" window open screen 1280 x 1280 ")) << player.Output();
}

// SDL's virtual controller plugged in, played and pulled out: it connects as joystick 1, A is button 14
// on that joystick and on every joystick, the stick pushed fully up reads -1 on axis 1, Start is the
// pause press (button 0 for one frame), and it disconnects.
TEST_F(DesktopPlayer, AVirtualControllerConnectsPlaysAndDisconnects)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("VirtualControllerScript"));
    const fs::path bundle = MakeBundle("DesktopController", files, false);
    WindowedPlayer player(bundle, "DesktopController", "-frames 2000");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    auto line = [&](int frame)
    {
        const std::string prefix = "VirtualControllerScript: frame " + std::to_string(frame) + " ";
        const size_t at = output.find(prefix);
        return at == std::string::npos
                   ? std::string()
                   : output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size());
    };
    const std::string idle = "joystick button 14 up, joystick 1 button 14 up, pause up, axis 1 0.0";
    const std::string held = "joystick button 14 down, joystick 1 button 14 down, pause up, axis 1 -1.0";
    // Each step of frame n shows from frame n + 1: the next turn's events carry it.
    EXPECT_EQ("controllers 0, " + idle, line(10)) << output;
    EXPECT_EQ("controllers 1, " + idle, line(11)) << output;
    EXPECT_EQ("controllers 1, " + idle, line(15)) << output;
    EXPECT_EQ("controllers 1, " + held, line(16)) << output;
    EXPECT_EQ("controllers 1, " + held, line(20)) << output;
    EXPECT_EQ("controllers 1, " + idle, line(21)) << output;
    int paused = 0;
    for (int frame = 21; frame <= 30; ++frame)
        paused += line(frame).find("pause down") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, paused) << "Start reads as the pause press for one frame\n" << output;
    EXPECT_EQ("controllers 0, " + idle, line(31)) << output;
}

// A display without a usable OpenGL ES window (SDL's dummy video has none) leaves the run on the
// surfaceless path, with one line saying so: the frames are still drawn and captured.
TEST_F(DesktopPlayer, NoUsableWindowFallsBackToDrawingWithoutADisplay)
{
    const fs::path bundle = ReporterBundle("DesktopNoWindow", 5);
    const fs::path capture = fs::path(PLIMO_TEST_SCRATCH) / "DesktopNoWindow.png";
    fs::remove(capture);
    WindowedPlayer player(bundle, "DesktopNoWindow",
                          "-frames 100 -capture-frame 3 -capture-file '" + capture.string() + "'",
                          "SDL_VIDEODRIVER=dummy");
    ASSERT_EQ(0, player.Wait()) << player.Output();
    const std::string output = player.Output();
    EXPECT_EQ(1, CountOccurrences(output, "No window: ")) << output;
    EXPECT_NE(std::string::npos, FrameLine(output, 5).find(" window none ")) << output;
    EXPECT_TRUE(fs::exists(capture)) << output;
}

namespace
{
fs::path TextEntryBundle(const std::string& name, const std::string& initialText, int reopenAt)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript(
        "TextEntryScript",
        R"(, {"name": "initialText", "type": "string", "value": ")" + initialText +
            R"("}, {"name": "openAt", "type": "int", "value": 10}, {"name": "reopenAt", "type": "int", "value": )" +
            std::to_string(reopenAt) + "}"));
    return MakeBundle(name, files, false);
}
} // namespace

// While a text input is being edited, typed text goes into it (an emoji is refused), Return is Done and
// Escape Cancel, which gives back the text it started with; the keys typed meanwhile are not the game's.
TEST_F(DesktopPlayer, TypedTextGoesIntoTheInputBeingEdited)
{
    const fs::path bundle = TextEntryBundle("DesktopTextEntry", "start", 90);
    WindowedPlayer player(bundle, "DesktopTextEntry", "-frames 3000");
    ASSERT_TRUE(player.WaitFor("TextEntryScript: frame 12 active 1 ")) << player.Output();
    const std::string window = player.Window();
    ASSERT_FALSE(window.empty());
    player.Drive("windowfocus --sync " + window);
    player.Drive("type --window " + window + " --delay 40 'he'");
    player.Drive("type --window " + window + " --delay 40 '\xf0\x9f\x98\x80'");
    player.Drive("type --window " + window + " --delay 40 'llo'");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.Drive("key --window " + window + " Return");
    ASSERT_TRUE(player.WaitFor("done 1 canceled 0 text \"starthello\"")) << player.Output();
    ASSERT_TRUE(player.WaitFor("TextEntryScript: frame 92 active 1 ")) << player.Output();
    player.Drive("type --window " + window + " --delay 40 'xyz'");
    ASSERT_TRUE(player.WaitFor("text \"startxyz\"")) << player.Output();
    player.Drive("key --window " + window + " Escape");
    ASSERT_TRUE(player.WaitFor("done 1 canceled 1 text \"start\"")) << player.Output();
    EXPECT_EQ("", RunOnDisplay(std::string("'") + PLIMO_TEST_WM_CLOSE + "' " + window));
    ASSERT_EQ(0, player.Wait()) << player.Output();
    EXPECT_EQ(std::string::npos, player.Output().find("\xf0\x9f\x98\x80")) << player.Output();
}
