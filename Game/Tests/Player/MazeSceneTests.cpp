#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The maze scene of the game bundle in the real player under a fixed seed: the builder generates 4 x 3
// cells, places a tile wherever one of its prefabs has the cell's shape code and each tile fills its spawn
// slots from its pools; a test script subscribed when the scene woke writes what stands.

namespace
{
// After the scene's objects, which end at 1492: the scripts 1494 and 1495 on the test object 1496 (seed
// 1498, log 1499). The scene's builder is 1413.
std::string MazeLogRig()
{
    const std::vector<std::string> records = {
        SceneScript(1494, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(1495, "MazeBuildLog", "MarrowtideTests.dll"),
        SceneObject(1496, "Maze log", {1498, 1499}),
        SceneBehaviour(1498, 1496, 1494, R"(,{"name":"seed","type":"int","value":20261219})"),
        SceneBehaviour(1499, 1496, 1495, SceneReference("builder", "MazeBuilder", 1413)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// What maze.json holds: the shape code of each tile prefab, and per prefab its slots' pool keys (-1 for a
// key without a pool) and its pools' items in the scene's order.
const std::map<std::string, int> kPrefabCodes = {{"Tile A", 508}, {"Tile B", 486}, {"Tile C", 492}};
struct TileKind
{
    std::vector<int> slotKeys;
    std::map<int, std::vector<std::string>> pools;
};
const std::map<std::string, TileKind> kTileKinds = {
    {"Tile A", {{0, 0, 1}, {{0, {"Rock", "Bush", "Stump"}}, {1, {"Wolf"}}}}},
    {"Tile B", {{0, 0, -1}, {{0, {"Bush", "Stump"}}}}},
    {"Tile C", {{0, 1, 0}, {{1, {"Wolf"}}, {0, {"Stump", "Rock", "Bush"}}}}},
};

struct PlacedTile
{
    std::string prefab;
    float x, y, z;
    std::vector<std::string> slots;
};

int IndexIn(const std::vector<std::string>& items, const std::string& name)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (name.rfind(items[i], 0) == 0)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TEST(GamePlayer, MazeSceneBuildsTilesWherePrefabsMatchTheCellsAndFillsTheirSlotsInTurn)
{
    const std::string rig = MazeLogRig();
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("maze.json", rig.c_str());
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("MazeBuild", files, false);
    // The log script ends the run once the maze is built; -frames is only an upper limit.
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(CountOf(run.output, "Built 4x3"), 1u) << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;

    std::map<std::pair<int, int>, int> shapes;
    std::vector<PlacedTile> placed;
    std::istringstream lines(run.output);
    const std::regex cellLine(R"(^Cell (\d+) (\d+) shape (\d+)$)");
    const std::regex tileLine(R"(^Tile (Tile [ABC])\S* at (\S+) (\S+) (\S+) slots(.*)$)");
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch m;
        if (std::regex_match(line, m, cellLine))
            shapes[{std::stoi(m[1]), std::stoi(m[2])}] = std::stoi(m[3]);
        else if (std::regex_match(line, m, tileLine))
        {
            PlacedTile tile{m[1], std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), {}};
            std::istringstream slots(m[5].str());
            for (std::string slot; slots >> slot;)
                tile.slots.push_back(slot);
            placed.push_back(tile);
        }
    }
    ASSERT_EQ(shapes.size(), 12u) << run.output;

    // Border sides: west in column 0, east in column 3, south (the top wall) in maze row 0, north in row 2.
    for (const auto& [cell, shape] : shapes)
    {
        const auto [x, k] = cell;
        const struct
        {
            bool border;
            int side;
        } sides[] = {{x == 0, 16}, {x == 3, 4}, {k == 0, 8}, {k == 2, 2}};
        for (const auto& each : sides)
            EXPECT_TRUE(!each.border || (shape & each.side) != 0) << x << "," << k << " side " << each.side;
    }

    // One tile for each cell a prefab's code matches, at the cell's square, of that prefab; none elsewhere.
    size_t matching = 0;
    std::set<std::string> prefabsUsed;
    for (const auto& [cell, shape] : shapes)
    {
        std::string prefab;
        for (const auto& [name, code] : kPrefabCodes)
            if (code == shape)
                prefab = name;
        int found = 0;
        for (const PlacedTile& tile : placed)
            if (tile.x == cell.first * 56 + 27.5f && tile.z == cell.second * 56 + 27.5f && tile.y == 0)
            {
                ++found;
                EXPECT_EQ(tile.prefab, prefab) << cell.first << "," << cell.second;
            }
        EXPECT_EQ(found, prefab.empty() ? 0 : 1) << cell.first << "," << cell.second << " shape " << shape;
        matching += prefab.empty() ? 0 : 1;
        if (!prefab.empty())
            prefabsUsed.insert(prefab);
    }
    EXPECT_EQ(placed.size(), matching) << run.output;
    EXPECT_GE(prefabsUsed.size(), 2u) << "the seed should place more than one kind of tile\n" << run.output;
    EXPECT_LT(matching, shapes.size()) << "some square should stay empty\n" << run.output;

    // Each slot holds an item of its key's pool, or nothing without one; slots sharing a pool take its
    // items in turn from the pool's random first one.
    for (const PlacedTile& tile : placed)
    {
        const TileKind& kind = kTileKinds.at(tile.prefab);
        ASSERT_EQ(tile.slots.size(), kind.slotKeys.size()) << tile.prefab;
        std::map<int, int> lastIndex;
        for (size_t s = 0; s < kind.slotKeys.size(); ++s)
        {
            const auto pool = kind.pools.find(kind.slotKeys[s]);
            if (pool == kind.pools.end())
            {
                EXPECT_EQ(tile.slots[s], "-") << tile.prefab << " slot " << s;
                continue;
            }
            const int index = IndexIn(pool->second, tile.slots[s]);
            EXPECT_GE(index, 0) << tile.prefab << " slot " << s << " holds " << tile.slots[s];
            const auto last = lastIndex.find(pool->first);
            if (last != lastIndex.end())
                EXPECT_EQ(index, (last->second + 1) % static_cast<int>(pool->second.size()))
                    << tile.prefab << " slot " << s << " holds " << tile.slots[s];
            lastIndex[pool->first] = index;
        }
    }
}
