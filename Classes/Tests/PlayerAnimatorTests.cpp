// The sample character's Animator as the player loads, binds and plays it, logged bone by bone through a
// test script in the late update of each frame, and its controller's states logged in each update.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Animation/Animator/StringToHash.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/Human.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The left leg as the first frame's walk puts it, a little past the clip's start.
const char kFirstFrameLeg[] = "frame 1 Walker/Hips/LegL p (-0.2000, 0.0000, 0.0000) r (0.2";

// The sample with a TransformLogger on the left leg, quitting at frame 3; each edit replaces one text of
// the level, found once.
fs::path LoggedWalkerBundle(const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& edits = {})
{
    std::string level = SampleLevelWithTestScript("TransformLogger", R"(,
    {"name": "paths", "type": "string", "value": "Walker/Hips/LegL"},
    {"name": "quitAtFrame", "type": "int", "value": 3})");
    for (const auto& edit : edits)
    {
        EXPECT_EQ(CountOccurrences(level, edit.first), 1) << edit.first;
        level = Replaced(level, edit.first, edit.second);
    }
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}

TEST(PlayerAnimator, TheWalkerBindsSilentlyAndPlaysUntilTheScriptQuits)
{
    const PlayerRun run = RunPlayer(LoggedWalkerBundle("LoggedWalker"), "-batchmode -frames 30");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "Animator", "avatar", "missing"})) << run.output;
    EXPECT_NE(run.output.find(kFirstFrameLeg), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 3 Walker/Hips/LegL"), std::string::npos) << run.output;
    // The script's quit ends the run before the frame limit.
    EXPECT_EQ(run.output.find("frame 4 "), std::string::npos) << run.output;
}

TEST(PlayerAnimator, AVersion2AnimatorWithItsPhysicsSwitchLoadsSilently)
{
    // Older files end with the physics switch where the two optimisation switches now stand.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {R"("className": "Animator", "version": 3)", R"("className": "Animator", "version": 2)"},
        {R"({"name": "m_LinearVelocityBlending", "type": "bool", "flags": 8388608, "align": true, "value": false}, )"
         R"({"name": "m_HasTransformHierarchy", "type": "bool", "flags": 8388608, "value": true}, )"
         R"({"name": "m_AllowConstantClipSamplingOptimization", "type": "bool", "flags": 8388608, "align": true, )"
         R"("value": true}]})",
         R"({"name": "m_LinearVelocityBlending", "type": "bool", "flags": 8388608, "value": false}, )"
         R"({"name": "m_AnimatePhysics", "type": "bool", "align": true, "value": true}]})"}};
    const PlayerRun run = RunPlayer(LoggedWalkerBundle("OldStoredWalker", edits), "-batchmode -frames 30");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "Animator"})) << run.output;
    EXPECT_NE(run.output.find(kFirstFrameLeg), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("frame 3 Walker/Hips/LegL"), std::string::npos) << run.output;
}
} // namespace

namespace
{
TEST(PlayerAnimator, TheWalkersControllerTakesAFloatByHashAndAnswersZeroForAnUnknownHash)
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(SampleLevelWithTestScript("AnimatorParameterProbe", R"(,
    {"name": "target", "type": "string", "value": "Walker"},
    {"name": "parameter", "type": "string", "value": "Speed"},
    {"name": "value", "type": "float", "value": 0.75},
    {"name": "missingHash", "type": "int", "value": 1234})"));
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    const PlayerRun run = RunPlayer(MakeBundle("ProbedWalker", files, false), "-batchmode -frames 30");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("probe: Speed 0.7500, hash 1234 0.0000"), std::string::npos) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "Parameter 'Hash 1234' does not exist."), 1) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "damaged"})) << run.output;
}
} // namespace

namespace
{
struct LoggedAnimatorFrame
{
    int frame;
    int current;
    float time;
    int next;
    int trigger;
};

// The records of the output's lines that parse reads (answering whether the line was one), in order.
template <typename Record, typename Parse>
std::vector<Record> ParsedLines(const std::string& output, Parse parse)
{
    std::vector<Record> records;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        Record record{};
        if (parse(line.c_str(), record))
            records.push_back(record);
    }
    return records;
}

std::vector<LoggedAnimatorFrame> LoggedAnimatorFrames(const std::string& output)
{
    return ParsedLines<LoggedAnimatorFrame>(output, [](const char* line, LoggedAnimatorFrame& f) {
        return std::sscanf(line, "animator frame %d current %d %f next %d %d", &f.frame, &f.current, &f.time,
                           &f.next, &f.trigger) == 5;
    });
}

// The sample paced at 0.05 s a frame, with an AnimatorStateLogger on the Walker, whose controller plays
// "Locomotion" (the one-second "Walk" at Speed 0.5) and "Wave".
PlayerRun RunLoggedWalkerStates(const std::string& name, int triggerFrame, int quitAtFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.05"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                "}");
    level.insert(level.rfind(']'),
                 MonoScriptDescription(720, "AnimatorStateLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptedGameObjectDescription(721, "StateLogger") + ScriptComponentDescription(721, 720, R"(,
    {"name": "target", "type": "string", "value": "Walker"},
    {"name": "trigger", "type": "string", "value": "Wave"},
    {"name": "triggerFrame", "type": "int", "value": )" + std::to_string(triggerFrame) + R"(},
    {"name": "quitAtFrame", "type": "int", "value": 1000})"));
    files["level0"] = Serialize(level);
    return RunPlayer(MakeBundle(name, files, false), "-batchmode -frames 400");
}

TEST(PlayerAnimator, TheWalkersControllerWalksWavesAtItsExitTimeAndWalksAgain)
{
    const PlayerRun run = RunLoggedWalkerStates("WalkerStates", -1, 120);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid", "missing"})) << run.output;
    const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
    ASSERT_GE(frames.size(), 110u) << run.output;
    const int locomotion = StringToHash("Locomotion");
    const int wave = StringToHash("Wave");
    // Walking: a twentieth of the one-second walk per paced frame, from the third frame on.
    int walked = 0;
    for (size_t i = 3; i < frames.size() && frames[i].current == locomotion && frames[i].next == 0; ++i, ++walked)
        EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.05f, 1e-3f) << frames[i].frame << "\n" << run.output;
    EXPECT_GE(walked, 30) << run.output;

    // The exit time 2.0 starts the transition to the wave, which takes over after 0.2 s.
    size_t i = 0;
    while (i < frames.size() && frames[i].next != wave)
        ++i;
    ASSERT_LT(i, frames.size()) << run.output;
    EXPECT_EQ(frames[i].current, locomotion);
    EXPECT_GE(frames[i].time, 2.0f);
    EXPECT_LT(frames[i].time, 2.1f);
    size_t waving = i;
    while (waving < frames.size() && frames[waving].current != wave)
        ++waving;
    ASSERT_LT(waving, frames.size()) << run.output;
    EXPECT_EQ(waving - i, 4u) << "0.2 s of transition at 0.05 s a frame\n" << run.output;

    // Wave's exit time 0.9 starts the way back, a quarter of the wave long: walking again.
    size_t leaving = waving;
    while (leaving < frames.size() && frames[leaving].next != locomotion)
        ++leaving;
    ASSERT_LT(leaving, frames.size()) << run.output;
    EXPECT_EQ(frames[leaving].current, wave);
    EXPECT_GE(frames[leaving].time, 0.9f);
    EXPECT_LT(frames[leaving - 1].time, 0.9f);
    size_t back = leaving;
    while (back < frames.size() && frames[back].current != locomotion)
        ++back;
    ASSERT_LT(back, frames.size()) << run.output;
    // The 1.5 s wave steps by a thirtieth of itself; the way back ends as its time passes 0.9 + 0.25.
    const float waveStep = frames[back - 1].time - frames[back - 2].time;
    EXPECT_NEAR(waveStep, 0.05f / 1.5f, 1e-3f) << run.output;
    EXPECT_LT(frames[back - 1].time, 0.9f + 0.25f) << run.output;
    EXPECT_GE(frames[back - 1].time + waveStep, 0.9f + 0.25f - 1e-3f) << run.output;
    EXPECT_EQ(frames.back().frame, 120) << "ended by the pacer's quit";
}

