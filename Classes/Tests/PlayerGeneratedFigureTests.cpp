// A figure the data writer generates, with its avatar, skinned body and walk, played by the real player:
// the Animator binds the generated skeleton silently and the walk swings its legs in turn.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The generated guard's assets and objects, to append to a scene's object list.
const char kGeneratedGuard[] = R"(,
  {"localIdentifier": 7001, "classID": 90, "className": "Avatar", "avatar": {"name": "Guard Avatar",
   "generate": {"kind": "humanoid", "name": "Guard", "height": 1.8}}},
  {"localIdentifier": 7002, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Guard Body",
   "generate": {"kind": "figure", "figure": {"kind": "humanoid", "name": "Guard", "height": 1.8}}}},
  {"localIdentifier": 7003, "classID": 74, "className": "AnimationClip", "clip": {"name": "Guard Walk",
   "generate": {"kind": "walk", "length": 1}}},
  {"localIdentifier": 7004, "classID": 91, "className": "AnimatorController", "animatorController": {
   "name": "Guard Controller", "layers": [{"name": "Base Layer", "states": [
     {"name": "Walk", "clip": {"fileID": 0, "pathID": 7003}, "length": 1, "loop": true}]}]}},
  {"figureObjects": {"figure": {"kind": "humanoid", "name": "Guard", "height": 1.8}, "firstIdentifier": 7100,
   "position": [3, 0, 0], "mesh": {"fileID": 0, "pathID": 7002}, "avatar": {"fileID": 0, "pathID": 7001},
   "controller": {"fileID": 0, "pathID": 7004}}})";

struct LoggedRotation
{
    double x = 0, y = 0, z = 0, w = 1;
};

// The logged local rotation of each path at each frame.
std::map<int, std::map<std::string, LoggedRotation>> LoggedRotations(const std::string& output)
{
    std::map<int, std::map<std::string, LoggedRotation>> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("frame ");
        if (at == std::string::npos)
            continue;
        int frame = 0;
        char path[256];
        double px, py, pz;
        LoggedRotation r;
        if (std::sscanf(line.c_str() + at, "frame %d %255s p (%lf, %lf, %lf) r (%lf, %lf, %lf, %lf)", &frame, path, &px,
                        &py, &pz, &r.x, &r.y, &r.z, &r.w) == 9)
            frames[frame][path] = r;
    }
    return frames;
}

// The angle in radians between two turns (q and -q being the same turn).
double Difference(const LoggedRotation& a, const LoggedRotation& b)
{
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(1.0, dot));
}
} // namespace

namespace
{
std::string GeneratedFigureScript(int id, const char* name, const char* space, const char* assembly)
{
    return std::string(R"(,
  {"localIdentifier": )") + std::to_string(id) + R"(, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": ")" + name + R"(", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": ")" + name + R"(", "align": true},
    {"name": "m_Namespace", "type": "string", "value": ")" + space + R"(", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": ")" + assembly + R"(", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";
}

// A game object id with its transform (id + 1) at x, y, z and the given components after it.
std::string GeneratedSceneObject(int id, const char* name, float x, float y, float z, std::vector<int> components)
{
    std::string list = R"({"component": {"fileID": 0, "pathID": )" + std::to_string(id + 1) + "}}";
    for (int component : components)
        list += R"(, {"component": {"fileID": 0, "pathID": )" + std::to_string(component) + "}}";
    char position[128];
    std::snprintf(position, sizeof(position), R"({"x": %g, "y": %g, "z": %g})", x, y, z);
    return std::string(R"(,
  {"localIdentifier": )") + std::to_string(id) + R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]}, "value": [)" +
           list + R"(]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": ")" + name + R"("},
    {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": true, "value": true}]},
  {"localIdentifier": )" + std::to_string(id + 1) + R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" + std::to_string(id) + R"(}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": )" +
           position + R"(},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]})";
}

// A generated mesh id + 0 shown by a filter (id + 1) and a renderer (id + 2) on the game object.
std::string GeneratedShownMesh(int id, int gameObject, const char* generate)
{
    const std::string owner = R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
                              std::to_string(gameObject) + "}}";
    return std::string(R"(,
  {"localIdentifier": )") + std::to_string(id) + R"(, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"generate": )" +
           generate + R"(}},
  {"localIdentifier": )" + std::to_string(id + 1) + R"(, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [)" + owner +
           R"(, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": )" + std::to_string(id) + R"(}}]},
  {"localIdentifier": )" + std::to_string(id + 2) + R"(, "classID": 23, "className": "MeshRenderer", "version": 1, "fields": [)" + owner +
           R"(, {"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}]})";
}
// Every frame one step of 0.02 s, whatever the machine's pace, so the walk reaches the same poses.
std::string PacedGuardLevel(const std::string& loggedPaths)
{
    std::string level = SampleLevelWithTestScript("TransformLogger", R"(,
    {"name": "paths", "type": "string", "value": ")" + loggedPaths + R"("},
    {"name": "quitAtFrame", "type": "int", "value": 24})");
    level.insert(level.rfind(']'), GeneratedFigureScript(7020, "FramePacer", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                                       GeneratedSceneObject(7060, "Pacer", 0, 0, 0, {7062}) + R"(,
  {"localIdentifier": 7062, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7060}},
    {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 7020}},
    {"name": "m_Name", "type": "string", "align": true, "value": ""},
    {"name": "quitAtFrame", "type": "int", "value": 0}]})");
    return level;
}
} // namespace

