#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>

// The scene's own walkable ground in the real player: a navigation surface whose data the scene stores
// under the data field's former name, a link that follows its object, and a probe asking for paths.

namespace
{
std::string NavigationScript(int id, const char* name, const char* space, const char* assembly)
{
    return std::string(R"({"localIdentifier":)") + std::to_string(id) +
           R"(,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":")" +
           name +
           R"("},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":")" +
           name + R"("},{"name":"m_Namespace","type":"string","align":true,"value":")" + space +
           R"("},{"name":"m_AssemblyName","type":"string","align":true,"value":")" + assembly +
           R"("},{"name":"m_IsEditorScript","type":"bool","value":false}]})";
}

// A game object at x, y, z with its transform (id + 1) and one script component (id + 2) of the given
// fields after the component's own.
std::string NavigationObject(int id, const char* name, float x, float y, float z, int script,
                             const std::string& fields)
{
    const std::string self = std::to_string(id), transform = std::to_string(id + 1),
                      behaviour = std::to_string(id + 2);
    auto number = [](float v) { return std::to_string(v); };
    return R"({"localIdentifier":)" + self +
           R"(,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":)" +
           transform + R"(}},{"component":{"fileID":0,"pathID":)" + behaviour +
           R"(}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":")" +
           name +
           R"("},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},)" +
           R"({"localIdentifier":)" + transform +
           R"(,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":)" +
           self +
           R"(}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":)" +
           number(x) + R"(,"y":)" + number(y) + R"(,"z":)" + number(z) +
           R"(}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},)" +
           R"({"localIdentifier":)" + behaviour +
           R"(,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":)" +
           self +
           R"(}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":)" +
           std::to_string(script) + R"(}},{"name":"m_Name","type":"string","align":true,"value":""})" +
           fields + "]}";
}

// A 10 x 10 square of ground around the data's origin, written by the data writer's tile builder as four
// 5 x 5 tiles: the store finds a tile by its grid cell, so the ground on either side of the origin must
// lie in the cells it stands in.
const char kGroundData[] =
    R"({"localIdentifier":310,"classID":238,"className":"NavMeshData","navMeshData":{"name":"Ground",)"
    R"("cellSize":0.25,"tileSize":20,"tiles":[)"
    R"({"x":-1,"y":-1,"vertices":[[-5,0,-5],[-5,0,0],[0,0,0],[0,0,-5]],"polygons":[{"vertices":[0,1,2,3]}]},)"
    R"({"x":-1,"y":0,"vertices":[[-5,0,0],[-5,0,5],[0,0,5],[0,0,0]],"polygons":[{"vertices":[0,1,2,3]}]},)"
    R"({"x":0,"y":-1,"vertices":[[0,0,-5],[0,0,0],[5,0,0],[5,0,-5]],"polygons":[{"vertices":[0,1,2,3]}]},)"
    R"({"x":0,"y":0,"vertices":[[0,0,0],[0,0,5],[5,0,5],[5,0,0]],"polygons":[{"vertices":[0,1,2,3]}]}]}})";

std::string NavigationTestObjects()
{
    return "[" + NavigationScript(300, "NavMeshSurface", "PlimoEngine.AI", "Marrowtide.dll") + "," +
           NavigationScript(301, "NavMeshLink", "PlimoEngine.AI", "Marrowtide.dll") + "," +
           NavigationScript(302, "NavigationProbe", "", "MarrowtideTests.dll") + "," + kGroundData + "," +
           NavigationObject(
               320, "Ground", 1000, 0, 0, 300,
               R"(,{"name":"m_BakedNavMeshData","type":"PPtr<$NavMeshData>","value":{"fileID":0,"pathID":310}})") +
           "," +
           NavigationObject(330, "Plank", 1000, 0, 3, 301,
                            R"(,{"name":"followTransform","type":"bool","align":true,"value":true})") +
           "," +
           NavigationObject(
               340, "Probe", 0, 0, 0, 302,
               R"(,{"name":"surface","type":"PPtr<$NavMeshSurface>","value":{"fileID":0,"pathID":322}})"
               R"(,{"name":"link","type":"PPtr<$NavMeshLink>","value":{"fileID":0,"pathID":332}})") +
           "]";
}
} // namespace

// The surface registers the stored data where its object stands and again where it was moved; the link
// follows its object; disabled, the surface takes its data out of the world.
TEST(GamePlayer, TheScenesGroundSurfaceAndLinkFollowTheirObjects)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneWith(NavigationTestObjects().c_str(), {});
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("Navigation", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output,
                  {"Path on the surface at 1000: complete", "Link valid: true",
                   "Path after the move, old place at 1000: none",
                   "Path after the move, new place at 1100: complete", "Old link handle valid: false",
                   "New link handle valid: true", "Path after the disable at 1100: none"});
    EXPECT_EQ(CountOf(run.output, "Exception"), 0u) << run.output;
}