TEST(PlayerAnimator, ATriggerSetByAScriptIsTakenInItsFrameAndConsumed)
{
    const PlayerRun run = RunLoggedWalkerStates("WalkerTrigger", 10, 14);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
    const int wave = StringToHash("Wave");
    const auto at = [&](int frame) {
        for (const LoggedAnimatorFrame& f : frames)
            if (f.frame == frame)
                return f;
        ADD_FAILURE() << "no frame " << frame << "\n" << run.output;
        return LoggedAnimatorFrame{};
    };
    EXPECT_EQ(at(10).next, 0);
    EXPECT_EQ(at(11).next, wave) << run.output;
    EXPECT_EQ(at(11).trigger, 0) << "consumed by the transition";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception"})) << run.output;
}
} // namespace

namespace
{
struct LoggedPose
{
    int frame;
    float p[3];
    float r[4];
};

// The TransformLogger's lines for one path, by frame.
std::vector<LoggedPose> LoggedPoses(const std::string& output, const std::string& path)
{
    const std::string format = "frame %d " + path + " p (%f, %f, %f) r (%f, %f, %f, %f)";
    return ParsedLines<LoggedPose>(output, [&](const char* line, LoggedPose& pose) {
        return std::sscanf(line, format.c_str(), &pose.frame, &pose.p[0], &pose.p[1], &pose.p[2], &pose.r[0],
                           &pose.r[1], &pose.r[2], &pose.r[3]) == 8;
    });
}

// A curve of the data writer's clips with flat tangents: keys of (time, x, w).
struct FlatKey
{
    float time, x, w;
};
void InterpolateFlatKeys(const std::vector<FlatKey>& keys, float time, float& x, float& w)
{
    size_t k = 0;
    while (k + 2 < keys.size() && time > keys[k + 1].time)
        ++k;
    const float u = std::min(std::max((time - keys[k].time) / (keys[k + 1].time - keys[k].time), 0.0f), 1.0f);
    const float s = u * u * (3 - 2 * u);
    x = keys[k].x + (keys[k + 1].x - keys[k].x) * s;
    w = keys[k].w + (keys[k + 1].w - keys[k].w) * s;
}

// A quaternion curve with y and z zero, normalised as the transform keeps it.
void SampleFlatCurve(const std::vector<FlatKey>& keys, float time, float& x, float& w)
{
    InterpolateFlatKeys(keys, time, x, w);
    const float length = std::sqrt(x * x + w * w);
    x /= length;
    w /= length;
}

// The hips' height bobbing through the walk (x; w unused).
const std::vector<FlatKey> kWalkHipsHeight = {{0, 1, 0}, {0.25f, 1.04f, 0}, {0.5f, 1, 0}, {0.75f, 1.04f, 0}, {1, 1, 0}};
const std::vector<FlatKey> kWalkLeg = {{0, 0.21644f, 0.976296f}, {0.5f, -0.21644f, 0.976296f}, {1, 0.21644f, 0.976296f}};
const std::vector<FlatKey> kWalkHead = {{0, -0.034899f, 0.999391f}, {1, -0.034899f, 0.999391f}};
const std::vector<FlatKey> kWaveHead = {{0, 0, 1}, {0.5f, -0.087156f, 0.996195f}, {1.5f, 0, 1}};
// Four logged decimals in the time and in the rotation.
constexpr float kLoggedTolerance = 2e-4f;

const LoggedAnimatorFrame* StateAt(const std::vector<LoggedAnimatorFrame>& frames, int frame)
{
    for (const LoggedAnimatorFrame& f : frames)
        if (f.frame == frame)
            return &f;
    return nullptr;
}

// The paced Walker with its states and three of its transforms logged each frame; edit changes the scene
// and the shared assets' descriptions before they are written.
fs::path LoggedWalkerStatesBundle(const std::string& name, int quitAtFrame,
                                  const std::function<void(std::string& level, std::string& assets)>& edit)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.05"));
    std::string assets = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                                "}");
    level.insert(level.rfind(']'),
                 MonoScriptDescription(720, "AnimatorStateLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptedGameObjectDescription(721, "StateLogger") + ScriptComponentDescription(721, 720, R"(,
    {"name": "target", "type": "string", "value": "Walker"},
    {"name": "trigger", "type": "string", "value": "Wave"},
    {"name": "triggerFrame", "type": "int", "value": -1},
    {"name": "quitAtFrame", "type": "int", "value": 1000})") +
                     MonoScriptDescription(724, "TransformLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptedGameObjectDescription(725, "PoseLogger") + ScriptComponentDescription(725, 724, R"(,
    {"name": "paths", "type": "string", "value": "Walker/Hips/LegL,Walker/Hips/Spine/Head,Walker"},
    {"name": "quitAtFrame", "type": "int", "value": 1000})"));
    if (edit)
        edit(level, assets);
    files["level0"] = Serialize(level);
    files["sharedassets0.assets"] = Serialize(assets);
    return MakeBundle(name, files, false);
}

PlayerRun RunLoggedWalker(const std::string& name, int quitAtFrame,
                          const std::function<void(std::string& level, std::string& assets)>& edit = {})
{
    return RunPlayer(LoggedWalkerStatesBundle(name, quitAtFrame, edit), "-batchmode -frames 400");
}

TEST(PlayerAnimator, TheWalkersLegFollowsTheWalkItsHeadTheWaveAndItsRootStaysPut)
{
    const PlayerRun run = RunLoggedWalker("WalkerPoses", 120);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid", "missing"})) << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const std::vector<LoggedPose> legs = LoggedPoses(run.output, "Walker/Hips/LegL");
    const std::vector<LoggedPose> heads = LoggedPoses(run.output, "Walker/Hips/Spine/Head");
    const std::vector<LoggedPose> roots = LoggedPoses(run.output, "Walker");
    ASSERT_GE(legs.size(), 110u) << run.output;
    ASSERT_EQ(heads.size(), legs.size());
    const int locomotion = StringToHash("Locomotion");
    const int wave = StringToHash("Wave");

    // The pose a frame writes is the one of the state time the next frame's update reads.
    int walking = 0, waving = 0, blended = 0, blendedAgain = 0, walkingAgain = 0;
    bool waved = false;
    for (size_t i = 0; i < legs.size(); ++i)
    {
        const LoggedAnimatorFrame* state = StateAt(states, legs[i].frame + 1);
        if (state == nullptr)
            continue;
        float x = 0, w = 0;
        if (state->current == locomotion && state->next == 0)
        {
            SampleFlatCurve(kWalkLeg, state->time - std::floor(state->time), x, w);
            EXPECT_NEAR(legs[i].r[0], x, kLoggedTolerance) << legs[i].frame << "\n" << run.output;
            EXPECT_NEAR(legs[i].r[3], w, kLoggedTolerance) << legs[i].frame;
            SampleFlatCurve(kWalkHead, 0, x, w);
            EXPECT_NEAR(heads[i].r[0], x, kLoggedTolerance) << heads[i].frame;
            ++(waved ? walkingAgain : walking);
        }
        else if (state->current == wave && state->next == 0)
        {
            SampleFlatCurve(kWaveHead, std::min(state->time, 1.0f) * 1.5f, x, w);
            EXPECT_NEAR(heads[i].r[0], x, kLoggedTolerance) << heads[i].frame << "\n" << run.output;
            EXPECT_NEAR(heads[i].r[3], w, kLoggedTolerance) << heads[i].frame;
            ++waving;
            waved = true;
        }
        else if (state->current == locomotion && state->next == wave)
        {
            // Blending in: between the walk's head and the wave's.
            float walkX = 0, waveX = 0;
            SampleFlatCurve(kWalkHead, 0, walkX, w);
            SampleFlatCurve(kWaveHead, 0, waveX, w);
            EXPECT_GT(heads[i].r[0], walkX - kLoggedTolerance) << heads[i].frame;
            EXPECT_LT(heads[i].r[0], waveX + kLoggedTolerance) << heads[i].frame;
            // The walk's exit time comes round again after the wave.
            ++(waved ? blendedAgain : blended);
        }
    }
    EXPECT_GE(walking, 35) << run.output;
    EXPECT_EQ(blended, 4) << "0.2 s at 0.05 s a frame\n" << run.output;
    EXPECT_GE(waving, 10) << run.output;
    EXPECT_GE(walkingAgain, 5) << run.output;

    // No root motion: the Walker's own transform keeps its stored pose.
    ASSERT_EQ(roots.size(), legs.size());
    for (const LoggedPose& root : roots)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(root.p[k], roots[0].p[k]) << root.frame;
}
} // namespace

namespace
{
constexpr int kWalkerGameObject = 320;

// A script of the test assembly on the Walker itself, as component 729 with script asset 728.
std::function<void(std::string&, std::string&)> WithWalkerScript(const std::string& className,
                                                                 const std::string& storedFields = "")
{
    return [=](std::string& level, std::string&)
    {
        level = WithComponentOn(level, kWalkerGameObject, 729);
        level.insert(level.rfind(']'),
                     MonoScriptDescription(728, className, "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                         ScriptComponentOnGameObject(729, kWalkerGameObject, 728, storedFields));
    };
}

// The walker's controller with "Speed" starting at the given value, as written in the description.
std::function<void(std::string&, std::string&)> WithSpeed(const std::string& speed)
{
    return [=](std::string&, std::string& assets) {
        const std::string stored = R"({"name": "Speed", "type": "float", "default": 0.5})";
        ASSERT_EQ(CountOccurrences(assets, stored), 1);
        assets = Replaced(assets, stored, R"({"name": "Speed", "type": "float", "default": )" + speed + "}");
    };
}

// The main camera looks at the Walker from its side, and its body has the quad's material.
void SeenFromItsSide(std::string& level, std::string&)
{
    ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                          R"("value": {"x": 0, "y": 0.70710678, "z": 0, "w": 0.70710678})");
    ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": -10})", R"("value": {"x": 40, "y": 1.1, "z": 0})");
    ReplaceInSampleObject(level, 303, R"("orthographic size", "type": "float", "value": 1})",
                          R"("orthographic size", "type": "float", "value": 1.25})");
    ReplaceInSampleObject(level, 334, R"("element": {"type": "PPtr<Material>"}, "value": [])",
                          R"("element": {"type": "PPtr<Material>"}, "value": [{"fileID": 1, "pathID": 16}])");
}

// Frame 30 of the paced Walker seen from its side, drawn by the real player: the 64 x 64 crop where
// its legs meet its hips.
testing::AssertionResult CaptureWalkersLegsAtFrame30(const std::string& name,
                                                     const std::function<void(std::string&, std::string&)>& edit,
                                                     std::vector<uint8_t>& crop)
{
    UseMesa();
    const fs::path bundle = LoggedWalkerStatesBundle(name, 32, [&](std::string& level, std::string& assets) {
        if (edit)
            edit(level, assets);
        SeenFromItsSide(level, assets);
    });
    const fs::path png = bundle / "frame30.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 400 -capture-frame 30 -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    if (MentionsAnyOf(run.output, {"Error", "xception", "not valid", "missing", "do not match"}))
        return testing::AssertionFailure() << run.output;
    std::string rgba, error;
    int width = 0, height = 0;
    if (!EAGLReadPNG(png.c_str(), rgba, width, height, error))
        return testing::AssertionFailure() << error;
    if (width != 1136 || height != 640)
        return testing::AssertionFailure() << width << " x " << height;
    crop = CropRGBAAround(rgba, width, 568, 384);
    return testing::AssertionSuccess();
}

// The skinned body is drawn as the walk poses it, at frame 30 (1.5 s into the walk) with its legs apart.
TEST(PlayerAnimator, TheWalkersSkinnedBodyIsDrawnInItsWalkingPose)
{
    std::vector<uint8_t> legs;
    ASSERT_TRUE(CaptureWalkersLegsAtFrame30("WalkerDrawn", {}, legs));
    EXPECT_TRUE(MatchesGoldenImage("PlayerWalkerLegsAtFrame30", legs.data(), 64, 64));
}

// The paced Walker culled with CullAll, drawn by the real player on llvmpipe: its states, logged each frame
// before the animation stages. edit may bring it into the main camera's view.
PlayerRun RunCulledWalker(const std::string& name, const std::function<void(std::string&, std::string&)>& edit)
{
    UseMesa();
    const fs::path bundle = LoggedWalkerStatesBundle(name, 24, [&](std::string& level, std::string& assets) {
        ReplaceInSampleObject(level, 336, R"({"name": "m_CullingMode", "type": "int", "value": 0})",
                              R"({"name": "m_CullingMode", "type": "int", "value": 2})");
        if (edit)
            edit(level, assets);
    });
    return RunPlayer(bundle, "-frames 400");
}

// A CullAll Walker no camera ever sees holds its state from its first frame on; one the main camera sees
// resumes once it has been drawn, a twentieth of its walk per paced frame.
TEST(PlayerAnimator, ACullAllWalkerHoldsItsStateOutOfViewAndWalksOnceSeen)
{
    const int locomotion = StringToHash("Locomotion");
    {
        const PlayerRun run = RunCulledWalker("CulledWalkerUnseen", {});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "xception", "not valid", "missing"})) << run.output;
        const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
        ASSERT_EQ(frames.size(), 24u) << run.output;
        for (const LoggedAnimatorFrame& f : frames)
        {
            EXPECT_EQ(f.current, locomotion) << f.frame;
            EXPECT_EQ(f.time, frames.front().time) << f.frame << "\n" << run.output;
            EXPECT_EQ(f.next, 0) << f.frame;
        }
    }
    {
        const PlayerRun run = RunCulledWalker("CulledWalkerSeen", &SeenFromItsSide);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "xception", "not valid", "missing"})) << run.output;
        const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
        ASSERT_EQ(frames.size(), 24u) << run.output;
        // Held until its first drawn frame, then walking on from where it stood: by the unpaced first
        // frame's step, then by a twentieth of its walk per frame.
        size_t walking = 1;
        while (walking < frames.size() && frames[walking].time == frames[walking - 1].time)
            ++walking;
        EXPECT_LE(walking, 3u) << run.output;
        EXPECT_GT(frames.back().time, 0.9f) << run.output;
        for (size_t i = walking + 1; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.05f, 1e-3f) << frames[i].frame << "\n" << run.output;
    }
}

