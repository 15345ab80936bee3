// The shipped sample's first scene in the real player: paced, so that its frames are the same on every
// run, and compared with the frames it is known to draw. The shipped bundle itself names no test script:
// the pacer is added to a copy of its scene here.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const int kShowcaseWidth = 1136;
const int kShowcaseHeight = 640;
// Frames are compared at a quarter of their size: llvmpipe's threads move an edge by a pixel now and then.
const int kShowcaseScale = 4;

// The shipped bundle's files as the build wrote them, its managers and scene from the shipped
// descriptions with the time manager's step fixed and the pacer quitting at the given frame.
BundleFiles PacedShowcaseFiles(int quitAtFrame, const std::function<void(std::string&)>& editLevel = nullptr)
{
    BundleFiles files;
    const fs::path data = fs::path(PLIMO_SHOWCASE_BUNDLE) / "Data";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(data).generic_string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const fs::path descriptions(PLIMO_SHOWCASE_DESCRIPTIONS);
    std::string managers = Replaced(ReadText(descriptions / "globalgamemanagers.json"), "\"Marrowtide.dll\"",
                                    "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\"");
    files["globalgamemanagers"] = Serialize(Replaced(managers, "\"value\": 0.3333333", "\"value\": 0.02"));
    std::string level = ReadText(descriptions / "level0.json");
    if (editLevel)
        editLevel(level);
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions("FramePacer", "PlimoPlayerTests", "PlimoPlayerTests.dll",
                                            R"(, {"name": "quitAtFrame", "type": "int", "value": )" +
                                                std::to_string(quitAtFrame) + "}"));
    files["level0"] = Serialize(level);
    return files;
}

// The frame shrunk by averaging each block of kShowcaseScale x kShowcaseScale pixels.
std::vector<uint8_t> ShrunkShowcaseFrame(const std::string& rgba)
{
    const int width = kShowcaseWidth / kShowcaseScale, height = kShowcaseHeight / kShowcaseScale;
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < kShowcaseScale; ++dy)
                    for (int dx = 0; dx < kShowcaseScale; ++dx)
                        sum += uint8_t(rgba[(size_t(y * kShowcaseScale + dy) * kShowcaseWidth + x * kShowcaseScale + dx) * 4 + c]);
                out[(size_t(y) * width + x) * 4 + c] = uint8_t(sum / (kShowcaseScale * kShowcaseScale));
            }
    return out;
}
} // namespace

