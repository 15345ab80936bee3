// The sample character's Animator as the player loads and binds it, logged bone by bone through a test
// script in the late update of each frame, and its controller's states logged in each update.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Animation/Animator/StringToHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char kLegPose[] = "Walker/Hips/LegL p (-0.2000, 0.0000, 0.0000) r (0.0000, 0.0000, 0.0000, 1.0000)";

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

TEST(PlayerAnimator, TheWalkerBindsSilentlyAndKeepsItsStoredPoseUntilTheScriptQuits)
{
    const PlayerRun run = RunPlayer(LoggedWalkerBundle("LoggedWalker"), "-batchmode -frames 30");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "Animator", "avatar", "missing"})) << run.output;
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_NE(run.output.find("frame " + std::to_string(frame) + " " + kLegPose), std::string::npos)
            << frame << "\n"
            << run.output;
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
    EXPECT_NE(run.output.find(std::string("frame 3 ") + kLegPose), std::string::npos) << run.output;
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

std::vector<LoggedAnimatorFrame> LoggedAnimatorFrames(const std::string& output)
{
    std::vector<LoggedAnimatorFrame> frames;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        LoggedAnimatorFrame f;
        if (std::sscanf(line.c_str(), "animator frame %d current %d %f next %d %d", &f.frame, &f.current, &f.time,
                        &f.next, &f.trigger) == 5)
            frames.push_back(f);
    }
    return frames;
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
    EXPECT_NEAR(frames[back - 1].time - frames[leaving].time, 0.25f, 0.03f) << run.output;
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