struct LoggedFootstep
{
    int frame;
    std::string side;
    float time;
    int animator;
};

std::vector<LoggedFootstep> LoggedFootsteps(const std::string& output)
{
    return ParsedLines<LoggedFootstep>(output, [](const char* line, LoggedFootstep& step) {
        char side[16];
        if (std::sscanf(line, "footstep frame %d %15s at %f animator %d", &step.frame, side, &step.time,
                        &step.animator) != 4)
            return false;
        step.side = side;
        return true;
    });
}

TEST(PlayerAnimator, TheWalksFootstepsReachAScriptOnTheWalkerTwicePerCycle)
{
    const PlayerRun run = RunLoggedWalker("WalkerFootsteps", 40, WithWalkerScript("FootstepLogger"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "no event"})) << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const std::vector<LoggedFootstep> steps = LoggedFootsteps(run.output);
    // Frames 1 to 40 walk to a normalized time of about 1.9: the events at 0.25, 0.75, 1.25 and 1.75.
    ASSERT_EQ(steps.size(), 4u) << run.output;
    const char* sides[] = {"left", "right", "left", "right"};
    const float crossed[] = {0.25f, 0.75f, 1.25f, 1.75f};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ(steps[i].side, sides[i]) << run.output;
        EXPECT_EQ(steps[i].animator, 1) << "marked as fired by the animator";
        // Fired in the frame whose evaluation crossed the event's time.
        const LoggedAnimatorFrame* before = StateAt(states, steps[i].frame);
        const LoggedAnimatorFrame* after = StateAt(states, steps[i].frame + 1);
        ASSERT_TRUE(before != nullptr && after != nullptr) << run.output;
        EXPECT_LT(before->time, crossed[i]) << steps[i].frame;
        EXPECT_GE(after->time, crossed[i]) << steps[i].frame;
    }
}

