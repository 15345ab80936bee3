/*
 * Puts a baked corridor, a carving obstacle and a path-logging script into the sample bundle's
 * descriptions, runs the player headless on it once and checks the paths it prints. The pieces are
 * JSON fragments spliced into the shared assets and the level, tied together only by their numeric
 * identifiers. The carved path and the open one come from the same run, so the test reads both out
 * of one log by name.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Carving in the real player: a corridor of 20 x 6 units with a box obstacle (half size 1 x 1.5 x 1, carving
// on) resting in its middle at (10, 3). Every frame is one step of 0.02 s; the obstacle's script asks for
// a path along the corridor at frame 30, disables the obstacle and asks again a frame later.

namespace
{
// The leading comma lets the fragment follow the last object of an existing array. One polygon
// covers the whole corridor, so any bend in a path comes from carving and not from the baked mesh.
const char kCarvingCorridorData[] = R"(,
  {"localIdentifier": 900, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "CarvedCorridor", "cellSize": 0.25, "tileSize": 96, "tiles": [
      {"x": 0, "y": 0, "vertices": [[0,0,0],[0,0,6],[20,0,6],[20,0,0]],
       "polygons": [{"vertices": [0,1,2,3]}]}]}})";

// This goes into the level while the data sits in the shared assets, hence fileID 1; pathID 900
// must match the data's localIdentifier.
const char kCarvingCorridorSettings[] = R"(,
  {"localIdentifier": 950, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
    {"name": "m_NavMeshData", "type": "PPtr<NavMeshData>", "value": {"fileID": 1, "pathID": 900}}]})";

const char kCarvedPathReporterAsset[] = R"(,
  {"localIdentifier": 7000, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "CarvedPathReporter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "CarvedPathReporter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";

// Extents are half sizes, so a centre at y 1.5 with a y extent of 1.5 stands the box on the floor,
// from y 0 to 3. Identifier 7203 must also appear in the component list of game object 7200.
const char kCarvingBox[] = R"(,
  {"localIdentifier": 7203, "classID": 208, "className": "NavMeshObstacle", "version": 3, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7200}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Shape", "type": "int", "value": 1},
    {"name": "m_Extents", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1.5, "z": 1}},
    {"name": "m_MoveThreshold", "type": "float", "value": 0.1},
    {"name": "m_Carve", "type": "bool", "value": true},
    {"name": "m_CarveOnlyStationary", "type": "bool", "value": true, "align": true},
    {"name": "m_Center", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 1.5, "z": 0}},
    {"name": "m_TimeToStationary", "type": "float", "value": 0.5}]})";

// Whole doubles stream without a decimal point, 30 as "30", so one helper serves both int and
// float fields.
std::string CarvingField(const char* name, const char* type, double value)
{
    std::ostringstream text;
    text << R"(,{"name": ")" << name << R"(", "type": ")" << type << R"(", "value": )" << value << "}";
    return text.str();
}

fs::path CarvingBundle()
{
    BundleFiles files = SampleFiles();
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    shared.insert(shared.rfind(']'), kCarvingCorridorData);
    files["sharedassets0.assets"] = Serialize(shared);
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 0})");
    // The obstacle's game object at (10, 0, 3): its transform, the reporter and the obstacle.
    std::string box = ScriptedGameObjectDescription(7200, "CarvingBox");
    // The closing bracket in the pattern picks the end of the component list, where the obstacle
    // is added after the script component 7202.
    box = Replaced(box, "7202}}]", R"(7202}}, {"component": {"fileID": 0, "pathID": 7203}}])");
    // Matching through to the name of the next field ties the replacement to the position rather
    // than to another zero vector.
    box = Replaced(box, R"("value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale")",
                   R"("value": {"x": 10, "y": 0, "z": 3}},
    {"name": "m_LocalScale")");
    // Thirty frames of 0.02 s are 0.6 s, past the obstacle's 0.5 s to become stationary. Both ends
    // lie at z 3, so the straight line runs through the middle of the box.
    const std::string fields = CarvingField("restFrames", "int", 30) + CarvingField("fromX", "float", 1) +
                               CarvingField("fromZ", "float", 3) + CarvingField("toX", "float", 19) +
                               CarvingField("toZ", "float", 3);
    level.insert(level.rfind(']'), std::string(kCarvingCorridorSettings) + kCarvedPathReporterAsset + box +
                                       ScriptComponentDescription(7200, 7000, fields) + kCarvingBox);
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    return MakeBundle("NavigationCarvedCorridor", files, false);
}

struct LoggedPath
{
    bool found = false;
    std::vector<std::pair<float, float>> corners;
};

// Reads the first line holding the name, a colon and a space, then a count, a word and that many
// bracketed pairs. Without a newline the length stays huge and substr stops at the end of the
// output.
LoggedPath FindPath(const std::string& output, const std::string& name)
{
    LoggedPath path;
    const size_t at = output.find(name + ": ");
    if (at == std::string::npos)
        return path;
    std::istringstream line(
        output.substr(at + name.size() + 2, output.find('\n', at) - at - name.size() - 2));
    int count = 0;
    std::string word;
    if (!(line >> count >> word))
        return path;
    path.found = true;
    for (int i = 0; i < count; ++i)
    {
        char open = 0, close = 0;
        float x = 0, z = 0;
        // The char reads skip blanks and take the brackets, so "(1 3)" leaves 1 in x and 3 in z.
        line >> open >> x >> z >> close;
        path.corners.emplace_back(x, z);
    }
    return path;
}
} // namespace

TEST(PlayerNavigationCarving, PathsGoRoundARestingObstacleAndStraightOnceItIsDisabled)
{
    const PlayerRun run = RunPlayer(CarvingBundle(), "-batchmode -frames 600");
    ASSERT_EQ(run.status, 0) << run.output;

    // The hole is the box's footprint grown by the agent radius 0.5: x 8.5 .. 11.5, z 1.5 .. 4.5.
    const LoggedPath carved = FindPath(run.output, "carved path");
    ASSERT_TRUE(carved.found) << run.output;
    ASSERT_EQ(carved.corners.size(), 4u) << run.output;
    EXPECT_NEAR(carved.corners.front().first, 1, 1e-3f);
    EXPECT_NEAR(carved.corners.back().first, 19, 1e-3f);
    // Only the inner corners are checked against the hole. Absolute offsets accept a route on
    // either side, as the two are equally long.
    for (size_t i = 1; i + 1 < carved.corners.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto [x, z] = carved.corners[i];
        EXPECT_NEAR(std::fabs(x - 10), 1.5f, 0.02f);
        EXPECT_NEAR(std::fabs(z - 3), 1.5f, 0.02f);
    }
    EXPECT_EQ(carved.corners[1].second, carved.corners[2].second) << "both on one side of the hole";

    char sample[8] = {};
    float sx = 0, sz = 0;
    const size_t at = run.output.find("carved sample: ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "carved sample: %7s %f %f", sample, &sx, &sz), 3);
    EXPECT_STREQ(sample, "hit");
    // The larger offset decides: a point at (8.5, 3) gives 1.5 and lies on the edge, while one
    // inside stays below 1.5 on both axes. The 0.01 allows for rounding.
    EXPECT_GE(std::max(std::fabs(sx - 10), std::fabs(sz - 3)), 1.49f) << "a point outside the hole";

    const LoggedPath open = FindPath(run.output, "open path");
    ASSERT_TRUE(open.found) << run.output;
    // Just the two ends remain, which shows that disabling the obstacle closed its hole.
    ASSERT_EQ(open.corners.size(), 2u) << run.output;
    EXPECT_NEAR(open.corners[0].second, 3, 1e-3f);
    EXPECT_NEAR(open.corners[1].second, 3, 1e-3f);
}