// Frames 30 and 120 of the paced scene: the terrain drawn with its layers and grass behind the ground, the
// crates, the lamp's halo and flare, the fountain's sparks, the near trees' trunks and the far ones'
// billboards, the campfire's flames and smoke, the walker on its loop with the torch's trail, the mirror
// ball, the sun's shadows of the crate, the ball and the walker, the lamp's shadow of the post, the cottage
// under its lightmap, the red floor's light bounced onto the white wall by the realtime GI, and the label
// between its two sprites in the sky.
TEST(PlayerShowcase, ThePacedSampleSceneDrawsItsKnownFramesThirtyAndOneHundredTwenty)
{
    const fs::path bundle = MakeBundle("ShowcasePaced", PacedShowcaseFiles(140), false);
    const std::string pattern = (bundle / "frame%d.png").string();
    const PlayerRun run = RunPlayer(bundle, "-frames 200 -capture-frames 30,120 -capture-file '" + pattern + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(140, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the pacer";
    std::map<int, std::string> frames;
    for (int frame : {30, 120})
    {
        std::string rgba, error;
        int width = 0, height = 0;
        const std::string png = (bundle / ("frame" + std::to_string(frame) + ".png")).string();
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error << "\n" << run.output;
        ASSERT_EQ(kShowcaseWidth, width);
        ASSERT_EQ(kShowcaseHeight, height);
        const std::vector<uint8_t> shrunk = ShrunkShowcaseFrame(rgba);
        const std::string name = "PlayerShowcaseFrame" + std::to_string(frame);
        EXPECT_TRUE(MatchesGoldenImage(name.c_str(), shrunk.data(), kShowcaseWidth / kShowcaseScale,
                                       kShowcaseHeight / kShowcaseScale, 24));
        frames[frame] = rgba;
    }
    // What each piece looks like at full size, where the quarter-size frames blur it.
    const struct
    {
        const char* golden;
        int frame, x, y;
    } crops[] = {
        // The terrain's waving grass at its near edge, right of the cottage.
        {"PlayerShowcaseGrass", 120, 1010, 232},
        // The lamp's soft shadow of the post before the cube, falling towards the camera across the planks
        // (the post's shadow from the sun falls to its right).
        {"PlayerShowcaseLampShadow", 120, 550, 465},
    };
    for (const auto& crop : crops)
    {
        SCOPED_TRACE(crop.golden);
        const std::vector<uint8_t> pixels = CropRGBAAround(frames[crop.frame], kShowcaseWidth, crop.x, crop.y);
        EXPECT_TRUE(MatchesGoldenImage(crop.golden, pixels.data(), 64, 64, 24));
    }
}

// Frame 30 of the paced sample with its level edited, the same random draws in every run.
std::string PacedShowcaseFrame(const std::string& name, const std::function<void(std::string&)>& editLevel,
                               const std::string& options = "")
{
    const fs::path bundle = MakeBundle(name, PacedShowcaseFiles(40, editLevel), false);
    const std::string png = (bundle / "frame.png").string();
    const PlayerRun run = RunPlayer(bundle, "-frames 60 -random-seed 7 -capture-frame 30 -capture-file '" + png +
                                                "' " + options);
    EXPECT_EQ(0, run.status) << run.output;
    std::string rgba, error;
    int width = 0, height = 0;
    EXPECT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error << "\n" << run.output;
    EXPECT_EQ(kShowcaseWidth, width);
    EXPECT_EQ(kShowcaseHeight, height);
    return rgba;
}

// The sun's shadows keep 40 % of its light, so that the ground's stripes and planks still read inside them
// from above: against the same frame with the sun casting none, every pixel its shadows darken keeps at
// least 0.4 of its lit value (a level of slack for llvmpipe), none is black, and the crate's, the ball's
// and the walker's shadows darken a good part of the frame.
TEST(PlayerShowcase, TheSunsShadowsDarkenTheGroundByNoMoreThanTheirStrength)
{
    constexpr double kStrength = 0.6;
    const std::string shadowed = PacedShowcaseFrame("ShowcaseSunShadows", nullptr);
    const std::string unshadowed = PacedShowcaseFrame("ShowcaseSunUnshadowed", [](std::string& level) {
        ReplaceInSampleObject(level, 522, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)");
    });
    ASSERT_EQ(shadowed.size(), unshadowed.size());
    ASSERT_FALSE(shadowed.empty());
    int darkened = 0, tooDark = 0, black = 0;
    std::string first;
    for (size_t i = 0; i < shadowed.size(); i += 4)
    {
        int lit = 0, shade = 0;
        for (int c = 0; c < 3; ++c)
        {
            lit += uint8_t(unshadowed[i + c]);
            shade += uint8_t(shadowed[i + c]);
        }
        if (shade + 18 > lit)
            continue;
        ++darkened;
        if (shade < 30)
            ++black;
        for (int c = 0; c < 3; ++c)
            if (uint8_t(shadowed[i + c]) + 3 < (1.0 - kStrength) * uint8_t(unshadowed[i + c]))
            {
                if (tooDark++ == 0)
                    first = "pixel (" + std::to_string(i / 4 % kShowcaseWidth) + ", " +
                            std::to_string(i / 4 / kShowcaseWidth) + ") channel " + std::to_string(c) + ": " +
                            std::to_string(uint8_t(shadowed[i + c])) + " in the shadow, " +
                            std::to_string(uint8_t(unshadowed[i + c])) + " lit";
            }
    }
    EXPECT_GT(darkened, 3000) << "the sun's shadows darken the ground";
    EXPECT_EQ(0, tooDark) << first;
    EXPECT_EQ(0, black);
}

// The camera on the deferred path shades the sun- and lamp-lit ground as the forward path does: the same
// ambient light in the project's gamma space, the same lights and the same fog. Ground patches left and right
// of the crate, before it and in the ball's shadow agree within a few levels.
TEST(PlayerShowcase, TheDeferredPathShadesTheGroundAsTheForwardPathDoes)
{
    const auto onPath = [](int path) {
        return [path](std::string& level) {
            ReplaceInSampleObject(level, 303, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
                                  R"({"name": "m_RenderingPath", "type": "int", "value": )" + std::to_string(path) +
                                      "}");
        };
    };
    const std::string forward = PacedShowcaseFrame("ShowcaseForward", onPath(1));
    const std::string deferred = PacedShowcaseFrame("ShowcaseDeferred", onPath(3));
    ASSERT_EQ(forward.size(), deferred.size());
    ASSERT_FALSE(forward.empty());
    EXPECT_NE(forward, deferred) << "the paths draw differently";
    const struct
    {
        const char* where;
        int x, y;
    } patches[] = {{"left of the ball", 210, 530}, {"before the crate", 660, 530}, {"right, far", 940, 520},
                   {"by the lamp", 570, 430}, {"in the ball's shadow", 490, 510}};
    for (const auto& patch : patches)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(MeanChannelAround(deferred, kShowcaseWidth, patch.x, patch.y, c, 16),
                        MeanChannelAround(forward, kShowcaseWidth, patch.x, patch.y, c, 16), 4.0)
                << patch.where << " channel " << c;
}

// "-quality-level" chooses the sample's level by name. "High" lights the lamp per pixel: a warm pool of its
// orange light on the ground before the post, between the ground's far-apart vertices, which "Low" (no pixel
// light) lights per vertex and so leaves without it; "Low" draws no shadow either, so the ball's shadow is
// lit there.
TEST(PlayerShowcase, TheQualityLevelChosenByNameLightsPerPixelAtHighAndPerVertexAtLow)
{
    const std::string high = PacedShowcaseFrame("ShowcaseHigh", nullptr, "-quality-level High");
    const std::string low = PacedShowcaseFrame("ShowcaseLow", nullptr, "-quality-level Low");
    ASSERT_EQ(high.size(), low.size());
    ASSERT_FALSE(high.empty());
    const auto gain = [&](int x, int y, int c, int side) {
        return MeanChannelAround(high, kShowcaseWidth, x, y, c, side) - MeanChannelAround(low, kShowcaseWidth, x, y, c, side);
    };
    EXPECT_GT(gain(616, 456, 0, 32), 12.0) << "the lamp's red on the ground";
    EXPECT_NEAR(gain(616, 456, 2, 32), 0.0, 6.0) << "and hardly any blue";
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(gain(490, 510, c, 16), -20.0) << "the ball's shadow, channel " << c;
}

// The walker goes round its loop on the scene's baked navigation, its agent led from way point to way point
// by the sample's own script: paced at a fiftieth of a second, its logged root stays on the ground near the
// circle of radius 0.8 about (1.9, -1.5) the points lie on, and goes round it, the angle about the centre
// growing a little every frame (but for the first, while the agent starts) until more than a whole turn.
TEST(PlayerShowcase, TheWalkerFollowsItsLoopOnTheBakedNavigation)
{
    BundleFiles files = PacedShowcaseFiles(1000);
    std::string level = ReadText(fs::path(PLIMO_SHOWCASE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions("FramePacer", "PlimoPlayerTests", "PlimoPlayerTests.dll",
                                            R"(, {"name": "quitAtFrame", "type": "int", "value": 1000})") +
                     MonoScriptDescription(29, "TransformLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptedGameObjectDescription(30, "Logger") +
                     ScriptComponentDescription(30, 29, R"(, {"name": "paths", "type": "string", "value": "Walker"},
    {"name": "quitAtFrame", "type": "int", "value": 700})"));
    files["level0"] = Serialize(level);
    const PlayerRun run = RunPlayer(MakeBundle("ShowcaseWalker", files, false), "-batchmode -frames 800");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"Failed to create agent", "xception"})) << run.output;
    double turned = 0, previous = 0;
    int frames = 0, still = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        int frame = 0;
        double x, y, z;
        const size_t at = line.find(" w (");
        if (std::sscanf(line.c_str(), "frame %d Walker p (", &frame) != 1 || at == std::string::npos ||
            std::sscanf(line.c_str() + at, " w (%lf, %lf, %lf)", &x, &y, &z) != 3)
            continue;
        SCOPED_TRACE(line);
        EXPECT_NEAR(y, -0.5, 0.05);
        EXPECT_NEAR(std::hypot(x - 1.9, z + 1.5), 0.8, 0.2);
        const double angle = std::atan2(z + 1.5, x - 1.9);
        if (frames > 0)
        {
            const double step = std::remainder(angle - previous, 2 * M_PI);
            EXPECT_LT(std::fabs(step), 0.1);
            turned += step;
            still += std::fabs(step) < 1e-4 ? 1 : 0;
        }
        previous = angle;
        ++frames;
    }
    EXPECT_EQ(700, frames) << run.output;
    EXPECT_GT(std::fabs(turned), 2 * M_PI) << run.output;
    EXPECT_LE(still, 3) << run.output;
}

// Headless, the shipped bundle itself runs 600 frames and quits cleanly without a word of warning or error:
// drawn on EGL's surfaceless platform, as a run without a display is, and in batch mode, on the null
// device, where the realtime GI leaves the bounce wall's albedo unrendered without a word. Every message
// the engine's log function reports ends in its "(Filename: ... Line: ...)" trailer (the sample's settings
// give every log type a stack trace), so the log holds no such trailer at all, nor a word of trouble outside
// one (the device's extension list between "GLES:" and the device's creation is skipped, since its names,
// "GL_KHR_no_error", are no errors).
TEST(PlayerShowcase, TheShippedSampleRunsSixHundredFramesHeadlessWithoutAWarningOrAnError)
{
    for (const char* options : {"-frames 600", "-batchmode -frames 600"})
    {
        SCOPED_TRACE(options);
        const PlayerRun run = RunPlayer(fs::path(PLIMO_SHOWCASE_BUNDLE), options);
        ASSERT_EQ(0, run.status) << run.output;
        std::string said, reported, previous;
        std::istringstream lines(run.output);
        bool extensions = false;
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("OPENGL LOG:", 0) == 0)
                extensions = false;
            if (!extensions)
                said += line + "\n";
            if (line.find("(Filename:") != std::string::npos)
                reported += previous + "\n" + line + "\n";
            if (line.rfind("GLES:", 0) == 0)
                extensions = true;
            if (line.find_first_not_of(' ') != std::string::npos)
                previous = line;
        }
        EXPECT_EQ("", reported) << run.output;
        EXPECT_FALSE(MentionsAnyOf(said, {"arning", "rror", "xception", "missing", "must use", "not found in",
                                          "Failed"}))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("-> applicationWillTerminate()")) << "quit at its last frame";
    }
}