TEST(PlayerAnimator, AtSpeedOneTheWalkersLegRuns)
{
    const std::vector<FlatKey> runLeg = {{0, 0.382683f, 0.92388f}, {0.3f, -0.382683f, 0.92388f},
                                         {0.6f, 0.382683f, 0.92388f}};
    const PlayerRun run = RunLoggedWalker("WalkerRuns", 16, WithSpeed("1.0"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const std::vector<LoggedPose> legs = LoggedPoses(run.output, "Walker/Hips/LegL");
    ASSERT_EQ(legs.size(), 16u) << run.output;
    int compared = 0;
    for (const LoggedPose& leg : legs)
    {
        const LoggedAnimatorFrame* state = StateAt(states, leg.frame + 1);
        // The wave's exit time comes sooner at the run's pace; its frames are another test's.
        if (state == nullptr || state->current != StringToHash("Locomotion") || state->next != 0)
            continue;
        float x = 0, w = 0;
        SampleFlatCurve(runLeg, (state->time - std::floor(state->time)) * 0.6f, x, w);
        EXPECT_NEAR(leg.r[0], x, kLoggedTolerance) << leg.frame << "\n" << run.output;
        EXPECT_NEAR(leg.r[3], w, kLoggedTolerance) << leg.frame;
        ++compared;
    }
    EXPECT_EQ(compared, 15) << run.output;
}

TEST(PlayerAnimator, EachLeafOfTheLocomotionTreePlaysAtItsClipsOwnPace)
{
    // One leaf weighted at each end of the tree: the two-second idle and the 0.6 s run.
    struct Case
    {
        const char* speed;
        float clipLength;
    } cases[] = {{"0.0", 2.0f}, {"1.0", 0.6f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        const PlayerRun run = RunLoggedWalker(std::string("WalkerPace") + c.speed[0], 12, WithSpeed(c.speed));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
        ASSERT_GE(frames.size(), 12u) << run.output;
        for (size_t i = 3; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.05f / c.clipLength, 1e-3f)
                << frames[i].frame << "\n" << run.output;
    }
}

// The Walker as an optimised hierarchy stores it: its bones live only in the animator, the body's
// renderer names none and its mesh names them by path. With exposedHips the Hips stay, without their
// children, as a transform the animator exposes.
void OptimiseWalker(std::string& level, bool exposedHips)
{
    const auto replace = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(CountOccurrences(level, from), 1) << from;
        level = Replaced(level, from, to);
    };
    replace(R"({"name": "m_HasTransformHierarchy", "type": "bool", "flags": 8388608, "value": true})",
            R"({"name": "m_HasTransformHierarchy", "type": "bool", "flags": 8388608, "value": false})");
    replace(R"("m_Bones", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [{"fileID": 0, )"
            R"("pathID": 323}, {"fileID": 0, "pathID": 325}, {"fileID": 0, "pathID": 327}, {"fileID": 0, )"
            R"("pathID": 329}, {"fileID": 0, "pathID": 331}])",
            R"("m_Bones", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [])");
    replace(R"({"name": "m_RootBone", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 323}})",
            R"({"name": "m_RootBone", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}})");
    if (exposedHips)
        replace(R"("value": [{"fileID": 0, "pathID": 325}, {"fileID": 0, "pathID": 329}, {"fileID": 0, "pathID": 331}])",
                R"("value": [])");
    else
        replace(R"("value": [{"fileID": 0, "pathID": 323}, {"fileID": 0, "pathID": 333}])",
                R"("value": [{"fileID": 0, "pathID": 333}])");
    for (int id = exposedHips ? 324 : 322; id <= 331; ++id)
    {
        const size_t at = level.find("\n  {\"localIdentifier\": " + std::to_string(id) + ",");
        ASSERT_NE(at, std::string::npos) << id;
        level.erase(at, level.find('\n', at + 1) - at);
    }
    replace(R"("Walker/Hips/LegL,Walker/Hips/Spine/Head,Walker")",
            exposedHips ? R"("Walker/Hips,Walker/Body")" : R"("Walker,Walker/Body")");
}

void WithoutTransformHierarchy(std::string& level, std::string&)
{
    OptimiseWalker(level, false);
}

TEST(PlayerAnimator, AWalkerWithoutTransformHierarchyPlaysItsControllerWithoutBoneErrors)
{
    const PlayerRun run = RunLoggedWalker("WalkerOptimised", 30, &WithoutTransformHierarchy);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid", "missing", "do not match"}))
        << run.output;
    // The controller steps as before: a twentieth of the walk a frame.
    const std::vector<LoggedAnimatorFrame> frames = LoggedAnimatorFrames(run.output);
    ASSERT_GE(frames.size(), 30u) << run.output;
    for (size_t i = 3; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i].time - frames[i - 1].time, 0.05f, 1e-3f) << frames[i].frame;
    // Nothing but the pose inside the animator moves: the root and the body keep their stored places.
    const std::vector<LoggedPose> roots = LoggedPoses(run.output, "Walker");
    const std::vector<LoggedPose> bodies = LoggedPoses(run.output, "Walker/Body");
    ASSERT_EQ(roots.size(), 30u) << run.output;
    ASSERT_EQ(bodies.size(), 30u) << run.output;
    for (size_t i = 0; i < roots.size(); ++i)
    {
        EXPECT_EQ(roots[i].p[0], 50.0f) << roots[i].frame;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(bodies[i].p[k], 0.0f) << bodies[i].frame;
        EXPECT_EQ(bodies[i].r[3], 1.0f) << bodies[i].frame;
    }
}

// The exposed Hips carry the walk's bobbing height below the root, which stands at x 50.
TEST(PlayerAnimator, AWalkersExposedHipsFollowTheWalkInTheSpaceOfItsRoot)
{
    const PlayerRun run =
        RunLoggedWalker("WalkerExposedHips", 30, [](std::string& level, std::string&) { OptimiseWalker(level, true); });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid", "missing", "do not match"}))
        << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const std::vector<LoggedPose> hips = LoggedPoses(run.output, "Walker/Hips");
    ASSERT_EQ(hips.size(), 30u) << run.output;
    const int locomotion = StringToHash("Locomotion");
    int compared = 0;
    float highest = 0;
    for (const LoggedPose& pose : hips)
    {
        const LoggedAnimatorFrame* state = StateAt(states, pose.frame + 1);
        if (state == nullptr || state->current != locomotion || state->next != 0)
            continue;
        float y = 0, unused = 0;
        InterpolateFlatKeys(kWalkHipsHeight, state->time - std::floor(state->time), y, unused);
        EXPECT_NEAR(pose.p[0], 0.0f, kLoggedTolerance) << pose.frame << "\n" << run.output;
        EXPECT_NEAR(pose.p[1], y, kLoggedTolerance) << pose.frame;
        EXPECT_NEAR(pose.p[2], 0.0f, kLoggedTolerance) << pose.frame;
        EXPECT_NEAR(pose.r[3], 1.0f, kLoggedTolerance) << pose.frame;
        highest = std::max(highest, pose.p[1]);
        ++compared;
    }
    EXPECT_GE(compared, 25) << run.output;
    EXPECT_GT(highest, 1.03f) << "the hips bob";
}

// Without the transforms the body is skinned from the animator's own pose, its bones matched by path:
// it is drawn in the walking pose of the Walker with its hierarchy. The two reach the bone matrices by
// different sums, so a few pixels along the edges may differ; the rest pose differs in hundreds.
TEST(PlayerAnimator, AWalkerWithoutTransformHierarchyIsDrawnInTheSamePose)
{
    std::vector<uint8_t> withHierarchy, withoutHierarchy;
    ASSERT_TRUE(CaptureWalkersLegsAtFrame30("WalkerDrawnToCompare", {}, withHierarchy));
    ASSERT_TRUE(CaptureWalkersLegsAtFrame30("WalkerOptimisedDrawn", &WithoutTransformHierarchy, withoutHierarchy));
    ASSERT_EQ(withHierarchy.size(), withoutHierarchy.size());
    int differing = 0;
    for (size_t pixel = 0; pixel < withHierarchy.size(); pixel += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(withHierarchy[pixel + c]) - int(withoutHierarchy[pixel + c])) > 2)
            {
                ++differing;
                break;
            }
    EXPECT_LE(differing, 16);
}

