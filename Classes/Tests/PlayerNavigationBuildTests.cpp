#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Navigation built at run time in the real player from the scene's colliders: a 20 x 20 floor box with a
// 4 x 2 x 4 block in its middle that the building script marks "Not Walkable". Every frame is one step
// of 0.02 s.

namespace
{
const char kBuildRunnerScript[] = R"(,
  {"localIdentifier": 7000, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "NavMeshBuildRunner", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "NavMeshBuildRunner", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";

std::string Vector3Field(const char* name, float x, float y, float z)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  R"({"name": "%s", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": %g, "y": %g, "z": %g}})",
                  name, double(x), double(y), double(z));
    return text;
}

// Game object id named name at (x, y, z) with a box collider (id + 2) of the size.
std::string BoxColliderObject(int id, const char* name, float y, float sx, float sy, float sz)
{
    const std::string object =
        Replaced(ScriptedGameObjectDescription(id, name), R"("value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale")",
                 R"("value": {"x": 0, "y": )" + std::to_string(y) + R"(, "z": 0}},
    {"name": "m_LocalScale")");
    return object + R"(,
  {"localIdentifier": )" +
           std::to_string(id + 2) +
           R"(, "classID": 65, "className": "BoxCollider", "version": 2, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(id) + R"(}},
    {"name": "m_Material", "type": "PPtr<PhysicMaterial>", "value": {"fileID": 0, "pathID": 0}},
    {"name": "m_IsTrigger", "type": "bool", "value": false},
    {"name": "m_Enabled", "type": "bool", "value": true, "align": true},
    )" + Vector3Field("m_Size", sx, sy, sz) +
           ",\n    " + Vector3Field("m_Center", 0, 0, 0) + "]}";
}

fs::path FloorAndBlockBundle()
{
    BundleFiles files = SampleFiles();
    // The pacer only holds every frame to one step; the building script ends the run.
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 0})");
    const std::string objects =
        std::string(kBuildRunnerScript) + BoxColliderObject(7100, "Floor", -0.5f, 20, 1, 20) +
        BoxColliderObject(7110, "Block", 1, 4, 2, 4) + ScriptedGameObjectDescription(7120, "Builder") +
        ScriptComponentDescription(7120, 7000);
    level.insert(level.rfind(']'), objects);
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    return MakeBundle("NavigationBuiltFromColliders", files, false);
}

std::string LineStarting(const std::string& output, const std::string& start)
{
    const size_t at = output.find(start);
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

struct Corner
{
    float x, y, z;
};

// The corners of a "build ... path" line.
std::vector<Corner> Corners(const std::string& line)
{
    std::vector<Corner> corners;
    for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1))
    {
        Corner c;
        if (std::sscanf(line.c_str() + at, "(%f %f %f)", &c.x, &c.y, &c.z) == 3)
            corners.push_back(c);
    }
    return corners;
}
} // namespace

TEST(PlayerNavigationBuild, CollidersBuildAMeshAroundTheBlockThatARebuildMovesAndAnAgentWalks)
{
    const PlayerRun run = RunPlayer(FloorAndBlockBundle(), "-batchmode -frames 3000");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "build collected 2 sources\n"), 2) << run.output;
    EXPECT_NE(run.output.find("build added: true\n"), std::string::npos) << run.output;

    // Across the floor the path bends round the block (2 + 0.5 agent radius off the centre line).
    const std::string first = LineStarting(run.output, "build first path ");
    EXPECT_NE(first.find("found complete"), std::string::npos) << run.output;
    const std::vector<Corner> around = Corners(first);
    ASSERT_GE(around.size(), 3u) << run.output;
    EXPECT_NEAR(around.front().x, -8, 0.01f);
    EXPECT_NEAR(around.back().x, 8, 0.01f);
    for (size_t i = 1; i + 1 < around.size(); ++i)
        EXPECT_GE(std::fabs(around[i].z), 2.4f) << first;

    // The block moved out of the way: the rebuilt mesh gives the straight path.
    EXPECT_NE(run.output.find("build async done at progress 1.00\n"), std::string::npos) << run.output;
    const std::string second = LineStarting(run.output, "build second path ");
    EXPECT_NE(second.find("found complete, 2 corners"), std::string::npos) << run.output;

    EXPECT_NE(run.output.find("agent destination accepted: true\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("agent arrived at (8.00"), std::string::npos) << run.output;
}

namespace
{
// The sample scene, whose terrain spans x -32..32 and z 10..74 with heights rising along both axes
// (-4 at the near corner), with a script that builds navigation from it.
fs::path NavTerrainBuildBundle()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("NavMeshTerrainBuilder", ""));
    return MakeBundle("NavigationBuiltFromTerrain", files, false);
}

struct NavTerrainPoint
{
    float x = 0, y = 0, z = 0;
};

bool NavTerrainSampledAt(const std::string& output, const char* where, NavTerrainPoint& at)
{
    const std::string line = LineStarting(output, std::string("navterrain ") + where + " hit (");
    return !line.empty() &&
           std::sscanf(line.c_str() + line.find('(') + 1, "%f %f %f", &at.x, &at.y, &at.z) == 3;
}
} // namespace

// The terrain comes as one source under its own game object and is built from its patches inside the
// build's square only: the surface there lies on the terrain's height at the point (the heightmap's
// plane, 0.1 + 0.5 u + 0.25 v of its 10 units, from y -5), and a point far outside the square finds the
// square's edge.
TEST(PlayerNavigationBuild, ATerrainBuildsFromItsPatchesInsideTheBounds)
{
    const PlayerRun run = RunPlayer(NavTerrainBuildBundle(), "-batchmode -frames 200");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("navterrain sources 1 terrains 1")) << run.output;
    NavTerrainPoint inside, outside;
    ASSERT_TRUE(NavTerrainSampledAt(run.output, "inside", inside)) << run.output;
    const float u = 33.0f / 64.0f, v = 33.0f / 64.0f;
    EXPECT_NEAR(-5.0f + 10.0f * (0.1f + 0.5f * u + 0.25f * v), inside.y, 0.25f) << run.output;
    EXPECT_NEAR(1.0f, inside.x, 0.01f);
    ASSERT_TRUE(NavTerrainSampledAt(run.output, "outside", outside)) << run.output;
    EXPECT_GT(outside.x, -6.5f) << run.output;
    EXPECT_LT(outside.x, -4.0f) << run.output;
}
