// The sample character's Animator as the player loads and binds it, logged bone by bone through a test
// script in the late update of each frame.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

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