TEST(PlayerAnimator, AScriptTakingTheRootMotionKeepsTheWalkerWhereItPutsIt)
{
    const PlayerRun run = RunLoggedWalker("WalkerMovedByScript", 20, [](std::string& level, std::string& assets) {
        const std::string applyRootMotion =
            R"({"name": "m_ApplyRootMotion", "type": "bool", "flags": 8388608, "value": false})";
        ASSERT_EQ(CountOccurrences(level, applyRootMotion), 1);
        level = Replaced(level, applyRootMotion,
                         R"({"name": "m_ApplyRootMotion", "type": "bool", "flags": 8388608, "value": true})");
        WithWalkerScript("AnimatorMoveHolder", R"(,
    {"name": "x", "type": "float", "value": 3},
    {"name": "z", "type": "float", "value": -4})")(level, assets);
    });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception"})) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "animator move frame"), 20) << "once per state step\n" << run.output;
    const std::vector<LoggedPose> roots = LoggedPoses(run.output, "Walker");
    ASSERT_EQ(roots.size(), 20u) << run.output;
    for (const LoggedPose& root : roots)
    {
        EXPECT_EQ(root.p[0], 3.0f) << root.frame;
        EXPECT_EQ(root.p[2], -4.0f) << root.frame;
    }
}
} // namespace

namespace
{
struct LoggedStateMessage
{
    std::string message;
    int frame;
    int layer;
    int state;
};

std::vector<LoggedStateMessage> LoggedStateMessages(const std::string& output)
{
    return ParsedLines<LoggedStateMessage>(output, [](const char* line, LoggedStateMessage& m) {
        char message[16];
        float time = 0;
        if (std::sscanf(line, "state %15s frame %d layer %d state %d %f", message, &m.frame, &m.layer, &m.state,
                        &time) != 5)
            return false;
        m.message = message;
        return true;
    });
}

TEST(PlayerAnimator, ABehaviourOnTheWaveHearsItsEnterUpdatesAndExitOnLayerZero)
{
    // The behaviour is an object of the shared assets, with its script asset beside it.
    const PlayerRun run = RunLoggedWalker("WalkerWaveBehaviour", 90, [](std::string&, std::string& assets) {
        const std::string wave = R"("Wave", "clip": {"fileID": 0, "pathID": 13}, "length": 1.5)";
        ASSERT_EQ(CountOccurrences(assets, wave), 1);
        assets = Replaced(assets, wave, wave + R"(, "behaviours": [{"fileID": 0, "pathID": 741}])");
        assets.insert(assets.rfind(']'),
                      MonoScriptDescription(740, "StateMessageLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                          ScriptComponentOnGameObject(741, 0, 740));
    });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing"})) << run.output;
    const std::vector<LoggedStateMessage> messages = LoggedStateMessages(run.output);
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const int wave = StringToHash("Wave");
    ASSERT_GE(messages.size(), 3u) << run.output;
    EXPECT_EQ(messages.front().message, "enter") << run.output;
    EXPECT_EQ(messages.back().message, "exit") << run.output;
    int updates = 0;
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i].layer, 0) << i;
        EXPECT_EQ(messages[i].state, wave) << i;
        if (i > 0)
            EXPECT_GE(messages[i].frame, messages[i - 1].frame) << i;
        if (i != 0 && i + 1 != messages.size())
        {
            EXPECT_EQ(messages[i].message, "update") << i;
            ++updates;
        }
    }
    // Entered as the transition into the wave starts, left as the one back ends: updated in every frame
    // between the two.
    const LoggedAnimatorFrame* entered = StateAt(states, messages.front().frame + 1);
    const LoggedAnimatorFrame* left = StateAt(states, messages.back().frame + 1);
    ASSERT_TRUE(entered != nullptr && left != nullptr) << run.output;
    EXPECT_EQ(entered->next, wave) << run.output;
    EXPECT_NE(left->current, wave) << run.output;
    EXPECT_EQ(updates, messages.back().frame - messages.front().frame - 1) << run.output;
}
} // namespace

