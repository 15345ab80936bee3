#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Tools/ClipWriter/ClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Full-screen movies through the real player: the test clip (ten frames of flat colours, a tone) in the
// bundle's raw data, started by MovieTestScript over the running game.

namespace
{
std::vector<uint8_t> VideoClipBytes(const ClipSettings& settings = ClipSettings())
{
    const fs::path path = fs::path(testing::TempDir()) / ("player-video-clip-" + std::to_string(getpid()) + ".mov");
    std::string error;
    EXPECT_TRUE(WriteClip(path.string(), settings, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    return bytes;
}

fs::path MovieBundle(const std::string& name, const std::string& fields)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("MovieTestScript", fields));
    // A full-screen movie shows the frame due at each tick, so a loaded machine would skip frames of a
    // fast clip: a quarter of a second per frame leaves every frame its presentation.
    ClipSettings slow;
    slow.frameRate = 4;
    files["Raw/clip.mov"] = VideoClipBytes(slow);
    return MakeBundle(name, files, false);
}

// The number after the prefix on its line; -1 without the line.
long NumberAfter(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find(prefix);
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + prefix.size(), nullptr, 10);
}

std::string MovieCaptureList(int count)
{
    std::string list;
    for (int i = 1; i <= count; ++i)
        list += (i == 1 ? "" : ",") + std::to_string(i);
    return list;
}

bool ReadFrame(const fs::path& png, std::string& rgba, int& width, int& height)
{
    std::string error;
    const bool read = EAGLReadPNG(png.c_str(), rgba, width, height, error);
    EXPECT_TRUE(read) << png << ": " << error;
    return read;
}

const char* const kMovieFields = R"(,
    {"name": "path", "type": "string", "value": "clip.mov"},
    {"name": "r", "type": "float", "value": 0},
    {"name": "g", "type": "float", "value": 0},
    {"name": "b", "type": "float", "value": 0},
    {"name": "controlMode", "type": "int", "value": 3},
    {"name": "scalingMode", "type": "int", "value": 1},
    {"name": "cancelOnTouch", "type": "int", "value": CANCEL},
    {"name": "startAt", "type": "int", "value": 2},
    {"name": "tapAtMs", "type": "int", "value": TAP},
    {"name": "watchAtMs", "type": "int", "value": 1375},
    {"name": "quitAfter", "type": "int", "value": 12})";

// The game goes on for twelve frames after the movie, so that every capture up to the twelfth presents
// however many of the movie's frames a loaded machine skipped.
std::string MovieFields(bool cancelOnTouch, int tapAtMs)
{
    return Replaced(Replaced(kMovieFields, "CANCEL", cancelOnTouch ? "1" : "0"), "TAP", std::to_string(tapAtMs));
}
} // namespace

