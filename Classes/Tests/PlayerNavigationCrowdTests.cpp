#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include "Runtime/Core/Math/Vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

// A crowd in the real player: one polygon of 20 x 10 units; agents 1 and 2 sent head-on along z = 2,
// agent 3 along z = 7 while a box obstacle (half size 0.75 x 1.5) is swept across its way at x = 10 from z
// = 4.5 to 9.5 at 1 unit per second, and agent 4 standing with base offset 1 on a transform scaled 2. Every
// frame is one step of 0.02 s; agent 4's reporter ends the run at frame 400.

namespace
{
const char kCorridorData[] = R"(,
  {"localIdentifier": 900, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "Corridor", "cellSize": 0.25, "tileSize": 96, "tiles": [
      {"x": 0, "y": 0, "vertices": [[0,0,0],[0,0,10],[20,0,10],[20,0,0]],
       "polygons": [{"vertices": [0,1,2,3]}]}]}})";

const char kCorridorSettings[] = R"(,
  {"localIdentifier": 950, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
    {"name": "m_NavMeshData", "type": "PPtr<NavMeshData>", "value": {"fileID": 1, "pathID": 900}}]})";

std::string CrowdScriptAsset(int id, const char* className)
{
    return R"(,
  {"localIdentifier": )" +
           std::to_string(id) + R"(, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": ")" +
           className + R"(", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": ")" +
           className + R"(", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";
}

std::string CrowdField(const char* name, const char* type, double value)
{
    std::ostringstream text;
    text << R"(,{"name": ")" << name << R"(", "type": ")" << type << R"(", "value": )" << value << "}";
    return text.str();
}

// Game object id at (x, 0, z) with the given uniform scale, its transform (id + 1), a script component
// (id + 2) of script asset scriptID with the stored fields, and a fourth component (id + 3) of the text
// given, which names its game object by "@GO@".
std::string CrowdObject(int id, const std::string& name, float x, float z, float scale, int scriptID,
                        const std::string& scriptFields, const std::string& fourth)
{
    std::string object = ScriptedGameObjectDescription(id, name);
    object = Replaced(object, std::to_string(id + 2) + "}}]",
                      std::to_string(id + 2) + R"(}}, {"component": {"fileID": 0, "pathID": )" +
                          std::to_string(id + 3) + "}}]");
    std::ostringstream position;
    position << R"("value": {"x": )" << x << R"(, "y": 0, "z": )" << z << R"(}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": )"
             << scale << R"(, "y": )" << scale << R"(, "z": )" << scale << "}}";
    object = Replaced(object, R"("value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}})",
                      position.str());
    return object + ScriptComponentDescription(id, scriptID, scriptFields) +
           Replaced(fourth, "@GO@", std::to_string(id));
}

std::string CrowdAgentComponent(int id, float baseOffset)
{
    std::ostringstream text;
    text << R"(,
  {"localIdentifier": )"
         << id + 3 << R"(, "classID": 195, "className": "NavMeshAgent", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": @GO@}},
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
    {"name": "m_BaseOffset", "type": "float", "value": )"
         << baseOffset << R"(},
    {"name": "m_WalkableMask", "type": "unsigned int", "value": 4294967295},
    {"name": "m_ObstacleAvoidanceType", "type": "int", "value": 4}]})";
    return text.str();
}

// A box of half size 0.75 x 1.5 x 0.75 standing on its pivot, taller than the agents.
std::string CrowdBoxObstacle(int id)
{
    return R"(,
  {"localIdentifier": )" +
           std::to_string(id + 3) +
           R"(, "classID": 208, "className": "NavMeshObstacle", "version": 3, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": @GO@}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Shape", "type": "int", "value": 1},
    {"name": "m_Extents", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0.75, "y": 1.5, "z": 0.75}},
    {"name": "m_MoveThreshold", "type": "float", "value": 0.1},
    {"name": "m_Carve", "type": "bool", "value": false},
    {"name": "m_CarveOnlyStationary", "type": "bool", "value": true, "align": true},
    {"name": "m_Center", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 1.5, "z": 0}},
    {"name": "m_TimeToStationary", "type": "float", "value": 0.5}]})";
}

std::string Reporter(int label, bool walk, float toX, float toZ, int quitAtFrame = 0)
{
    return CrowdField("label", "int", label) + CrowdField("walk", "int", walk ? 1 : 0) +
           CrowdField("quitAtFrame", "int", quitAtFrame) + CrowdField("x", "float", toX) +
           CrowdField("y", "float", 0) + CrowdField("z", "float", toZ);
}