namespace
{
// A humanoid "Hero" beside the sample: its nodes by parent, as the level's game objects (local identifier
// 900 + 2 i, its transform one more) and as its avatar's tree.
struct HeroNode
{
    const char* name;
    int parent;
    float x, y, z;
};
const HeroNode kHero[] = {
    {"Hero", -1, -50, 0, 0},      {"Hips", 0, 0, 1, 0},          {"LegL", 1, -0.1f, -0.05f, 0},
    {"KneeL", 2, 0, -0.45f, 0},   {"FootL", 3, 0, -0.42f, 0},    {"LegR", 1, 0.1f, -0.05f, 0},
    {"KneeR", 5, 0, -0.45f, 0},   {"FootR", 6, 0, -0.42f, 0},    {"Spine", 1, 0, 0.2f, 0},
    {"Head", 8, 0, 0.4f, 0},      {"ArmL", 8, -0.2f, 0.3f, 0},   {"ElbowL", 10, -0.2f, 0, 0},
    {"HandL", 11, -0.2f, 0, 0},   {"ArmR", 8, 0.2f, 0.3f, 0},    {"ElbowR", 13, 0.2f, 0, 0},
    {"HandR", 14, 0.2f, 0, 0}};
constexpr int kHeroNodes = sizeof kHero / sizeof kHero[0];
constexpr int kHeroAnimator = 940;

std::string Vector(float x, float y, float z)
{
    char text[96];
    std::snprintf(text, sizeof text, "[%g, %g, %g]", x, y, z);
    return text;
}

std::string AvatarNode(int i)
{
    std::string node = std::string(R"({"name": ")") + kHero[i].name + R"(", "position": )" +
                       Vector(i == 0 ? 0 : kHero[i].x, kHero[i].y, kHero[i].z);
    std::string children;
    for (int c = 0; c < kHeroNodes; ++c)
        if (kHero[c].parent == i)
            children += (children.empty() ? "" : ", ") + AvatarNode(c);
    return node + (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

std::string PPtr(int id)
{
    return R"({"fileID": 0, "pathID": )" + std::to_string(id) + "}";
}

std::string HeroGameObjects(const std::string& animatorFields)
{
    std::string text;
    for (int i = 0; i < kHeroNodes; ++i)
    {
        const int go = 900 + 2 * i;
        std::string children;
        for (int c = 0; c < kHeroNodes; ++c)
            if (kHero[c].parent == i)
                children += (children.empty() ? "" : ", ") + PPtr(901 + 2 * c);
        std::string components = R"({"component": )" + PPtr(go + 1) + "}";
        if (i == 0)
            components += R"(, {"component": )" + PPtr(kHeroAnimator) + "}";
        const HeroNode& n = kHero[i];
        text += R"(,
  {"localIdentifier": )" + std::to_string(go) + R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]}, "value": [)" + components + R"(]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": ")" + n.name + R"("},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": )" + std::to_string(go + 1) + R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" + PPtr(go) + R"(},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": )" +
                std::to_string(n.x) + R"(, "y": )" + std::to_string(n.y) + R"(, "z": )" + std::to_string(n.z) + R"(}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [)" + children + R"(]},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": )" + PPtr(n.parent < 0 ? 0 : 901 + 2 * n.parent) + "}]}";
    }
    return text + R"(,
  {"localIdentifier": )" + std::to_string(kHeroAnimator) + R"(, "classID": 95, "className": "Animator", "version": 3, "fields": [)" +
           animatorFields + "]}";
}

const char kHeroBones[] =
    R"({"Hips": "Hips", "Spine": "Hips/Spine", "Head": "Hips/Spine/Head", "LeftUpperArm": "Hips/Spine/ArmL", )"
    R"("LeftUpperLeg": "Hips/LegL", "LeftLowerLeg": "Hips/LegL/KneeL", "LeftFoot": "Hips/LegL/KneeL/FootL", )"
    R"("RightUpperLeg": "Hips/LegR", "RightLowerLeg": "Hips/LegR/KneeR", "RightFoot": "Hips/LegR/KneeR/FootR", )"
    R"("LeftLowerArm": "Hips/Spine/ArmL/ElbowL", "LeftHand": "Hips/Spine/ArmL/ElbowL/HandL", )"
    R"("RightUpperArm": "Hips/Spine/ArmR", "RightLowerArm": "Hips/Spine/ArmR/ElbowR", )"
    R"("RightHand": "Hips/Spine/ArmR/ElbowR/HandR"})";

// The Hero's avatar (900), its "Bend" clip of two muscle curves (901) and its controller (902) playing
// it on the base layer, with further layers given as description text (each after a comma).
std::string HeroAssets(const std::string& furtherLayers = "")
{
    return std::string(R"(,
  {"localIdentifier": 900, "classID": 90, "className": "Avatar", "version": 1, "avatar": {"name": "Hero", "root": )") +
           AvatarNode(0) + R"(, "human": {"bones": )" + kHeroBones + R"(}}},
  {"localIdentifier": 901, "classID": 74, "className": "AnimationClip", "version": 6, "clip": {"name": "Bend", "curves": [
    {"attribute": "Spine Front-Back", "class": "Animator", "keys": [[0, 0.2, 0, 0], [1, 0.6, 0, 0]]},
    {"attribute": "Left Arm Down-Up", "class": "Animator", "keys": [[0, -0.5, 0, 0], [1, 0.5, 0, 0]]}]}},
  {"localIdentifier": 902, "classID": 91, "className": "AnimatorController", "version": 5, "animatorController": {
    "name": "HeroController", "parameters": [], "layers": [{"name": "Base Layer", "defaultState": "Bend",
    "states": [{"name": "Bend", "clip": {"fileID": 0, "pathID": 901}}]})" + furtherLayers + "]}}";
}

// The paced sample with the Hero beside the Walker, its states and two of its bones logged instead of the
// Walker's.
fs::path LoggedHeroBundle(const std::string& name, int quitAtFrame, const std::string& furtherLayers = "",
                          const std::function<void(std::string&)>& editLevel = {})
{
    return LoggedWalkerStatesBundle(name, quitAtFrame, [&](std::string& level, std::string& assets) {
        // The Walker's animator fields, on the Hero's game object and with its assets.
        const std::string walker = R"({"localIdentifier": 336, "classID": 95, "className": "Animator", "version": 3, "fields": [)";
        const size_t at = level.find(walker);
        ASSERT_NE(at, std::string::npos);
        std::string fields = level.substr(at + walker.size(), level.find("]},\n", at) - at - walker.size());
        fields = Replaced(fields, R"({"fileID": 0, "pathID": 320})", PPtr(900));
        fields = Replaced(fields, R"({"fileID": 1, "pathID": 9})", R"({"fileID": 1, "pathID": 900})");
        fields = Replaced(fields, R"({"fileID": 1, "pathID": 169})", R"({"fileID": 1, "pathID": 902})");
        level.insert(level.rfind(']'), HeroGameObjects(fields));
        // The Hero's controller has no trigger to log.
        level = Replaced(level, R"({"name": "target", "type": "string", "value": "Walker"},
    {"name": "trigger", "type": "string", "value": "Wave"})",
                         R"({"name": "target", "type": "string", "value": "Hero"})");
        level = Replaced(level, R"("Walker/Hips/LegL,Walker/Hips/Spine/Head,Walker")",
                         R"("Hero/Hips/Spine,Hero/Hips/Spine/ArmL")");
        if (editLevel)
            editLevel(level);
        assets.insert(assets.rfind(']'), HeroAssets(furtherLayers));
    });
}