// The movie pauses the game, shows its frames in the sink in order (colour 5 once the movie passes
// 1.375 s, scaled to fit over the black background), and the game resumes after it ends.
TEST(PlayerVideo, AFullScreenMoviePlaysOverThePausedGameToItsEnd)
{
    const fs::path bundle = MovieBundle("FullScreenMovie", MovieFields(false, -1));
    UseMesa();
    const std::string pattern = (bundle / "frame%d.png").string();
    const PlayerRun run =
        RunPlayer(bundle, "-frames 100000000 -capture-frames " + MovieCaptureList(12) + " -capture-file '" + pattern + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t started = run.output.find("MovieTestScript: frame 2 started \"clip.mov\"");
    const size_t paused = run.output.find("MovieTestScript: OnApplicationPause true");
    const size_t watched = run.output.find("the sink shows presentation ");
    const size_t resumed = run.output.find("MovieTestScript: OnApplicationPause false");
    const size_t quit = run.output.find("MovieTestScript: quit");
    ASSERT_NE(started, std::string::npos) << run.output;
    ASSERT_NE(paused, std::string::npos) << run.output;
    ASSERT_NE(watched, std::string::npos) << run.output;
    ASSERT_NE(resumed, std::string::npos) << run.output;
    ASSERT_NE(quit, std::string::npos) << run.output;
    // The start pauses the game at once, within the script's Update.
    EXPECT_LT(paused, started);
    EXPECT_LT(started, watched);
    EXPECT_LT(watched, resumed);
    EXPECT_LT(resumed, quit);
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;

    const long shown = NumberAfter(run.output, "the sink shows presentation ");
    const long atPause = NumberAfter(run.output, "OnApplicationPause true after 2 frames (presentation ");
    const long atResume = NumberAfter(run.output, "OnApplicationPause false after 2 frames (presentation ");
    ASSERT_GT(shown, atPause) << run.output;
    ASSERT_LE(atResume, 12) << "the captures end at 12\n" << run.output;

    // Which clip frame each presentation while the game waited shows (-1: none of the clip's colours).
    std::vector<int> clipFrames;
    std::string rgba;
    int width = 0, height = 0;
    long framePresentation[10] = {};
    for (long presentation = atPause + 1; presentation <= atResume; ++presentation)
    {
        ASSERT_TRUE(ReadFrame(bundle / ("frame" + std::to_string(presentation) + ".png"), rgba, width, height));
        const size_t centre = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
        int found = -1;
        for (int k = 0; k < 10 && found < 0; ++k)
        {
            const ClipColour c = ClipColourOf(k);
            if (std::abs(static_cast<uint8_t>(rgba[centre]) - c.r) <= 2 &&
                std::abs(static_cast<uint8_t>(rgba[centre + 1]) - c.g) <= 2 &&
                std::abs(static_cast<uint8_t>(rgba[centre + 2]) - c.b) <= 2)
                found = k;
        }
        if (found >= 0)
            framePresentation[found] = presentation;
        clipFrames.push_back(found);
    }
    // A movie keeps to the wall clock, as one must: the frames it shows come once each, in order, from the
    // first, one presentation after another; a loaded machine may skip a frame whose time passed, but
    // not most of them.
    std::vector<int> movie;
    for (int k : clipFrames)
        if (k >= 0 || !movie.empty())
            movie.push_back(k);
    while (!movie.empty() && movie.back() < 0)
        movie.pop_back();
    ASSERT_FALSE(movie.empty()) << run.output;
    EXPECT_EQ(movie.front(), 0) << run.output;
    for (size_t i = 1; i < movie.size(); ++i)
        EXPECT_GT(movie[i], movie[i - 1]) << "presentation " << i << " of the movie\n" << run.output;
    EXPECT_GE(movie.size(), 5u) << run.output;
    // At 1.375 s the sink shows frame 5 (due from 1.25 s), or on a loaded machine an earlier one still.
    const int shownFrame = shown - atPause - 1 < long(clipFrames.size()) ? clipFrames[size_t(shown - atPause - 1)] : -1;
    EXPECT_TRUE(shownFrame >= 3 && shownFrame <= 5) << shownFrame << "\n" << run.output;

    // Fitted: the 2:1 clip on the 16:9 screen fills its width, with black bars above and below. Frame 5
    // has its golden; where the machine skipped it, the nearest frame shown is looked at by its colour.
    int looked = 5;
    for (int k : {5, 4, 6, 3, 7, 2, 8, 1, 9, 0})
        if (framePresentation[k] != 0)
        {
            looked = k;
            break;
        }
    ASSERT_NE(framePresentation[looked], 0) << run.output;
    ASSERT_TRUE(ReadFrame(bundle / ("frame" + std::to_string(framePresentation[looked]) + ".png"), rgba, width, height));
    const std::vector<uint8_t> crop = CropRGBAAround(rgba, width, width / 2, height / 2, 32);
    if (looked == 5)
        EXPECT_TRUE(MatchesGoldenImage("PlayerMovieFrameFive", crop.data(), 32, 32));
    else
    {
        const ClipColour c = ClipColourOf(looked);
        for (size_t i = 0; i < crop.size(); i += 4)
            ASSERT_TRUE(std::abs(crop[i] - c.r) <= 2 && std::abs(crop[i + 1] - c.g) <= 2 && std::abs(crop[i + 2] - c.b) <= 2)
                << "frame " << looked << " fills the centre";
    }
    const uint8_t* corner = reinterpret_cast<const uint8_t*>(rgba.data());
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "the background shows beside the fitted clip";
}

// With cancel on touch, a tap on the cancel view once the movie passes 0.8 s ends it early: the touch
// does nothing until it ends, and the game resumes with frames of the clip left unshown.
TEST(PlayerVideo, ATapOnTheCancelViewEndsTheMovieEarly)
{
    const fs::path bundle = MovieBundle("CancelledMovie", MovieFields(true, 800));
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 100000000");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t tap = run.output.find("MovieTestScript: tap at 0.");
    ASSERT_NE(tap, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("on the cancel view", tap), std::string::npos) << run.output;
    const size_t began = run.output.find("MovieTestScript: phase 0 delivered, movie playing", tap);
    const size_t moved = run.output.find("MovieTestScript: phase 1 delivered, movie playing", tap);
    const size_t ended = run.output.find("MovieTestScript: phase 3 delivered, movie finished", tap);
    const size_t resumed = run.output.find("MovieTestScript: OnApplicationPause false");
    EXPECT_NE(began, std::string::npos) << run.output;
    EXPECT_NE(moved, std::string::npos) << run.output;
    ASSERT_NE(ended, std::string::npos) << run.output;
    ASSERT_NE(resumed, std::string::npos) << run.output;
    // The game resumes within the touch's end.
    EXPECT_LT(moved, resumed);
    EXPECT_LT(resumed, ended);
    EXPECT_NE(run.output.find("MovieTestScript: quit", resumed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("the sink shows presentation"), std::string::npos)
        << "the movie ended before 1.375 s\n" << run.output;
    const long atPause = NumberAfter(run.output, "OnApplicationPause true after 2 frames (presentation ");
    const long atResume = NumberAfter(run.output, "OnApplicationPause false after 2 frames (presentation ");
    // The movie showed its first frames only (the frame that started it presents first).
    EXPECT_LT(atResume - atPause, 1 + 10) << run.output;
    EXPECT_GE(atResume - atPause, 1 + 3) << run.output;
}

// A movie that cannot be found, or named outside the bundle, starts nothing or ends at once: the game is
// never left paused.
TEST(PlayerVideo, AMovieThatCannotPlayLeavesTheGameRunning)
{
    const struct
    {
        const char* path;
        bool starts;
    } cases[] = {{"missing.mov", true}, {"../Data/level0", false}, {"/etc/passwd", false}, {"ftp://127.0.0.1/a.mov", false}};
    for (const auto& c : cases)
    {
        const fs::path bundle =
            MovieBundle("UnplayableMovie", Replaced(MovieFields(false, -1), "\"clip.mov\"", std::string("\"") + c.path + "\""));
        UseMesa();
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100000000");
        ASSERT_EQ(run.status, 0) << c.path << "\n" << run.output;
        EXPECT_NE(run.output.find(c.starts ? "MovieTestScript: frame 2 started" : "MovieTestScript: frame 2 could not start"),
                  std::string::npos)
            << c.path << "\n" << run.output;
        if (c.starts)
        {
            EXPECT_NE(run.output.find("[prepareAsset]Error: "), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("MovieTestScript: OnApplicationPause false"), std::string::npos) << run.output;
        }
        EXPECT_NE(run.output.find("MovieTestScript: quit"), std::string::npos) << c.path << "\n" << run.output;
    }
}

namespace
{
struct ClipFrameShown
{
    double seconds;
    long presentation;
};

std::vector<ClipFrameShown> ClipFramesShown(const std::string& output)
{
    std::vector<ClipFrameShown> shown;
    const std::string prefix = "ClipTextureScript: clip at ";
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        ClipFrameShown frame{};
        if (std::sscanf(output.c_str() + at + prefix.size(), "%lf s for presentation %ld", &frame.seconds,
                        &frame.presentation) == 2)
            shown.push_back(frame);
    }
    return shown;
}
} // namespace

// The clip plays into a texture the game draws, loose and from inside a larger file alike: each frame
// that takes a new clip frame shows that frame's colour where the texture is drawn.
TEST(PlayerVideo, AClipPlaysIntoATextureFromItsOwnFileOrInsideALargerOne)
{
    // The clip keeps to the wall clock: at four frames a second a loaded machine still presents several.
    ClipSettings slow;
    slow.frameRate = 4;
    const std::vector<uint8_t> clip = VideoClipBytes(slow);
    std::vector<uint8_t> packed(7777, 0x5a);
    packed.insert(packed.end(), clip.begin(), clip.end());
    packed.insert(packed.end(), 999, 0xa5);
    const struct
    {
        const char* name;
        const char* file;
        size_t offset, size;
    } cases[] = {{"ClipTextureLoose", "clip.mov", 0, 0}, {"ClipTexturePacked", "packed.bin", 7777, clip.size()}};
    for (const auto& c : cases)
    {
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
        files["level0"] = Serialize(SampleLevelWithTestScript("ClipTextureScript", std::string(R"(,
    {"name": "file", "type": "string", "value": ")") + c.file + R"("},
    {"name": "offset", "type": "int", "value": )" + std::to_string(c.offset) + R"(},
    {"name": "size", "type": "int", "value": )" + std::to_string(c.size) + "}"));
        files["Raw/clip.mov"] = clip;
        files["Raw/packed.bin"] = packed;
        const fs::path bundle = MakeBundle(c.name, files, false);
        UseMesa();
        const std::string pattern = (bundle / "frame%d.png").string();
        const PlayerRun run =
            RunPlayer(bundle, "-frames 400 -capture-frames " + MovieCaptureList(40) + " -capture-file '" + pattern + "'");
        ASSERT_NE(run.output.find("ClipTextureScript: opened"), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("ClipTextureScript: error"), std::string::npos) << c.name << "\n" << run.output;
        const std::vector<ClipFrameShown> shown = ClipFramesShown(run.output);
        ASSERT_GE(shown.size(), 3u) << c.name << "\n" << run.output;
        int checked = 0;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            if (shown[i].presentation > 40)
                break;
            if (i > 0)
                EXPECT_GT(shown[i].seconds, shown[i - 1].seconds) << c.name;
            std::string rgba;
            int width = 0, height = 0;
            if (!ReadFrame(bundle / ("frame" + std::to_string(shown[i].presentation) + ".png"), rgba, width, height))
                continue;
            const int frame = std::min(9, static_cast<int>(shown[i].seconds * slow.frameRate + 1e-6));
            const size_t centre = (static_cast<size_t>(40) * width + 72) * 4;
            const auto shows = [&](int k) {
                const ClipColour want = ClipColourOf(k);
                return std::abs(static_cast<uint8_t>(rgba[centre]) - want.r) <= 3 &&
                       std::abs(static_cast<uint8_t>(rgba[centre + 1]) - want.g) <= 3 &&
                       std::abs(static_cast<uint8_t>(rgba[centre + 2]) - want.b) <= 3;
            };
            // A time reported on a frame's start (to the script's millisecond) may still show the frame
            // before it: the texture took the frame due a moment earlier.
            const double at = shown[i].seconds * slow.frameRate;
            const bool onBoundary = std::abs(at - std::round(at)) < 0.02;
            EXPECT_TRUE(shows(frame) || (onBoundary && frame > 0 && shows(frame - 1)))
                << c.name << " at " << shown[i].seconds << ": " << int(static_cast<uint8_t>(rgba[centre])) << " "
                << int(static_cast<uint8_t>(rgba[centre + 1])) << " " << int(static_cast<uint8_t>(rgba[centre + 2]));
            ++checked;
        }
        EXPECT_GE(checked, 3) << c.name << "\n" << run.output;
    }
}

namespace
{
std::vector<float> VideoWavLeft(const fs::path& path, uint32_t& rate)
{
    const std::string bytes = ReadText(path);
    std::vector<float> left;
    rate = 0;
    EXPECT_GE(bytes.size(), 44u) << path;
    if (bytes.size() < 44 || bytes.substr(0, 4) != "RIFF")
        return left;
    uint16_t channels = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_EQ(channels, 2);
    const size_t frames = (bytes.size() - 44) / 8;
    left.resize(frames);
    for (size_t f = 0; f < frames; ++f)
        std::memcpy(&left[f], bytes.data() + 44 + f * 8, 4);
    return left;
}

// The level of one pitch in a stretch of samples (a single-bin transform).
double VideoToneLevel(const std::vector<float>& samples, size_t from, size_t count, double hertz, double rate)
{
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double angle = 2.0 * M_PI * hertz * static_cast<double>(i) / rate;
        re += samples[from + i] * std::cos(angle);
        im += samples[from + i] * std::sin(angle);
    }
    return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(count);
}
} // namespace

