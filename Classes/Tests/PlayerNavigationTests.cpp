/*
 * Builds a bundle whose level holds a navigation mesh and a script that refers to it, runs the
 * player on it, and checks the text the run prints. Both tests share one bundle builder, which
 * leaves the serialized level intact or alters one byte of it. The intact run covers a route round
 * the hole, a shorter one over a link, and position sampling. The damaged run expects the data to
 * be refused while the player still exits with status 0.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Navigation data the data writer writes, placed by a script in the real player: four tiles of 4 units
// forming a U round a hole (x 2 to 6, z 2 to 8) open at the top.

namespace
{
// Quads [x0, x1] x [z0, z1] of one tile over the tile's shared vertices.
const char kUTiles[] =
    R"({"localIdentifier": 400, "classID": 238, "className": "NavMeshData", "navMeshData": {
  "name": "U", "cellSize": 0.25, "tileSize": 16, "tiles": [
    {"x": 0, "y": 0, "vertices": [[0,0,0],[0,0,2],[2,0,2],[2,0,0],[0,0,4],[2,0,4],[4,0,2],[4,0,0]],
     "polygons": [{"vertices": [0,1,2,3]}, {"vertices": [1,4,5,2]}, {"vertices": [3,2,6,7]}]},
    {"x": 1, "y": 0, "vertices": [[4,0,0],[4,0,2],[6,0,2],[6,0,0],[6,0,4],[8,0,4],[8,0,2],[8,0,0]],
     "polygons": [{"vertices": [0,1,2,3]}, {"vertices": [3,2,6,7]}, {"vertices": [2,4,5,6]}]},
    {"x": 0, "y": 1, "vertices": [[0,0,4],[0,0,8],[2,0,8],[2,0,4]], "polygons": [{"vertices": [0,1,2,3]}]},
    {"x": 1, "y": 1, "vertices": [[6,0,4],[6,0,8],[8,0,8],[8,0,4]], "polygons": [{"vertices": [0,1,2,3]}]}
  ]}})";

fs::path NavigationBundle(const char* name, bool damageSecondTile)
{
    BundleFiles files = SampleFiles();
    // Path ID 400 has to match the localIdentifier in kUTiles; file ID 0 refers to the level's own
    // file, where that object is inserted below.
    std::string level = SampleLevelWithTestScript(
        "NavigationWalker",
        R"(,{"name": "data", "type": "PPtr<$NavMeshData>", "value": {"fileID": 0, "pathID": 400}})");
    level.insert(level.rfind(']'), std::string(",\n") + kUTiles);
    std::vector<uint8_t> scene = Serialize(level);
    // The damage is done on the serialized bytes, so the data writer still gets a well-formed
    // description.
    if (damageSecondTile)
    {
        // The second blob's first polygon names a vertex past its eight.
        const uint8_t magic[4] = {0x56, 0x41, 0x4E, 0x44};
        size_t at = 0;
        // The break skips the loop's increment, so at stays on the first byte of the second match.
        for (int found = 0; at + 4 <= scene.size(); ++at)
            if (std::memcmp(scene.data() + at, magic, 4) == 0 && ++found == 2)
                break;
        EXPECT_LT(at + 72 + 8 * 12, scene.size());
        // The eight vertices take 12 bytes each, three floats, so this byte lies 72 + 96 = 168
        // past the match. Valid indices are 0 to 7, which makes 8 the smallest bad one.
        scene[at + 72 + 8 * 12] = 8;
    }
    files["level0"] = scene;
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    return MakeBundle(name, files, false);
}
} // namespace

TEST(PlayerNavigation, PathsGoRoundTheHoleOrAcrossALinkAndPositionsSampleWithinReach)
{
    const PlayerRun run = RunPlayer(NavigationBundle("NavigationU", false), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("nav data placed: true"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nav around: complete, length"), std::string::npos) << run.output;
    // The straight line along z = 7 would cross the hole, so the path bends at its two lower
    // corners, (2, 2) and (6, 2).
    EXPECT_NE(
        run.output.find("corners (1.00 0.00 7.00) (2.00 0.00 2.00) (6.00 0.00 2.00) (7.00 0.00 7.00)\n"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nav link placed: true"), std::string::npos) << run.output;
    const size_t around = run.output.find("nav around: complete, length ");
    const size_t across = run.output.find("nav across: complete, length ");
    // Fatal on failure, because the checks below use this offset to index the output.
    ASSERT_NE(across, std::string::npos) << run.output;
    // Both prefixes are 29 characters long, so atof starts at the number. By their corners the
    // routes measure about 14.2 and 6.4 units.
    EXPECT_LT(std::atof(run.output.c_str() + across + 29), std::atof(run.output.c_str() + around + 29));
    // Entering the link at its start, leaving it at its end, then on to the target.
    EXPECT_NE(run.output.find("corners (1.00 0.00 7.00) (1.50 0.00 7.50) (6.50 0.00 7.50) (7.00 0.00 7.00)\n",
                              across),
              std::string::npos)
        << run.output;
    // The two heights bracket the reach of the script's search: 1.5 units is within it, 2.5 is
    // not.
    EXPECT_NE(run.output.find("nav sample 1.5 above: hit distance 1.50"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nav sample 2.5 above: miss"), std::string::npos) << run.output;
}

TEST(PlayerNavigation, DataWithADamagedTileDoNotLoad)
{
    const PlayerRun run = RunPlayer(NavigationBundle("NavigationDamaged", true), "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    // Tiles are counted from zero, so #1 is the second tile, the one damaged.
    EXPECT_EQ(CountOccurrences(run.output, "Loading NavMesh tile #1 failed. Error code: 80000000"), 1u)
        << run.output;
    // One bad tile rejects the whole data, so even the three intact tiles give no path.
    EXPECT_NE(run.output.find("nav data placed: false"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nav around: none"), std::string::npos) << run.output;
}