TEST(PlayerAnimator, TheHerosMuscleCurvesTurnItsSpineAndArmAsTheirMusclesGive)
{
    if (RunCaseInOwnProcess())
        return;
    const fs::path bundle = LoggedHeroBundle("HeroMuscles", 16);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 400");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid", "missing", "do not match", "exist"}))
        << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    const std::vector<LoggedPose> spines = LoggedPoses(run.output, "Hero/Hips/Spine");
    const std::vector<LoggedPose> arms = LoggedPoses(run.output, "Hero/Hips/Spine/ArmL");
    ASSERT_EQ(spines.size(), 16u) << run.output;
    ASSERT_EQ(arms.size(), spines.size());

    // What the muscles give, turning the default pose of the avatar the player loads.
    StartPlayerInProcess(bundle.c_str());
    PlayerLoadFirstScene(false);
    const Avatar* avatar = nullptr;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Avatar::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
        if (const Avatar* a = static_cast<const Avatar*>(Object::IDToPointer(id)); std::string(a->GetName()) == "Hero")
            avatar = a;
    ASSERT_TRUE(avatar != nullptr && avatar->GetAsset() != nullptr);
    const kinevra::Human& human = *avatar->GetAsset()->m_Human;
    kinevra::memory::KinevraAllocator records(kMemAnimation);
    kinevra::SkeletonPose* expected = kinevra::CreateSkeletonPose(*human.m_Skeleton, records);
    int compared = 0;
    for (size_t i = 0; i < spines.size(); ++i)
    {
        const LoggedAnimatorFrame* state = StateAt(states, spines[i].frame + 1);
        if (state == nullptr || state->time > 1)
            continue;
        // Flat keys: the muscles ease from their first value to their last.
        const float u = state->time, eased = u * u * (3 - 2 * u);
        const struct
        {
            int32_t bone;
            float muscle;
            const LoggedPose& logged;
        } bones[] = {{kinevra::kSpine, 0.2f + 0.4f * eased, spines[i]},
                     {kinevra::kLeftUpperArm, -0.5f + eased, arms[i]}};
        for (const auto& b : bones)
        {
            const int32_t node = human.m_HumanBoneIndex[b.bone];
            kinevra::CopySkeletonPose(*human.m_SkeletonPose, *expected);
            kinevra::DofToRotation(*human.m_Skeleton, *expected, kinevra::float4(0, 0, b.muscle, 0), node);
            const kinevra::float4 q = expected->m_X[node].q;
            const float sign = q.x * b.logged.r[0] + q.y * b.logged.r[1] + q.z * b.logged.r[2] + q.w * b.logged.r[3] < 0
                                   ? -1.0f
                                   : 1.0f;
            const float want[4] = {sign * q.x, sign * q.y, sign * q.z, sign * q.w};
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(b.logged.r[k], want[k], 1e-4f + kLoggedTolerance)
                    << b.bone << " frame " << b.logged.frame << "\n" << run.output;
            // A muscle away from its middle turns the bone at all.
            if (std::fabs(b.muscle) > 0.05f)
                EXPECT_LT(std::fabs(want[3]), 0.9999f) << b.bone << " frame " << b.logged.frame;
        }
        ++compared;
    }
    EXPECT_GE(compared, 14) << run.output;
    kinevra::DestroySkeletonPose(expected, records);
    PlayerShutdown();
}

struct LoggedIK
{
    int frame;
    int layer;
    float r[4];
};

std::vector<LoggedIK> LoggedIKs(const std::string& output)
{
    return ParsedLines<LoggedIK>(output, [](const char* line, LoggedIK& ik) {
        return std::sscanf(line, "animator ik frame %d layer %d r (%f, %f, %f, %f)", &ik.frame, &ik.layer,
                           &ik.r[0], &ik.r[1], &ik.r[2], &ik.r[3]) == 6;
    });
}

