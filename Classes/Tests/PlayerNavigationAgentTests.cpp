#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// Agents walking baked navigation in the real player: a U of five polygons (arms x 0..2 and 8..10 up to
// z 10, joined by the bottom z 0..2) with a link baked across its mouth from (1, 0, 9) to (9, 0, 9).
// Every frame is one step of 0.02 s. One agent walks around the U, one takes the link, a third stands
// 50 units off the mesh.

namespace
{
const char kUData[] = R"(,
  {"localIdentifier": 900, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "U", "cellSize": 0.25, "tileSize": 48, "tiles": [
      {"x": 0, "y": 0, "vertices": [[0,0,0],[0,0,2],[2,0,2],[2,0,0],[0,0,10],[2,0,10],[8,0,0],[8,0,2],
                                     [10,0,2],[10,0,0],[8,0,10],[10,0,10]],
       "polygons": [{"vertices": [0,1,2,3]}, {"vertices": [1,4,5,2]}, {"vertices": [3,2,7,6]},
                    {"vertices": [6,7,8,9]}, {"vertices": [7,10,11,8]}]}],
    "offMeshLinks": [{"start": [1, 0, 9], "end": [9, 0, 9], "direction": 1}]}})";

const char kUSceneSettings[] = R"(,
  {"localIdentifier": 950, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
    {"name": "m_NavMeshData", "type": "PPtr<NavMeshData>", "value": {"fileID": 1, "pathID": 900}}]})";

std::string AgentFloatField(const char* name, float value)
{
    std::ostringstream text;
    text << R"(,{"name": ")" << name << R"(", "type": "float", "value": )" << value << "}";
    return text.str();
}

std::string AgentIntField(const char* name, int value)
{
    return std::string(R"(,{"name": ")") + name + R"(", "type": "int", "value": )" + std::to_string(value) +
           "}";
}

const char kWalkerScript[] = R"(,
  {"localIdentifier": 7000, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "NavigationAgentWalker", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "NavigationAgentWalker", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";

// Game object id at the position, with its transform (id + 1), a walker (id + 2) sent to the
// destination and a NavMeshAgent of the stored defaults (id + 3).
std::string WalkingAgent(int id, int label, float x, float z, float toX, float toZ)
{
    std::string object = ScriptedGameObjectDescription(id, "Agent" + std::to_string(label));
    const std::string third = std::to_string(id + 2) + "}}]";
    object = Replaced(object, third,
                      std::to_string(id + 2) + R"(}}, {"component": {"fileID": 0, "pathID": )" +
                          std::to_string(id + 3) + "}}]");
    std::ostringstream position;
    position << R"("value": {"x": )" << x << R"(, "y": 0, "z": )" << z << R"(}},
    {"name": "m_LocalScale")";
    object = Replaced(object, R"("value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale")",
                      position.str());
    const std::string walker = ScriptComponentDescription(
        id, 7000,
        AgentIntField("label", label) + AgentIntField("walkers", 2) + AgentFloatField("x", toX) +
            AgentFloatField("y", 0) + AgentFloatField("z", toZ));
    const std::string agent = R"(,
  {"localIdentifier": )" + std::to_string(id + 3) +
                              R"(, "classID": 195, "className": "NavMeshAgent", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
                              std::to_string(id) + R"(}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_AgentTypeID", "type": "int", "value": 0},
    {"name": "m_Radius", "type": "float", "value": 0.5},
    {"name": "m_Speed", "type": "float", "value": 3.5},
    {"name": "m_Acceleration", "type": "float", "value": 8},
    {"name": "avoidancePriority", "type": "int", "value": 50},
    {"name": "m_AngularSpeed", "type": "float", "value": 120},
    {"name": "m_StoppingDistance", "type": "float", "value": 0},
    {"name": "m_AutoTraverseOffMeshLink", "type": "bool", "value": true},
    {"name": "m_AutoBraking", "type": "bool", "value": true},
    {"name": "m_AutoRepath", "type": "bool", "value": true, "align": true},
    {"name": "m_Height", "type": "float", "value": 2},
    {"name": "m_BaseOffset", "type": "float", "value": 0},
    {"name": "m_WalkableMask", "type": "unsigned int", "value": 4294967295},
    {"name": "m_ObstacleAvoidanceType", "type": "int", "value": 4}]})";
    return object + walker + agent;
}

std::string WithAgentObjects(std::string description, const std::string& objects)
{
    description.insert(description.rfind(']'), objects);
    return description;
}

fs::path UBundle()
{
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(WithAgentObjects(
        ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"), kUData));
    // The pacer only holds every frame to one step; the walkers end the run.
    const std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 0})");
    files["level0"] = Serialize(WithAgentObjects(
        level, std::string(kUSceneSettings) + kWalkerScript + WalkingAgent(7100, 1, 1, 3, 9, 3) +
                   WalkingAgent(7110, 2, 1, 8, 9, 8) + WalkingAgent(7120, 3, 50, 50, 9, 8)));
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    return MakeBundle("NavigationAgentsOnAU", files, false);
}

// The "walker <label> arrived ..." line, empty when there is none.
std::string ArrivalLine(const std::string& output, int label)
{
    const std::string start = "walker " + std::to_string(label) + " arrived at frame ";
    const size_t at = output.find(start);
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) + 1 - at);
}
} // namespace

TEST(PlayerNavigationAgents, AgentsWalkAroundTheUAndAcrossItsLinkAndArriveOnTheSameFramesInEveryRun)
{
    const fs::path bundle = UBundle();
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3000");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int label : {1, 2})
    {
        EXPECT_NE(run.output.find("walker " + std::to_string(label) + " destination accepted: true\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("walker " + std::to_string(label) + " walking: path complete\n"),
                  std::string::npos)
            << run.output;
    }
    const std::string around = ArrivalLine(run.output, 1);
    const std::string across = ArrivalLine(run.output, 2);
    // Standing on the destination; the link walker on the far arm.
    EXPECT_NE(around.find("at (9.00 0.00 3.00)\n"), std::string::npos) << run.output;
    EXPECT_NE(across.find("at (9.00 0.00 8.00)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("walker 1 after arrival: hasPath false\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("walker 2 after arrival: hasPath false\n"), std::string::npos) << run.output;
    int aroundFrame = 0, acrossFrame = 0;
    ASSERT_EQ(std::sscanf(around.c_str(), "walker 1 arrived at frame %d", &aroundFrame), 1) << run.output;
    ASSERT_EQ(std::sscanf(across.c_str(), "walker 2 arrived at frame %d", &acrossFrame), 1) << run.output;
    // Around is about 12 units at 3.5 per second (3.4 s); across, 1 unit each side of an 8-unit link
    // crossed at twice the speed, is far shorter than the 20 units around.
    EXPECT_NEAR(aroundFrame, 185, 25) << run.output;
    EXPECT_LT(acrossFrame, 130) << run.output;
    // The scene's navigation is in the world before its agents, stored enabled, wake: none is refused for
    // want of it, and the agent off the mesh was refused once, for its place; it never walked.
    EXPECT_EQ(CountOccurrences(run.output, "Failed to create agent because there is no valid NavMesh"), 0)
        << run.output;
    EXPECT_EQ(
        CountOccurrences(run.output, "Failed to create agent because it is not close enough to the NavMesh"),
        1)
        << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "walker 3 arrived"), 0) << run.output;

    const PlayerRun again = RunPlayer(bundle, "-batchmode -frames 3000");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ArrivalLine(again.output, 1), around) << again.output;
    EXPECT_EQ(ArrivalLine(again.output, 2), across);
}