// The shipped sample stays small, loose and packed alike: its art is made by the build from a few lines.
TEST(PlayerShowcase, TheShippedSampleIsUnderTwentyMegabytes)
{
    const std::string loose = PLIMO_SHOWCASE_BUNDLE;
    for (const fs::path& bundle : {fs::path(loose), fs::path(loose + "Packed")})
    {
        SCOPED_TRACE(bundle.string());
        uintmax_t size = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bundle))
            if (entry.is_regular_file())
                size += entry.file_size();
        EXPECT_GT(size, 0u);
        EXPECT_LT(size, 20u * 1024 * 1024);
    }
}

namespace
{
// One frequency's amplitude in the samples (a Goertzel filter): half the peak of a sine at that frequency.
double ShowcaseToneAmplitude(const std::vector<float>& samples, double frequency, double rate)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (float sample : samples)
    {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / double(samples.size());
}

// The root mean square of the step from each sample to the next: what lies far above the ambience's drone.
double ShowcaseHighBand(const std::vector<float>& samples)
{
    double sum = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        sum += double(samples[i] - samples[i - 1]) * (samples[i] - samples[i - 1]);
    return std::sqrt(sum / double(samples.size() - 1));
}
} // namespace

// The shipped bundle, captured: a second of the run's middle holds the ambience's 220 Hz drone, standing
// clear of its neighbours, and the fountain's splash high above it, louder on the left, where the fountain
// stands before the camera.
TEST(PlayerShowcase, TheCapturedSoundHoldsTheAmbienceAndTheFountain)
{
    const fs::path folder = MakeBundle("ShowcaseSound", {}, false);
    const fs::path wav = folder / "sample.wav";
    const PlayerRun run =
        RunPlayer(fs::path(PLIMO_SHOWCASE_BUNDLE), "-batchmode -frames 300 -audio-capture-file '" + wav.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string bytes = ReadText(wav);
    ASSERT_GT(bytes.size(), 44u + 48000u * 8u * 2u) << run.output;
    uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    ASSERT_EQ(48000u, rate);
    std::vector<float> left, right;
    const size_t frames = (bytes.size() - 44) / 8;
    for (size_t frame = frames / 2; frame < frames / 2 + rate; ++frame)
    {
        float pair[2];
        std::memcpy(pair, bytes.data() + 44 + frame * 8, 8);
        left.push_back(pair[0]);
        right.push_back(pair[1]);
    }
    for (const std::vector<float>* channel : {&left, &right})
    {
        const double drone = ShowcaseToneAmplitude(*channel, 220, rate);
        EXPECT_GT(drone, 0.02);
        for (double neighbour : {150.0, 300.0})
            EXPECT_GT(drone, 20 * ShowcaseToneAmplitude(*channel, neighbour, rate)) << neighbour;
        // The drone alone steps by at most its amplitude times 2 pi 220 / 48000 a sample.
        EXPECT_GT(ShowcaseHighBand(*channel), 5 * 2 * drone * 2 * M_PI * 220 / rate);
    }
    EXPECT_GT(ShowcaseHighBand(left), 1.15 * ShowcaseHighBand(right));
}