TEST(PlayerGeneratedFigure, TheGeneratedGuardWalksItsGeneratedWalk)
{
    std::string level = PacedGuardLevel("Guard/Hips/LeftUpperLeg,Guard/Hips/RightUpperLeg");
    level.insert(level.rfind(']'), kGeneratedGuard);
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    const PlayerRun run = RunPlayer(MakeBundle("GeneratedGuard", files, false), "-batchmode -frames 60");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid", "do not match"})) << run.output;
    const auto frames = LoggedRotations(run.output);
    ASSERT_GE(frames.size(), 20u) << run.output;
    // The legs swing: each thigh turns over the frames, and the two are apart while they do.
    double leftSwing = 0, apart = 0;
    const LoggedRotation first = frames.begin()->second.at("Guard/Hips/LeftUpperLeg");
    for (const auto& [frame, poses] : frames)
    {
        ASSERT_EQ(poses.count("Guard/Hips/LeftUpperLeg"), 1u) << frame;
        ASSERT_EQ(poses.count("Guard/Hips/RightUpperLeg"), 1u) << frame;
        leftSwing = std::max(leftSwing, Difference(first, poses.at("Guard/Hips/LeftUpperLeg")));
        apart = std::max(apart, Difference(poses.at("Guard/Hips/LeftUpperLeg"), poses.at("Guard/Hips/RightUpperLeg")));
    }
    EXPECT_GT(leftSwing, 0.05) << run.output;
    // The walk starts at the left foot's contact: the left thigh forwards (turned towards +z, about -x), the
    // right one back.
    EXPECT_LT(first.x, -0.05) << run.output;
    EXPECT_GT(frames.begin()->second.at("Guard/Hips/RightUpperLeg").x, 0.05) << run.output;
    EXPECT_GT(apart, 0.1) << run.output;
}

