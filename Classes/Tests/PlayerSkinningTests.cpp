// Skinned renderers as the player loads and runs them: a strip on two bones, from the data writer's mesh
// example, placed in the sample level under a game object of its own.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace
{
std::string ReplacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The description line of the object with that local identifier.
std::string ObjectLine(const std::string& text, int id)
{
    std::istringstream lines(text);
    const std::string key = "{\"localIdentifier\": " + std::to_string(id) + ",";
    for (std::string line; std::getline(lines, line);)
        if (line.find(key) != std::string::npos)
        {
            if (!line.empty() && line.back() == ',')
                line.pop_back();
            return line;
        }
    ADD_FAILURE() << "no object " << id;
    return "";
}

// The level with game object 201 (Transform 202) carrying the example's skinned renderer (205) on its
// strip mesh (206); both bones and the root bone are the game object's own Transform.
std::string LevelWithSkinnedStrip(const std::string& meshEdit = "", const std::string& meshEditTo = "")
{
    const std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    const std::string example = ReadText(fs::path(PLIMO_DATAWRITER_EXAMPLES) / "meshes.json");
    std::string gameObject = Replaced(ObjectLine(level, 101), "\"localIdentifier\": 101", "\"localIdentifier\": 201");
    gameObject = Replaced(gameObject,
                          "{\"component\": {\"fileID\": 0, \"pathID\": 102}}, {\"component\": {\"fileID\": 0, "
                          "\"pathID\": 103}}, {\"component\": {\"fileID\": 0, \"pathID\": 104}}",
                          "{\"component\": {\"fileID\": 0, \"pathID\": 202}}, {\"component\": {\"fileID\": 0, "
                          "\"pathID\": 205}}");
    gameObject = Replaced(gameObject, "\"value\": \"Quad\"", "\"value\": \"Strip\"");
    std::string transform = Replaced(ObjectLine(level, 102), "\"localIdentifier\": 102", "\"localIdentifier\": 202");
    transform = Replaced(transform, "\"pathID\": 101}", "\"pathID\": 201}");
    std::string renderer = Replaced(ObjectLine(example, 5), "\"localIdentifier\": 5", "\"localIdentifier\": 205");
    renderer = Replaced(renderer, "\"type\": \"PPtr<GameObject>\", \"value\": {\"fileID\": 0, \"pathID\": 0}",
                        "\"type\": \"PPtr<GameObject>\", \"value\": {\"fileID\": 0, \"pathID\": 201}");
    renderer = Replaced(renderer, "\"type\": \"PPtr<Mesh>\", \"value\": {\"fileID\": 0, \"pathID\": 6}",
                        "\"type\": \"PPtr<Mesh>\", \"value\": {\"fileID\": 0, \"pathID\": 206}");
    renderer = Replaced(renderer, "[{\"fileID\": 0, \"pathID\": 0}, {\"fileID\": 0, \"pathID\": 0}]",
                        "[{\"fileID\": 0, \"pathID\": 202}, {\"fileID\": 0, \"pathID\": 202}]");
    renderer = Replaced(renderer, "\"m_RootBone\", \"type\": \"PPtr<Transform>\", \"value\": {\"fileID\": 0, \"pathID\": 0}",
                        "\"m_RootBone\", \"type\": \"PPtr<Transform>\", \"value\": {\"fileID\": 0, \"pathID\": 202}");
    std::string mesh = Replaced(ObjectLine(example, 6), "\"localIdentifier\": 6", "\"localIdentifier\": 206");
    if (!meshEdit.empty())
        mesh = ReplacedAll(mesh, meshEdit, meshEditTo);
    const size_t end = level.rfind(']');
    return level.substr(0, level.rfind('}', end) + 1) + ",\n  " + gameObject + ",\n  " + transform + ",\n  " +
           renderer + ",\n  " + mesh + "\n" + level.substr(end);
}

PlayerRun RunWithLevel(const std::string& name, const std::string& level, const std::string& options)
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    return RunPlayer(MakeBundle(name, files, false), options);
}

TEST(PlayerSkinning, ASkinnedStripLoadsAndRunsSilently)
{
    UseMesa();
    const PlayerRun run = RunWithLevel("SkinnedStrip", LevelWithSkinnedStrip(), "-frames 4");
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* word : {"Bone", "bone", "skinned", "SkinnedMeshRenderer", "Mesh '"})
        EXPECT_EQ(run.output.find(word), std::string::npos) << word << "\n" << run.output;
}

// Each frame the renderer's bounds follow its bones: a skin naming a bone past the bind poses is
// reported by the frame's bounds update.
TEST(PlayerSkinning, EachFrameUpdatesTheBoundsOfRenderersWithARootBone)
{
    UseMesa();
    const PlayerRun run = RunWithLevel("SkinnedStripBadBone",
                                       LevelWithSkinnedStrip("[1, 0, 0, 0, 1, 0, 0, 0]", "[1, 0, 0, 0, 2, 0, 0, 0]"),
                                       "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("Bone index is not within the number of bones."), std::string::npos) << run.output;
}
} // namespace
