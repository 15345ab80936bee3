#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// Scenes whose navigation settings name baked data in the shared assets: two tiles with a gap between
// them (x 0 to 4 and 8 to 12) and a link baked across it. The real player brings the data into the
// navigation world when a scene has loaded; a script reports the path across at its first frame.

namespace
{
std::string GapData(int secondTileVersion)
{
    return R"(,
  {"localIdentifier": 900, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "Gap", "cellSize": 0.25, "tileSize": 16, "tiles": [
      {"x": 0, "y": 0, "vertices": [[0,0,0],[0,0,4],[4,0,4],[4,0,0]], "polygons": [{"vertices": [0,1,2,3]}]},
      {"x": 2, "y": 0, "version": )" +
           std::to_string(secondTileVersion) + R"(,
       "vertices": [[8,0,0],[8,0,4],[12,0,4],[12,0,0]], "polygons": [{"vertices": [0,1,2,3]}]}],
    "offMeshLinks": [{"start": [3.5, 0, 2], "end": [8.5, 0, 2], "direction": 1}]}})";
}

const char kSceneNavigation[] = R"(,
  {"localIdentifier": 950, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
    {"name": "m_NavMeshData", "type": "PPtr<NavMeshData>", "value": {"fileID": 1, "pathID": 900}}]})";

std::string ReporterFields(const char* name, int value)
{
    return std::string(R"(,{"name": ")") + name + R"(", "type": "int", "value": )" + std::to_string(value) +
           "}";
}

std::string WithObjects(std::string description, const std::string& objects)
{
    description.insert(description.rfind(']'), objects);
    return description;
}

// The first scene names the data; with a second scene, the first loads it additively and the second,
// naming the same data, unloads the first.
fs::path GapBundle(const char* name, int secondTileVersion, bool secondScene)
{
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] =
        Serialize(WithObjects(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"),
                              GapData(secondTileVersion)));
    const std::string reporter =
        secondScene ? ReporterFields("loadAdditively", 1) : ReporterFields("loadAdditively", -1);
    files["level0"] = Serialize(
        WithObjects(SampleLevelWithTestScript("NavigationSceneReporter", reporter), kSceneNavigation));
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    if (secondScene)
    {
        managers = Replaced(managers, "\"Assets/Scenes/Sample.plimo\"",
                            "\"Assets/Scenes/Sample.plimo\", \"Assets/Scenes/Second.plimo\"");
        files["level1"] =
            Serialize(std::string(R"({"externals": [{"path": "sharedassets0.assets"}], "objects": [)") +
                      (kSceneNavigation + 1) +
                      ScriptedObjectDescriptions("NavigationSceneReporter", "PlimoPlayerTests",
                                                 "PlimoPlayerTests.dll", ReporterFields("unload", 0)) +
                      "]}");
    }
    files["globalgamemanagers"] = Serialize(managers);
    return MakeBundle(name, files, false);
}

const char kCompleteAcrossTheLink[] =
    "complete, corners (1.00 0.00 2.00) (3.50 0.00 2.00) (8.50 0.00 2.00) (11.00 0.00 2.00)\n";
} // namespace

TEST(PlayerNavigationScene, TheScenesDataAnswersAPathAcrossItsBakedLinkAtTheFirstFrame)
{
    const PlayerRun run = RunPlayer(GapBundle("NavigationGap", 16, false), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("nav path at start: ") + kCompleteAcrossTheLink), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nav settings of type 5: agent type -1\n"), std::string::npos) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "Loading NavMesh"), 0) << run.output;
}

TEST(PlayerNavigationScene, DataWithATileOfAnotherVersionIsRefusedOnceAndThePlayerGoesOn)
{
    const PlayerRun run = RunPlayer(GapBundle("NavigationGapVersion15", 15, false), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(
        CountOccurrences(run.output, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1)
        << run.output;
    EXPECT_NE(run.output.find("nav path at start: none\n"), std::string::npos) << run.output;
}

// The second scene's settings share the instance the first scene loaded: unloading the first keeps it.
TEST(PlayerNavigationScene, AnAdditiveSceneNamingTheSameDataKeepsItAfterTheFirstUnloads)
{
    const PlayerRun run = RunPlayer(GapBundle("NavigationGapTwoScenes", 16, true), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("nav unloading scene 0: true\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nav scenes loaded: 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("nav path after unloading: ") + kCompleteAcrossTheLink),
              std::string::npos)
        << run.output;
}