namespace
{
const char kGuardLeftFoot[] = "Guard/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot";
const char kGuardRightFoot[] = "Guard/Hips/RightUpperLeg/RightLowerLeg/RightFoot";

// The generated guard west of a generated wall on generated ground, 100 units east of the sample's own
// objects, its agent sent round the wall to the far side, on navigation the writer bakes from that scene
// through the game's surface; frames are paced and the run ends on arrival or at quitAtFrame. Drawn, the
// guard, the ground and the wall wear the sample's lit material and the main camera looks down on them.
fs::path GuardOnBakedNavigationBundle(const std::string& name, int quitAtFrame, bool drawn)
{
    std::string level = Replaced(PacedGuardLevel(std::string("Guard,") + kGuardLeftFoot + "," + kGuardRightFoot), R"("value": 24})",
                                 R"("value": )" + std::to_string(quitAtFrame) + "}");
    std::string scene = std::string(kGeneratedGuard) +
                        GeneratedFigureScript(7000, "NavigationAgentWalker", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                        GeneratedFigureScript(7010, "NavMeshSurface", "PlimoEngine.AI", "Marrowtide.dll") +
                        GeneratedSceneObject(7200, "Ground", 100, 0, 0, {7211, 7212}) +
                        GeneratedShownMesh(7210, 7200, R"({"kind": "plane", "size": [16, 16]})") +
                        GeneratedSceneObject(7220, "Wall", 100, 1, 0, {7231, 7232}) +
                        GeneratedShownMesh(7230, 7220, R"({"kind": "box", "size": [1, 2, 8]})") +
                        GeneratedSceneObject(7240, "Navigation", 100, 0, 0, {7242}) + R"(,
  {"localIdentifier": 7242, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7240}},
    {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 7010}},
    {"name": "m_Name", "type": "string", "align": true, "value": ""},
    {"name": "agentType", "type": "int", "value": 0},
    {"name": "bakedData", "type": "PPtr<$NavMeshData>", "value": {"fileID": 0, "pathID": 0}}],
   "bake": {"localIdentifier": 7250, "agentRadius": 0.4}},
  {"localIdentifier": 7290, "classID": 195, "className": "NavMeshAgent", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7100}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_AgentTypeID", "type": "int", "value": 0}, {"name": "m_Radius", "type": "float", "value": 0.4},
    {"name": "m_Speed", "type": "float", "value": 3}, {"name": "m_Acceleration", "type": "float", "value": 8},
    {"name": "avoidancePriority", "type": "int", "value": 50}, {"name": "m_AngularSpeed", "type": "float", "value": 360},
    {"name": "m_StoppingDistance", "type": "float", "value": 0},
    {"name": "m_AutoTraverseOffMeshLink", "type": "bool", "value": true},
    {"name": "m_AutoBraking", "type": "bool", "value": true},
    {"name": "m_AutoRepath", "type": "bool", "value": true, "align": true},
    {"name": "m_Height", "type": "float", "value": 1.8}, {"name": "m_BaseOffset", "type": "float", "value": 0},
    {"name": "m_WalkableMask", "type": "unsigned int", "value": 4294967295},
    {"name": "m_ObstacleAvoidanceType", "type": "int", "value": 4}]},
  {"localIdentifier": 7291, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 7100}},
    {"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 7000}},
    {"name": "m_Name", "type": "string", "align": true, "value": ""},
    {"name": "label", "type": "int", "value": 1}, {"name": "walkers", "type": "int", "value": 1},
    {"name": "x", "type": "float", "value": 104}, {"name": "y", "type": "float", "value": 0},
    {"name": "z", "type": "float", "value": 0}]})";
    // The guard starts west of the wall, with the agent and its walker on its root.
    scene = Replaced(scene, R"("position": [3, 0, 0], )", R"("position": [96, 0, 0], "components": [7290, 7291], )");
    level.insert(level.rfind(']'), scene);
    if (drawn)
    {
        const std::string lit = R"("value": [{"fileID": 1, "pathID": 16}])";
        for (int shown = 0; shown < 2; ++shown) // the ground's renderer and the wall's
            level = Replaced(level, R"({"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}]})",
                             std::string(R"({"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}, )") +
                                 R"({"name": "m_CastShadows", "type": "UInt8", "value": 1}, {"name": "m_ReceiveShadows", "type": "UInt8", "flags": 256, "value": 1}, )" +
                                 R"({"name": "m_Materials", "type": "vector", "element": {"type": "PPtr<Material>"}, )" + lit + R"(, "align": true}]})");
        level = Replaced(level, R"("mesh": {"fileID": 0, "pathID": 7002}, )",
                         R"("mesh": {"fileID": 0, "pathID": 7002}, "materials": [{"fileID": 1, "pathID": 16}], )");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                              R"("value": {"x": 0.42261826, "y": 0, "z": 0, "w": 0.90630779})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": -10})", R"("value": {"x": 100, "y": 12, "z": -10})");
        ReplaceInSampleObject(level, 303, R"("orthographic size", "type": "float", "value": 1})",
                              R"("orthographic size", "type": "float", "value": 6})");
    }
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    return MakeBundle(name, files, false);
}
} // namespace

