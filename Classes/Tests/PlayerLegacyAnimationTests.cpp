// The sample's quad turned by a legacy Animation component playing a clip of the shared assets, logged
// frame by frame through a test script.
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// "Spin": a quarter turn about y over two seconds, looping, on the animated object itself.
std::string SpinClipJson(bool legacy)
{
    return std::string(R"({"localIdentifier": 1700, "classID": 74, "className": "AnimationClip", "version": 6, )"
                       R"("clip": {"name": "Spin", "wrapMode": 2, "sampleRate": 30, "loop": true, "legacy": )") +
           (legacy ? "true" : "false") +
           R"(, "curves": [{"path": "", "attribute": "m_LocalRotation", "keys": [)"
           R"([0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0], )"
           R"([1, 0, 0.3826834, 0, 0.9238795, 0, 0, 0, 0, 0, 0, 0, 0], )"
           R"([2, 0, 0.7071068, 0, 0.7071068, 0, 0, 0, 0, 0, 0, 0, 0]]}]}})";
}

const char kQuadAnimationJson[] =
    R"({"localIdentifier": 1700, "classID": 111, "className": "Animation", "version": 3, "fields": [)"
    R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 101}}, )"
    R"({"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, )"
    R"({"name": "m_Animation", "type": "PPtr<AnimationClip>", "value": {"fileID": 1, "pathID": 1700}}, )"
    R"({"name": "m_Animations", "type": "vector", "element": {"type": "PPtr<AnimationClip>"}, "align": true, )"
    R"("value": [{"fileID": 1, "pathID": 1700}]}, )"
    R"({"name": "m_WrapMode", "type": "int", "value": 0}, )"
    R"({"name": "m_PlayAutomatically", "type": "bool", "value": true}, )"
    R"({"name": "m_AnimatePhysics", "type": "bool", "align": true, "value": false}, )"
    R"({"name": "m_CullingType", "type": "int", "value": 0}]}, )";

fs::path SpinningQuadBundle(const std::string& name, bool legacy)
{
    std::string level = SampleLevelWithTestScript("TransformLogger", R"(,
    {"name": "paths", "type": "string", "value": "Quad"},
    {"name": "quitAtFrame", "type": "int", "value": 20})");
    level = Replaced(level, R"({"component": {"fileID": 0, "pathID": 104}}])",
                     R"({"component": {"fileID": 0, "pathID": 104}}, {"component": {"fileID": 0, "pathID": 1700}}])");
    level = Replaced(level, R"({"localIdentifier": 101, )", std::string(kQuadAnimationJson) + R"({"localIdentifier": 101, )");
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    const size_t end = shared.rfind(']');
    shared.insert(end, ",\n  " + SpinClipJson(legacy) + "\n ");
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["sharedassets0.assets"] = Serialize(shared);
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}

// The y and w of the quad's logged rotation in the frame, or false when the frame has no line.
bool LegacyQuadRotation(const std::string& output, int frame, float rotation[4])
{
    const std::string start = "frame " + std::to_string(frame) + " Quad p ";
    const size_t at = output.find(start);
    if (at == std::string::npos)
        return false;
    const size_t r = output.find(" r (", at);
    return r != std::string::npos && std::sscanf(output.c_str() + r, " r (%f, %f, %f, %f)", &rotation[0],
                                                 &rotation[1], &rotation[2], &rotation[3]) == 4;
}
} // namespace

TEST(PlayerLegacyAnimation, TheLegacyClipTurnsTheQuadAboutYUntilTheScriptQuits)
{
    const PlayerRun run = RunPlayer(SpinningQuadBundle("SpinningQuad", true), "-batchmode -frames 60");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "Legacy"})) << run.output;
    float first[4];
    float last[4];
    ASSERT_TRUE(LegacyQuadRotation(run.output, 1, first)) << run.output;
    ASSERT_TRUE(LegacyQuadRotation(run.output, 20, last)) << run.output;
    // Only y turns; the pose is a unit quaternion within the clip's quarter turn, and it moved.
    for (const float* q : {first, last})
    {
        EXPECT_NEAR(0, q[0], 1e-4);
        EXPECT_NEAR(0, q[2], 1e-4);
        EXPECT_NEAR(1, q[1] * q[1] + q[3] * q[3], 1e-3);
        EXPECT_LE(q[1], 0.7072f);
        EXPECT_GE(q[1], 0.0f);
    }
    EXPECT_GT(last[1], first[1]) << run.output;
    EXPECT_EQ(run.output.find("frame 21 "), std::string::npos) << run.output;
}

TEST(PlayerLegacyAnimation, AClipNotMarkedLegacyIsRefusedOnceAndTheQuadStaysStill)
{
    const PlayerRun run = RunPlayer(SpinningQuadBundle("NonLegacyQuad", false), "-batchmode -frames 60");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output,
                                  "The AnimationClip 'Spin' used by the Animation component 'Quad' must be marked as Legacy."))
        << run.output;
    float first[4];
    float last[4];
    ASSERT_TRUE(LegacyQuadRotation(run.output, 1, first)) << run.output;
    ASSERT_TRUE(LegacyQuadRotation(run.output, 20, last)) << run.output;
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(first[i], last[i]) << run.output;
}