// A clip's first audio track routed to an audio source in the scene is heard in the captured WAV: its
// 440 Hz tone at the clip's level, for most of the clip's second. A second track enabled without a
// source plays straight out of the media player (at volume 1, unmuted) to the device beside the
// engine's mix, so the WAV holds its 882 Hz tone too.
TEST(PlayerVideo, ARoutedAudioTrackSoundsThroughItsAudioSource)
{
    const struct
    {
        const char* name;
        double secondTone;
        int direct;
        const char* routing;
    } cases[] = {{"ClipRoutedAudio", 0.0, 0, "ClipTextureScript: audio tracks 1 routed 1 direct volume 0.00 0.00 mute 0"},
                 {"ClipRoutedAndDirect", 882.0, 1,
                  "ClipTextureScript: audio tracks 2 routed 1 direct volume 1.00 1.00 mute 0"}};
    for (const auto& c : cases)
    {
        ClipSettings settings;
        settings.secondToneHertz = c.secondTone;
        const fs::path clipPath = fs::path(testing::TempDir()) / (std::string(c.name) + std::to_string(getpid()) + ".mov");
        std::string error;
        ASSERT_TRUE(WriteClip(clipPath.string(), settings, error)) << error;
        std::ifstream in(clipPath, std::ios::binary);
        const std::vector<uint8_t> clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(clipPath);

        std::string level = SampleLevelWithTestScript("ClipTextureScript", std::string(R"(,
    {"name": "file", "type": "string", "value": "clip.mov"},
    {"name": "offset", "type": "int", "value": 0},
    {"name": "size", "type": "int", "value": 0},
    {"name": "source", "type": "PPtr<AudioSource>", "value": {"fileID": 0, "pathID": 602}},
    {"name": "minimumFrames", "type": "int", "value": 110},
    {"name": "direct", "type": "int", "value": )") + std::to_string(c.direct) + "}");
        const std::string speaker = ScriptedGameObjectDescription(600, "Speaker") + R"(,
  {"localIdentifier": 602, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 600}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_PlayOnAwake", "type": "bool", "value": false, "align": true},
    {"name": "m_Pitch", "type": "float", "value": 1}]})";
        level.insert(level.rfind(']'), speaker);
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
        files["level0"] = Serialize(level);
        files["Raw/clip.mov"] = clip;
        const fs::path bundle = MakeBundle(c.name, files, false);
        UseMesa();
        const fs::path wav = bundle / "out.wav";
        // A captured frame makes each frame last at least one mixed block; on a slow machine frames last
        // longer, the clip's sound waits in its ring, and the run goes on (110 blocks, 2.3 s) until it is
        // all mixed.
        const PlayerRun run = RunPlayer(bundle, "-frames 400 -capture-frames 1 -capture-file '" +
                                                    (bundle / "frame%d.png").string() + "' -audio-capture-file " +
                                                    wav.string());
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.output;
        ASSERT_NE(run.output.find("ClipTextureScript: opened"), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("ClipTextureScript: error"), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.routing), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("audio buffer overflow"), std::string::npos) << c.name << "\n" << run.output;

        uint32_t rate = 0;
        const std::vector<float> left = VideoWavLeft(wav, rate);
        ASSERT_EQ(rate, 48000u) << c.name;
        size_t first = left.size(), sounding = 0;
        for (size_t f = 0; f < left.size(); ++f)
            if (left[f] != 0.0f)
            {
                first = std::min(first, f);
                ++sounding;
            }
        EXPECT_GE(sounding, rate * 7 / 10) << c.name << ": the tone is heard for too short a time";
        EXPECT_LE(sounding, rate * 11 / 10) << c.name << ": more than the clip's second";
        // Half a second from 0.2 s into the sound holds whole cycles of both tones.
        const size_t from = first + rate / 5, count = rate / 2;
        ASSERT_LE(from + count, left.size()) << c.name;
        EXPECT_NEAR(VideoToneLevel(left, from, count, 440.0, rate), 0.5, 0.03) << c.name << ": the routed track";
        EXPECT_NEAR(VideoToneLevel(left, from, count, 882.0, rate), c.direct != 0 ? 0.5 : 0.0, 0.03)
            << c.name << ": the direct track";
    }
}