namespace
{
struct LoggedPlace
{
    double x = 0, y = 0, z = 0;
};

// The logged world place of each path at each frame.
std::map<int, std::map<std::string, LoggedPlace>> LoggedPlaces(const std::string& output)
{
    std::map<int, std::map<std::string, LoggedPlace>> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        char path[256];
        if (std::sscanf(line.c_str(), "frame %d %255s p (", &frame, path) != 2)
            continue;
        const size_t at = line.find(" w (");
        LoggedPlace w;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, " w (%lf, %lf, %lf)", &w.x, &w.y, &w.z) == 3)
            frames[frame][path] = w;
    }
    return frames;
}
} // namespace

// The generated guard walks on navigation the writer baked from the scene's own ground and wall: the game's
// surface registers the baked data, the guard's agent goes round the wall's end to the far side while its
// walk plays, the logged root advances along that way and its feet go with it, one ahead of the other in
// turn.
TEST(PlayerGeneratedFigure, TheGeneratedGuardWalksRoundTheWallOnBakedNavigation)
{
    const PlayerRun run = RunPlayer(GuardOnBakedNavigationBundle("GeneratedGuardOnBakedNavigation", 6000, false),
                                    "-batchmode -frames 6000");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid"})) << run.output;
    EXPECT_NE(run.output.find("walker 1 destination accepted: true"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("walker 1 walking: path complete"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("walker 1 arrived at frame"), std::string::npos) << run.output;
    // The root's logged places: from the west side round the wall's end (beyond |z| = 4) to the east side.
    const auto frames = LoggedPlaces(run.output);
    ASSERT_GT(frames.size(), 10u) << run.output;
    double furthestZ = 0;
    for (const auto& [frame, places] : frames)
        if (places.count("Guard") != 0)
            furthestZ = std::max(furthestZ, std::fabs(places.at("Guard").z));
    const auto& first = frames.begin()->second;
    const auto& last = frames.rbegin()->second;
    ASSERT_EQ(first.count("Guard"), 1u);
    ASSERT_EQ(last.count("Guard"), 1u);
    EXPECT_LT(first.at("Guard").x, 96.5);
    EXPECT_GT(last.at("Guard").x, 103.5);
    EXPECT_GT(furthestZ, 4.0);
    // The feet: near the ground and beside the root all the way, arriving with it, and while it walks the
    // one ahead along its way changes: the left foot leads the right by a stride, then trails it by one.
    double leftLeads = 0, rightLeads = 0;
    LoggedPlace before = first.at("Guard");
    for (const auto& [frame, places] : frames)
    {
        SCOPED_TRACE(frame);
        ASSERT_EQ(places.count(kGuardLeftFoot), 1u) << run.output;
        ASSERT_EQ(places.count(kGuardRightFoot), 1u) << run.output;
        const LoggedPlace root = places.at("Guard"), left = places.at(kGuardLeftFoot), right = places.at(kGuardRightFoot);
        for (const LoggedPlace& foot : {left, right})
        {
            EXPECT_LT(std::hypot(foot.x - root.x, foot.z - root.z), 0.8);
            EXPECT_LT(foot.y, 0.4);
            EXPECT_GT(foot.y, -0.1);
        }
        const double dx = root.x - before.x, dz = root.z - before.z, moved = std::hypot(dx, dz);
        before = root;
        if (moved < 1e-3)
            continue;
        const double lead = ((left.x - right.x) * dx + (left.z - right.z) * dz) / moved;
        leftLeads = std::max(leftLeads, lead);
        rightLeads = std::max(rightLeads, -lead);
    }
    EXPECT_GT(leftLeads, 0.2);
    EXPECT_GT(rightLeads, 0.2);
    for (const char* foot : {kGuardLeftFoot, kGuardRightFoot})
    {
        EXPECT_LT(first.at(foot).x, 97.5) << foot;
        EXPECT_GT(last.at(foot).x, 102.5) << foot;
    }
}

// Drawn by the real player on llvmpipe, lit by the sample's sun with its shadows: frames 10 and 40 of the
// generated guard walking its way round the wall.
TEST(PlayerGeneratedFigure, TheWalkingGuardIsDrawnLitWithShadowsAtFrames10And40)
{
    UseMesa();
    for (int frame : {10, 40})
    {
        SCOPED_TRACE(frame);
        const fs::path bundle = GuardOnBakedNavigationBundle("GeneratedGuardDrawn" + std::to_string(frame), frame + 2, true);
        const fs::path png = bundle / "frame.png";
        const PlayerRun run = RunPlayer(bundle, "-frames 400 -capture-frame " + std::to_string(frame) + " -capture-file '" +
                                                    png.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Error", "xception", "not valid", "missing"})) << run.output;
        std::string rgba, error;
        int width = 0, height = 0;
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
        ASSERT_EQ(width, 1136);
        ASSERT_EQ(height, 640);
        // The whole frame at a quarter of its size: the guard, the wall and the ground with their shadows.
        std::vector<uint8_t> small(size_t(width / 4) * size_t(height / 4) * 4);
        for (int y = 0; y < height / 4; ++y)
            for (int x = 0; x < width / 4; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    int sum = 0;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sum += uint8_t(rgba[(size_t(y * 4 + dy) * size_t(width) + size_t(x * 4 + dx)) * 4 + size_t(c)]);
                    small[(size_t(y) * size_t(width / 4) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / 16);
                }
        EXPECT_TRUE(MatchesGoldenImage(("PlayerGeneratedGuardFrame" + std::to_string(frame)).c_str(), small.data(),
                                       width / 4, height / 4, 8));
    }
}

// The generated arms, as the player poses them from the muscle clips: the figure stands on its feet, at
// rest both arms hang by the sides, and an aim holds both out in front, the right one as the left.
TEST(PlayerGeneratedFigure, TheGeneratedArmsHangAtRestAndReachForwardToAim)
{
    const std::string arms = "Guard/Hips/Spine/Chest/UpperChest/";
    const std::string leftHand = arms + "LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand";
    const std::string rightHand = arms + "RightShoulder/RightUpperArm/RightLowerArm/RightHand";
    struct ArmCase
    {
        const char* motion;
        bool aiming;
    };
    for (const ArmCase& pose : {ArmCase{"idle", false}, ArmCase{"aim", true}})
    {
        SCOPED_TRACE(pose.motion);
        std::string level = PacedGuardLevel(leftHand + "," + rightHand);
        level.insert(level.rfind(']'), Replaced(kGeneratedGuard, R"("kind": "walk", "length": 1)",
                                                std::string(R"("kind": ")") + pose.motion + "\""));
        BundleFiles files = SampleFiles();
        files["level0"] = Serialize(level);
        files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
        const PlayerRun run = RunPlayer(MakeBundle(std::string("GeneratedGuardArms_") + pose.motion, files, false),
                                        "-batchmode -frames 60");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "xception", "missing", "not valid"})) << run.output;
        const auto frames = LoggedPlaces(run.output);
        ASSERT_FALSE(frames.empty()) << run.output;
        const auto& last = frames.rbegin()->second;
        ASSERT_EQ(last.count(leftHand), 1u) << run.output;
        ASSERT_EQ(last.count(rightHand), 1u) << run.output;
        // The guard stands at x = 3 facing +z, its shoulders 1.5 up, its arms 0.58 long.
        for (const LoggedPlace& hand : {last.at(leftHand), last.at(rightHand)})
        {
            const double side = std::fabs(hand.x - 3);
            if (pose.aiming)
            {
                EXPECT_GT(hand.z, 0.3) << run.output;
                EXPECT_GT(hand.y, 1.2) << run.output;
            }
            else
            {
                EXPECT_LT(hand.y, 1.05) << run.output;
                EXPECT_GT(hand.y, 0.7) << run.output; // standing, not sunk to the hips
                EXPECT_LT(side, 0.45) << run.output;
                EXPECT_LT(std::fabs(hand.z), 0.2) << run.output;
            }
        }
        // Mirrored: the hands on either side of the body.
        EXPECT_LT(last.at(leftHand).x, 3);
        EXPECT_GT(last.at(rightHand).x, 3);
    }
}