fs::path CrowdBundle()
{
    BundleFiles files = SampleFiles();
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    shared.insert(shared.rfind(']'), kCorridorData);
    files["sharedassets0.assets"] = Serialize(shared);
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 0})");
    const std::string objects =
        std::string(kCorridorSettings) + CrowdScriptAsset(7000, "CrowdAgentReporter") +
        CrowdScriptAsset(7001, "ObstacleSweeper") +
        CrowdObject(7100, "East", 1, 2, 1, 7000, Reporter(1, true, 19, 2), CrowdAgentComponent(7100, 0)) +
        CrowdObject(7110, "West", 19, 2, 1, 7000, Reporter(2, true, 1, 2), CrowdAgentComponent(7110, 0)) +
        CrowdObject(7120, "Crossing", 1, 7, 1, 7000, Reporter(3, true, 19, 7), CrowdAgentComponent(7120, 0)) +
        CrowdObject(7130, "Raised", 3, 9, 2, 7000, Reporter(4, false, 0, 0, 400),
                    CrowdAgentComponent(7130, 1)) +
        CrowdObject(7140, "Box", 10, 4.5f, 1, 7001,
                    CrowdField("speed", "float", 1) + CrowdField("toZ", "float", 9.5),
                    CrowdBoxObstacle(7140));
    level.insert(level.rfind(']'), objects);
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    return MakeBundle("NavigationCrowdInACorridor", files, false);
}

struct CrowdSample
{
    float x, y, z, forwardX, forwardZ, velocityX, velocityZ;
};

// Per label, per frame.
std::map<int, std::map<int, CrowdSample>> ParseCrowd(const std::string& output, std::map<int, Vector2f>& box)
{
    std::map<int, std::map<int, CrowdSample>> samples;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int label = 0, frame = 0;
        CrowdSample s{};
        float bx = 0, bz = 0;
        if (std::sscanf(line.c_str(), "crowd %d %d %f %f %f %f %f %f %f", &label, &frame, &s.x, &s.y, &s.z,
                        &s.forwardX, &s.forwardZ, &s.velocityX, &s.velocityZ) == 9)
            samples[label][frame] = s;
        else if (std::sscanf(line.c_str(), "sweeper %d %f %f", &frame, &bx, &bz) == 3)
            box[frame] = Vector2f(bx, bz);
    }
    return samples;
}

float HeadingError(const CrowdSample& s)
{
    const float dot = s.forwardX * s.velocityX + s.forwardZ * s.velocityZ;
    const float cross = s.forwardX * s.velocityZ - s.forwardZ * s.velocityX;
    return std::fabs(std::atan2(cross, dot)) * 180.0f / float(M_PI);
}
} // namespace

TEST(PlayerNavigationCrowd, AgentsPassEachOtherAvoidAMovingBoxAndFaceWhereTheyGo)
{
    const PlayerRun run = RunPlayer(CrowdBundle(), "-batchmode -frames 3000");
    ASSERT_EQ(run.status, 0) << run.output;
    std::map<int, Vector2f> box;
    std::map<int, std::map<int, CrowdSample>> crowd = ParseCrowd(run.output, box);
    // The reporter's quit ended the run, long before the frame limit.
    ASSERT_EQ(crowd[4].size(), 400u) << run.output;
    ASSERT_EQ(crowd[1].size(), 400u);

    float closest = 100.0f;
    for (const auto& [frame, east] : crowd[1])
    {
        const CrowdSample& west = crowd[2][frame];
        closest = std::min(closest, std::hypot(east.x - west.x, east.z - west.z));
    }
    EXPECT_GE(closest, 1.0f - 0.05f);

    // After a second of walking each faces the way it moves.
    for (int label : {1, 2, 3})
    {
        const CrowdSample& s = crowd[label][50];
        EXPECT_GT(std::hypot(s.velocityX, s.velocityZ), 1.0f) << label;
        EXPECT_LE(HeadingError(s), 5.0f) << label;
    }

    // No centre inside the box grown by the agents' radius (its footprint's points within 0.5), in the
    // frame the crowd saw it. The box slides past a waiting agent at 1 unit per second and collision
    // resolution leaves 0.3^4 of an overlap per update: a touch may reach a centimetre in.
    float deepest = -1.0f;
    for (int label : {1, 2, 3})
        for (const auto& [frame, s] : crowd[label])
        {
            const Vector2f& b = box[frame];
            const float outX = std::fabs(s.x - b.x) - 0.75f, outZ = std::fabs(s.z - b.y) - 0.75f;
            const float depth = outX < 0 && outZ < 0
                                    ? 0.5f - std::max(outX, outZ)
                                    : 0.5f - std::hypot(std::max(outX, 0.0f), std::max(outZ, 0.0f));
            deepest = std::max(deepest, depth);
        }
    EXPECT_LE(deepest, 0.01f);
    EXPECT_GT(deepest, -0.05f) << "the box crossed no agent's way";
    EXPECT_NEAR(box[400].y, 9.5f, 1e-3f);

    // Everyone arrived.
    EXPECT_LT(std::hypot(crowd[1][400].x - 19, crowd[1][400].z - 2), 0.2f);
    EXPECT_LT(std::hypot(crowd[2][400].x - 1, crowd[2][400].z - 2), 0.2f);
    EXPECT_LT(std::hypot(crowd[3][400].x - 19, crowd[3][400].z - 7), 0.2f);
    // Base offset 1 on a transform of scale 2: the pivot 2 above the mesh.
    EXPECT_NEAR(crowd[4][400].y, 2.0f, 1e-3f);
    EXPECT_NEAR(crowd[4][400].x, 3.0f, 1e-3f);
}