// A full-screen movie's own sound reaches the output while the movie is shown over the paused game: each
// display tick of the pause mixes a block for the WAV capture, with the movie's tone in it, rather than
// leaving the tone queued until the game resumes (when the capture would have lost all but its tail). The
// tone starts with the movie, a few blocks into the run, lasts its two and a half seconds, and the capture
// ends a few blocks after it, as the game quits three frames after it resumes.
TEST(PlayerVideo, AFullScreenMoviesToneIsCapturedWhileItsFramesAreShown)
{
    const fs::path bundle = MovieBundle("FullScreenMovieSound", MovieFields(false, -1));
    UseMesa();
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-frames 100000000 -capture-frames 1 -capture-file '" +
                                                (bundle / "frame%d.png").string() + "' -audio-capture-file " +
                                                wav.string());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("MovieTestScript: OnApplicationPause false"), std::string::npos) << run.output;
    uint32_t rate = 0;
    const std::vector<float> left = VideoWavLeft(wav, rate);
    ASSERT_EQ(rate, 48000u);
    constexpr size_t kBlock = 1024;
    const size_t blocks = left.size() / kBlock;
    size_t first = blocks, last = 0, toned = 0;
    for (size_t b = 0; b < blocks; ++b)
        if (VideoToneLevel(left, b * kBlock, kBlock, 440.0, rate) > 0.25)
        {
            first = std::min(first, b);
            last = b;
            ++toned;
        }
    ASSERT_LT(first, blocks) << "no tone in " << blocks << " blocks\n" << run.output;
    EXPECT_LE(first, 20u) << "the tone starts with the movie";
    // Half its length at least, where a busy machine draws its ticks slower than the blocks they stand for.
    EXPECT_GE((last - first + 1) * kBlock, size_t(rate) * 5 / 4) << "the tone lasts the movie";
    EXPECT_GE(toned, (last - first + 1) * 9 / 10) << "and is heard throughout";
    EXPECT_LE(blocks - last, 20u) << "the capture ends soon after the movie";
}