TEST(PlayerAnimator, AHumanWithTheIKPassOnLayerOneOnlyHearsOnAnimatorIKForThatLayer)
{
    const std::string hands = R"(, {"name": "Hands", "ikPass": true, "defaultWeight": 1, "states": [{"name": "Still"}]})";
    const fs::path bundle = LoggedHeroBundle("HeroIK", 12, hands, [](std::string& level) {
        level = WithComponentOn(level, 900, 944);
        level.insert(level.rfind(']'),
                     MonoScriptDescription(943, "AnimatorIKLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                         ScriptComponentOnGameObject(944, 900, 943, R"(,
    {"name": "bone", "type": "string", "value": "Hero/Hips/Spine"})"));
    });
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 400");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "exist"})) << run.output;
    const std::vector<LoggedIK> passes = LoggedIKs(run.output);
    const std::vector<LoggedPose> spines = LoggedPoses(run.output, "Hero/Hips/Spine");
    ASSERT_EQ(spines.size(), 12u) << run.output;
    ASSERT_GE(passes.size(), 11u) << run.output;
    for (size_t i = 0; i < passes.size(); ++i)
    {
        EXPECT_EQ(passes[i].layer, 1) << passes[i].frame << "\n" << run.output;
        if (i > 0)
            EXPECT_GT(passes[i].frame, passes[i - 1].frame) << "once a frame";
        // The callback finds the pose of the first solve written, and the pass after it writes the pose
        // again over what the callback left.
        const LoggedPose* after = nullptr;
        for (const LoggedPose& spine : spines)
            if (spine.frame == passes[i].frame)
                after = &spine;
        ASSERT_NE(after, nullptr) << passes[i].frame;
        EXPECT_LT(std::fabs(after->r[3]), 0.9999f) << passes[i].frame << "\n" << run.output;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(passes[i].r[k], after->r[k], 1e-4f) << passes[i].frame << "\n" << run.output;
    }
}
} // namespace

namespace
{
struct LoggedLight
{
    int frame;
    float intensity;
};

// The walk with a light on the Walker itself, its intensity dimmed by a curve of the walk from 1 to 0.2 over
// its second, with flat tangents; a LightLogger logs it each frame.
std::vector<LoggedLight> DimmedWalkerLight(PlayerRun& run)
{
    run = RunLoggedWalker("WalkerLight", 40, [](std::string& level, std::string& assets) {
        const std::string walkerComponents = R"({"component": {"fileID": 0, "pathID": 336}}]})";
        EXPECT_EQ(CountOccurrences(level, walkerComponents), 1);
        level = Replaced(level, walkerComponents,
                         R"({"component": {"fileID": 0, "pathID": 336}}, {"component": {"fileID": 0, "pathID": 337}}]})");
        // The sample's directional light, as a second component of the Walker.
        const size_t from = level.find(R"({"localIdentifier": 522, "classID": 108)");
        ASSERT_NE(from, std::string::npos);
        std::string light = level.substr(from, level.find('\n', from) - from);
        light = light.substr(0, light.find_last_not_of(", ") + 1);
        light = Replaced(light, R"("localIdentifier": 522)", R"("localIdentifier": 337)");
        light = Replaced(light, R"("value": {"fileID": 0, "pathID": 520}})", R"("value": {"fileID": 0, "pathID": 320}})");
        level.insert(level.rfind(']'),
                     "," + light +
                         MonoScriptDescription(760, "LightLogger", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                         ScriptedGameObjectDescription(761, "LightLogger") + ScriptComponentDescription(761, 760, R"(,
    {"name": "quitAtFrame", "type": "int", "value": 1000})"));
        const std::string walkCurves = R"("clip": {"name": "Walk", "wrapMode": 2, "sampleRate": 30, "loop": true, "curves": [)";
        EXPECT_EQ(CountOccurrences(assets, walkCurves), 1);
        assets = Replaced(assets, walkCurves,
                          walkCurves + R"({"attribute": "m_Intensity", "class": "Light", "keys": [[0, 1, 0, 0], [1, 0.2, 0, 0]]}, )");
    });
    return ParsedLines<LoggedLight>(run.output, [](const char* line, LoggedLight& logged) {
        return std::sscanf(line, "frame %d light Walker intensity %f", &logged.frame, &logged.intensity) == 2;
    });
}
} // namespace

// A generic float curve of a clip the controller plays reaches the light's intensity each frame: it follows
// the curve through the walk's cycle (frames of 0.05 s), not its first value.
TEST(PlayerAnimator, AWalkCurveDimsTheLightOnTheWalker)
{
    PlayerRun run;
    const std::vector<LoggedLight> lights = DimmedWalkerLight(run);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid"})) << run.output;
    const std::vector<LoggedAnimatorFrame> states = LoggedAnimatorFrames(run.output);
    ASSERT_GE(lights.size(), 30u) << run.output;
    // The values a frame writes are those of the state time the next frame's update reads.
    const int locomotion = StringToHash("Locomotion");
    int checked = 0;
    for (const LoggedLight& logged : lights)
    {
        const LoggedAnimatorFrame* state = StateAt(states, logged.frame + 1);
        if (state == nullptr || state->current != locomotion || state->next != 0)
            continue;
        float x = 0, unused = 0;
        const float cycle = state->time - std::floor(state->time);
        InterpolateFlatKeys({{0, 1, 0}, {1, 0.2f, 0}}, cycle, x, unused);
        EXPECT_NEAR(logged.intensity, x, 0.02f) << "frame " << logged.frame << " at " << cycle;
        ++checked;
    }
    EXPECT_GE(checked, 20);
    float lowest = 1, highest = 0;
    for (const LoggedLight& logged : lights)
    {
        lowest = std::min(lowest, logged.intensity);
        highest = std::max(highest, logged.intensity);
    }
    EXPECT_LT(lowest, 0.4f) << "the light dims";
    EXPECT_GT(highest, 0.8f);
}

// A walker switched on after the scene loaded walks from then on, as one switched on at load does: one whose
// animator was disabled at load and is enabled, and one whose game object was inactive at load and is
// activated, each by a script in frame 5.
TEST(PlayerAnimator, AWalkerSwitchedOnAfterLoadWalks)
{
    const struct
    {
        const char* name;
        const char* stored;
        const char* off;
        std::string switchedOn;
    } cases[] = {
        {"WalkerAnimatorEnabledLater",
         R"("pathID": 320}}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, {"name": "m_Avatar")",
         R"("pathID": 320}}, {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 0}, {"name": "m_Avatar")",
         R"(, {"name": "behaviour", "type": "PPtr<Behaviour>", "value": {"fileID": 0, "pathID": 336}})"},
        {"WalkerActivatedLater",
         R"("value": "Walker"}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": true)",
         R"("value": "Walker"}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": false)",
         R"(, {"name": "target", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 320}})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string level = SampleLevelWithTestScript("TransformLogger", R"(,
    {"name": "paths", "type": "string", "value": "Walker/Hips/LegL"},
    {"name": "quitAtFrame", "type": "int", "value": 40})");
        ASSERT_EQ(CountOccurrences(level, c.stored), 1);
        level = Replaced(level, c.stored, c.off);
        level.insert(level.rfind(']'),
                     MonoScriptDescription(740, "SwitchOnAtFrame", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                         ScriptedGameObjectDescription(741, "Switch") +
                         ScriptComponentDescription(741, 740, c.switchedOn + R"(, {"name": "atFrame", "type": "int", "value": 5})") +
                         MonoScriptDescription(750, "FramePacer", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                         ScriptedGameObjectDescription(751, "Pacer") +
                         ScriptComponentDescription(751, 750, R"(, {"name": "quitAtFrame", "type": "int", "value": 1000})"));
        BundleFiles files = SampleFiles();
        files["level0"] = Serialize(level);
        files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.05"));
        const PlayerRun run = RunPlayer(MakeBundle(c.name, files, false), "-batchmode -frames 60");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "SwitchOnAtFrame: 5"), 1) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "not valid"})) << run.output;
        // From the frame after the switch the leg swings with the walk, a twentieth of a second a frame: it
        // moves every frame, over the walk's whole swing.
        const std::vector<LoggedPose> legs = LoggedPoses(run.output, "Walker/Hips/LegL");
        int moved = 0, after = 0;
        float lowest = 1, highest = -1;
        for (size_t i = 1; i < legs.size(); ++i)
        {
            if (legs[i].frame <= 6 || legs[i].frame > 25)
                continue;
            ++after;
            if (std::fabs(legs[i].r[0] - legs[i - 1].r[0]) > 1e-3f)
                ++moved;
            lowest = std::min(lowest, legs[i].r[0]);
            highest = std::max(highest, legs[i].r[0]);
        }
        EXPECT_EQ(after, 19) << run.output;
        EXPECT_GE(moved, after - 2) << run.output;
        EXPECT_GT(highest - lowest, 0.3f) << run.output;
    }
}
