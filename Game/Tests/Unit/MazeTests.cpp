/*
 * Mazes are generated from fixed seeds of the global random stream, then checked against rules
 * that hold whatever was drawn, or drawn twice from one seed to get the same maze. A grid holds
 * cells with wall bits and set numbers; the builder turns a cell's walls and those of its
 * neighbours into a shape code and places a tile prefab whose openings.bits equals it. The save
 * state and the stored preferences decide whether a layout-keeping builder draws a maze or reuses
 * one. These and the random stream are global, so cases that depend on them set them before
 * building.
 */
#include "Game/Flow/SaveData.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/Maze/MazeBuilder.h"
#include "Game/World/Maze/TileCatalog.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

// The generated maze's invariants over seeded runs, the shape codes, the builder's tiles and sizes and the
// catalogue's categories.

using brenic::Ref;
using Marrowtide::MarkerSpawner;
using Marrowtide::MazeBuilder;
using Marrowtide::MazeCell;
using Marrowtide::MazeGrid;
using Marrowtide::MazeTile;
using Marrowtide::PrefsArrays;
using Marrowtide::SaveData;
using Marrowtide::ShapeTable;
using Marrowtide::TileCatalog;
using Marrowtide::TileCatalogEntry;
using Marrowtide::TileCatalogSource;
using Marrowtide::TilePool;
namespace PE = PlimoEngine;

namespace GameMazeTests
{
// Components on switched-off objects, so that no engine message runs before the case asks.
struct MazeScene
{
    brenic::HeldRefs<PE::GameObject> made;

    // An object that the case has already destroyed converts to false and is skipped.
    ~MazeScene()
    {
        for (Ref<PE::GameObject> object : made)
            if (PE::Object::op_Implicit(object))
                PE::Object::DestroyImmediate(object);
    }
    template <typename T>
    Ref<T> Add(const char* name)
    {
        // The object is recorded first, so it is cleaned up even if AddComponent raises. Switching
        // it off must also precede AddComponent, which would wake a component on an active object
        // at once.
        made.push_back(NewObject(name));
        made.back()->SetActive(false);
        return made.back()->AddComponent<T>();
    }
    // The code is what Build compares with a cell's shape. The arrays are empty instead of null,
    // so a loop over them finds nothing and does not raise.
    Ref<MazeTile> Prefab(int32_t code)
    {
        Ref<MazeTile> tile = Add<MazeTile>("Tile");
        tile->openings.bits = code;
        tile->spawnSlots = brenic::NewArrayOf<Ref<MarkerSpawner>>(0);
        tile->pools = brenic::NewArrayOf<Ref<TilePool>>(0);
        return tile;
    }
};

TEST(MazeGrid, OneColumnOfTwoRowsJoinsItsCells)
{
    MazeScene scene;
    Ref<MazeGrid> grid = scene.Add<MazeGrid>("Grid");
    // With one column a cell is alone in its set and must open downwards, so the walls are the
    // same for any seed.
    for (uint32_t seed : {1u, 2u, 3u})
    {
        GetGlobalRandom().Seed(seed);
        grid->Generate(1, 2);
        ASSERT_EQ(grid->cells->GetLength(), 2);
        Ref<MazeCell> top = grid->GetCell(0, 0), bottom = grid->GetCell(0, 1);
        EXPECT_EQ(top->walls, MazeCell::kTop | MazeCell::kLeft | MazeCell::kRight) << "seed " << seed;
        EXPECT_EQ(bottom->walls, MazeCell::kBottom | MazeCell::kLeft | MazeCell::kRight) << "seed " << seed;
        EXPECT_EQ(top->setId, bottom->setId);
    }
    // Generate without a size repeats the stored one.
    grid->columns = 3;
    grid->rows = 4;
    grid->Generate();
    // The two cells left by the loop are replaced by 3 * 4 = 12.
    EXPECT_EQ(grid->cells->GetLength(), 12);
}

TEST(MazeGrid, SeededMazesKeepTheirBordersAndAWayDownFromEverySet)
{
    MazeScene scene;
    Ref<MazeGrid> grid = scene.Add<MazeGrid>("Grid");
    const int32_t columns = 6, rows = 5;
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        GetGlobalRandom().Seed(seed);
        grid->Generate(columns, rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
            {
                Ref<MazeCell> cell = grid->GetCell(c, r);
                if (r == 0)
                    EXPECT_TRUE(cell->HasTop()) << "seed " << seed << " cell " << c;
                if (r == rows - 1)
                    EXPECT_TRUE(cell->HasBottom()) << "seed " << seed << " cell " << c;
                // A wall between two cells is stored in both, so this cell's left bit must agree
                // with the right bit of the cell before it. At column 0 the short circuit avoids
                // reading column -1.
                EXPECT_EQ(cell->HasLeft(), c == 0 || grid->GetCell(c - 1, r)->HasRight()) << "seed " << seed;
                if (c == columns - 1)
                    EXPECT_TRUE(cell->HasRight()) << "seed " << seed;
                if (r > 0)
                    EXPECT_EQ(cell->HasTop(), grid->GetCell(c, r - 1)->HasBottom()) << "seed " << seed;
            }
        // The last row is left out, because its floors are the border.
        for (int32_t r = 0; r < rows - 1; ++r)
        {
            // Per set of the row: its cells and those that lead down.
            std::map<int32_t, int> size, open;
            for (int32_t c = 0; c < columns; ++c)
            {
                Ref<MazeCell> cell = grid->GetCell(c, r);
                ++size[cell->setId];
                open[cell->setId] += cell->HasBottom() ? 0 : 1;
            }
            // A set without an open floor would be cut off from the rows below. A row with sets 4
            // 4 7 needs an opening under at least one of the 4s and another under the 7.
            for (const auto& [set, count] : size)
                EXPECT_GT(open[set], 0)
                    << "seed " << seed << " row " << r << " set " << set << " of " << count;
        }
        // The last row has no way down, so neighbours still in different sets must be joined
        // sideways. This is checked where the row above has a wall between the same two columns.
        for (int32_t c = 1; c < columns; ++c)
        {
            Ref<MazeCell> left = grid->GetCell(c - 1, rows - 1), right = grid->GetCell(c, rows - 1);
            if (grid->GetCell(c - 1, rows - 2)->HasRight() && left->setId != right->setId)
                EXPECT_FALSE(left->HasRight()) << "seed " << seed << " column " << c;
        }
    }
}

TEST(MazeGrid, TooFewRowsAndCellsOutsideTheArrayRaise)
{
    MazeScene scene;
    Ref<MazeGrid> grid = scene.Add<MazeGrid>("Grid");
    // A single row raises, while zero rows give an empty array; two rows are the fewest that make
    // a maze.
    EXPECT_EQ(RaisedName([&] { grid->Generate(3, 1); }), "System.IndexOutOfRangeException");
    grid->Generate(3, 0);
    EXPECT_EQ(grid->cells->GetLength(), 0);
    grid->Generate(2, 2);
    EXPECT_EQ(RaisedName([&] { grid->GetCell(0, 2); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { grid->GetCell(-1, 0); }), "System.IndexOutOfRangeException");
    Ref<MazeCell> replacement = brenic::New<MazeCell>();
    EXPECT_EQ(replacement->setId, -1);
    grid->SetCell(replacement, 1, 1);
    EXPECT_EQ(grid->GetCell(1, 1), replacement);
    EXPECT_EQ(RaisedName([&] { grid->SetCell(replacement, 0, -1); }), "System.IndexOutOfRangeException");
}

TEST(MazeBuilder, ShapeCodesComeFromTheCellsWallsAndTheirNeighbours)
{
    MazeScene scene;
    Ref<MazeBuilder> builder = scene.Add<MazeBuilder>("Builder");
    builder->grid = scene.Add<MazeGrid>("Grid");
    // A lone closed cell reads no neighbour: every side and corner bit.
    builder->grid->columns = 1;
    builder->grid->rows = 1;
    // The cell is made directly, because Generate raises for a single row.
    builder->grid->cells = MazeGrid::CreateCells(1, 1);
    builder->grid->GetCell(0, 0)->walls =
        MazeCell::kTop | MazeCell::kRight | MazeCell::kBottom | MazeCell::kLeft;
    // The sides are bits 2, 4, 8 and 16, which make 0x1E, and the corners 0x20 to 0x100 make
    // 0x1E0; the sum is 0x1FE, with the lowest bit clear.
    EXPECT_EQ(builder->ShapeAt(0, 0), 0x1FE);

    // One column of two rows: the upper cell opens down, the lower up; each sees the other's side walls
    // at its open side's corners. Shapes are stored with the rows reversed.
    Ref<ShapeTable> shapes = builder->ComputeShapes(1, 2);
    EXPECT_EQ(shapes->GetLength(0), 1);
    EXPECT_EQ(shapes->GetLength(1), 2);
    // The upper cell is grid row 0 and lands at y = 1. It has the full code less the floor bit 2:
    // 0x1FE - 2 = 0x1FC. The lower cell lacks the top bit 8 instead, which gives 0x1F6.
    EXPECT_EQ(shapes->Get(0, 1), 8 | 16 | 4 | 0x20 | 0x40 | 0x80 | 0x100);
    EXPECT_EQ(shapes->Get(0, 0), 2 | 16 | 4 | 0x20 | 0x40 | 0x80 | 0x100);
    // Each dimension has its own range: x = 1 is outside a single column, although the table holds
    // two values.
    EXPECT_EQ(RaisedName([&] { shapes->Get(1, 0); }), "System.IndexOutOfRangeException");

    // Seeded mazes of several sizes read no neighbour outside the grid.
    for (uint32_t seed = 1; seed <= 10; ++seed)
        for (const std::pair<int32_t, int32_t>& size : {std::pair{6, 5}, std::pair{1, 4}, std::pair{5, 2}})
        {
            // ComputeShapes draws a new maze of the given size itself. In the 1 x 4 and 5 x 2
            // mazes every cell lies on a border, so some neighbour is missing. RaisedName gives an
            // empty string when nothing is raised.
            GetGlobalRandom().Seed(seed);
            EXPECT_EQ(RaisedName([&] { builder->ComputeShapes(size.first, size.second); }), "") << seed;
        }

    builder->grid = nullptr;
    EXPECT_EQ(RaisedName([&] { builder->ComputeShapes(2, 2); }), "System.NullReferenceException");
}

TEST(MazeBuilder, PlacesATileWhereAPrefabHasTheCellsCodeAndLeavesOtherSquaresEmpty)
{
    MazeScene scene;
    Ref<MazeBuilder> builder = scene.Add<MazeBuilder>("Builder");
    builder->grid = scene.Add<MazeGrid>("Grid");
    builder->columns = 4;
    builder->rows = 3;
    // Learn the seeded maze's codes, then offer prefabs for all codes but one.
    GetGlobalRandom().Seed(5);
    Ref<ShapeTable> learnt = builder->ComputeShapes(4, 3);
    std::set<int32_t> codes;
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < 3; ++y)
            codes.insert(learnt->Get(x, y));
    // With a single code, leaving it out would leave no tile to place.
    ASSERT_GE(codes.size(), 2u);
    const int32_t left = *codes.begin();
    // One slot per code is enough, because the slot of the code left out goes to the 0x7FFF
    // prefab. That value is above the largest shape code, 0x1FE, so it matches no cell.
    builder->tilePrefabs = brenic::NewArrayOf<Ref<MazeTile>>(static_cast<int32_t>(codes.size()));
    int32_t next = 0;
    (*builder->tilePrefabs)[next++] = scene.Prefab(0x7FFF);
    for (int32_t code : codes)
        if (code != left)
            (*builder->tilePrefabs)[next++] = scene.Prefab(code);

    // The seed and the size are those of the learning pass, so Build draws the same maze. This
    // needs the maze to be drawn before anything else in Build takes from the random stream.
    GetGlobalRandom().Seed(5);
    builder->Build();
    Ref<MazeBuilder::TileList> tiles = builder->get_Tiles();
    int32_t expected = 0;
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t k = 0; k < 3; ++k)
        {
            const bool wanted = builder->ShapeAt(x, k) != left;
            expected += wanted ? 1 : 0;
            int found = 0;
            for (int32_t i = 0; i < tiles->get_Count(); ++i)
            {
                const PE::Vector3 at = tiles->get_Item(i)->get_Position();
                // Squares are 56 apart and a tile sits 27.5 into its square: cell (2, 1) is at x =
                // 2 * 56 + 27.5 = 139.5 and z = 83.5. Halves like these are exact in a float, so
                // == is enough.
                if (at.x == static_cast<float>(x) * 56 + 27.5f && at.z == static_cast<float>(k) * 56 + 27.5f)
                    ++found;
            }
            EXPECT_EQ(found, wanted ? 1 : 0) << "cell " << x << "," << k;
        }
    // Together with the count per cell, this rules out tiles at other positions.
    EXPECT_EQ(tiles->get_Count(), expected);
    for (int32_t i = 0; i < tiles->get_Count(); ++i)
    {
        // A placed tile reads 0 whatever code its prefab was matched by, so a cell's shape has to
        // come from ShapeAt.
        EXPECT_EQ(tiles->get_Item(i)->openings.bits, 0);
        EXPECT_EQ(tiles->get_Item(i)->get_Parent(), builder->get_transform());
    }

    builder->tilePrefabs = nullptr;
    EXPECT_EQ(RaisedName([&] { builder->Build(); }), "System.NullReferenceException");
}

// The run's layout in the save slot: the builder that keeps it stores the maze its new run drew, and the
// run in progress is built on that maze whatever the random stream draws; a stored layout that is damaged
// or no longer fits the tile set is drawn afresh and stored again.
TEST(MazeBuilder, ARunInProgressIsBuiltOnTheLayoutItsNewRunStored)
{
    MazeScene scene;
    // A layout left from before would let the HasKey check below pass without Build having stored
    // one.
    PE::PlayerPrefs::DeleteAll();
    auto makeBuilder = [&]
    {
        Ref<MazeBuilder> builder = scene.Add<MazeBuilder>("Builder");
        builder->grid = scene.Add<MazeGrid>("Grid");
        builder->columns = 3;
        builder->rows = 2;
        builder->keepsLayout = true;
        // Two prefabs of every code a 3 x 2 maze can have, so that the pick varies too.
        std::vector<Ref<MazeTile>> prefabs;
        // Codes run from 0 to 0x1FE in steps of 2, since the lowest bit is unused, and get two
        // prefabs each, 512 in total. The array index is therefore code + copy: code 6, copy 1 is
        // index 7. The damaged values below rely on this.
        for (int32_t code = 0; code < 0x200; code += 2)
            for (int copy = 0; copy < 2; ++copy)
            {
                prefabs.push_back(scene.Prefab(code));
                // Code and copy in the name let layoutOf tell apart the two prefabs of one code.
                prefabs.back()->get_gameObject()->set_name(brenic::Strings::FromUtf8(
                    ("Tile " + std::to_string(code) + " " + std::to_string(copy)).c_str()));
            }
        builder->tilePrefabs = brenic::NewArrayOf<Ref<MazeTile>>(static_cast<int32_t>(prefabs.size()));
        for (size_t i = 0; i < prefabs.size(); ++i)
            (*builder->tilePrefabs)[static_cast<int32_t>(i)] = prefabs[i];
        return builder;
    };
    // Each tile's place and prefab, and each cell's walls.
    auto layoutOf = [](Ref<MazeBuilder> builder)
    {
        std::string text;
        Ref<MazeBuilder::TileList> tiles = builder->get_Tiles();
        for (int32_t i = 0; i < tiles->get_Count(); ++i)
        {
            const PE::Vector3 at = tiles->get_Item(i)->get_Position();
            // Cutting positions to whole numbers loses no distinction: 27.5 and 83.5 become 27 and
            // 83.
            text += std::string(brenic::Strings::ToUtf8(tiles->get_Item(i)->get_name()).c_str()) + " at " +
                    std::to_string(int(at.x)) + "," + std::to_string(int(at.z)) + "; ";
        }
        for (int32_t i = 0; i < builder->grid->cells->GetLength(); ++i)
            text += std::to_string((*builder->grid->cells)[i]->walls) + " ";
        return text;
    };
    // In state 0 Build draws a layout and stores it; in state 1, set further down, it reads the
    // stored one.
    SaveData::set_State(0);
    GetGlobalRandom().Seed(11);
    Ref<MazeBuilder> first = makeBuilder();
    first->Build();
    ASSERT_TRUE(PE::PlayerPrefs::HasKey(MazeBuilder::get_LayoutKey()));
    const Ref<brenic::Array<int32_t>> stored = PrefsArrays::GetIntArray(MazeBuilder::get_LayoutKey());
    // Six wall values come first, one for each cell of the 3 x 2 maze, then six prefab indices.
    ASSERT_EQ(stored->GetLength(), 12);

    SaveData::set_State(1);
    for (uint32_t seed : {12u, 13u, 14u})
    {
        // The seeds differ from the 11 of the first build, so a layout taken from the random
        // stream would be expected to differ too.
        GetGlobalRandom().Seed(seed);
        Ref<MazeBuilder> again = makeBuilder();
        again->Build();
        EXPECT_EQ(layoutOf(again), layoutOf(first)) << seed;
        for (int32_t x = 0; x < 3; ++x)
            for (int32_t k = 0; k < 2; ++k)
                EXPECT_EQ(again->ShapeAt(x, k), first->ShapeAt(x, k));
    }

    struct Damage
    {
        const char* what;
        // Index of the value to replace; -1 replaces none and shortens the array instead.
        int32_t at;
        int32_t value;
    };
    // As an index is code + copy, flipping its 2 bit selects another code: index 30 (code 30)
    // becomes 28 (code 28). Index 999 is past the last prefab, 511. Value 0 holds the walls of
    // cell (0, 0), whose left wall is on the border.
    const Damage damages[] = {
        {"a prefab of another shape", 6, (*stored)[6] ^ 2}, {"a prefab outside the set", 7, 999},
        {"a border wall missing", 0, (*stored)[0] & ~MazeCell::kLeft}, {"a wall bit unknown", 1, (*stored)[1] | 1},
        {"a layout too short", -1, 0}};
    for (const Damage& damage : damages)
    {
        Ref<brenic::Array<int32_t>> damaged = brenic::NewArrayOf<int32_t>(damage.at < 0 ? 11 : 12);
        // No index equals -1, so the short layout is the first 11 values unchanged.
        for (int32_t i = 0; i < damaged->GetLength(); ++i)
            (*damaged)[i] = i == damage.at ? damage.value : (*stored)[i];
        PrefsArrays::SetIntArray(MazeBuilder::get_LayoutKey(), damaged);
        Ref<MazeBuilder> fresh = makeBuilder();
        fresh->Build();
        // The new maze is random here, so the checks ask for agreement and not for fixed numbers.
        // All six squares are filled because every code has a prefab.
        EXPECT_EQ(fresh->get_Tiles()->get_Count(), 6) << damage.what;
        const Ref<brenic::Array<int32_t>> restored = PrefsArrays::GetIntArray(MazeBuilder::get_LayoutKey());
        ASSERT_EQ(restored->GetLength(), 12) << damage.what;
        // Prefab indices are stored by x, then by y, with y counted from the opposite end to the
        // grid's rows. For x = 2, y = 1 the place is 6 + 2 * 2 + 1 = 11, and the cell is
        // ShapeAt(2, 0).
        for (int32_t x = 0; x < 3; ++x)
            for (int32_t y = 0; y < 2; ++y)
                EXPECT_EQ((*fresh->tilePrefabs)[(*restored)[6 + x * 2 + y]]->openings.bits, fresh->ShapeAt(x, 1 - y))
                    << damage.what;
    }
    // Preferences and save state outlive the scene, so they are reset for the cases that follow.
    PE::PlayerPrefs::DeleteAll();
    SaveData::set_State(0);
}

TEST(MazeBuilder, CenterTileAndWorldSizeFollowTheTilesAndTheSingleTileSwitch)
{
    MazeScene scene;
    Ref<MazeBuilder> builder = scene.Add<MazeBuilder>("Builder");
    builder->set_Tiles(brenic::New<MazeBuilder::TileList>());
    EXPECT_FALSE(builder->get_CenterTile());
    Ref<MazeTile> tiles[4] = {scene.Prefab(1), scene.Prefab(2), scene.Prefab(3), scene.Prefab(4)};
    builder->get_Tiles()->Add(tiles[0]);
    EXPECT_EQ(builder->get_CenterTile(), tiles[0]);
    for (int32_t i = 1; i < 4; ++i)
        builder->get_Tiles()->Add(tiles[i]);
    // The centre is the tile at count / 2, rounded down: index 0 of one tile, index 2 of four.
    EXPECT_EQ(builder->get_CenterTile(), tiles[2]);

    builder->columns = 4;
    builder->rows = 3;
    // Sizes are squares times 56: 4 * 56 = 224 and 3 * 56 = 168. With the single-tile switch both
    // shrink to one square, whatever the columns and rows.
    EXPECT_EQ(builder->get_WorldWidth(), 224);
    EXPECT_EQ(builder->get_WorldDepth(), 168);
    builder->useSingleTile = true;
    EXPECT_EQ(builder->get_WorldWidth(), 56);
    EXPECT_EQ(builder->get_WorldDepth(), 56);

    // The single tile stands for the maze: no grid is needed.
    builder->singleTile = tiles[3];
    builder->tilePrefabs = brenic::NewArrayOf<Ref<MazeTile>>(0);
    builder->Build();
    // Build replaces the four tiles added above, and the list then holds the single tile itself,
    // not a copy.
    ASSERT_EQ(builder->get_Tiles()->get_Count(), 1);
    EXPECT_EQ(builder->get_CenterTile(), tiles[3]);

    // The bit number wraps at 32, so 33 means bit 1, which is set in 2. Bit 31 reads as clear even
    // for -1, where masking it out leaves a negative number.
    EXPECT_TRUE(MazeBuilder::HasBit(2, 33));
    EXPECT_FALSE(MazeBuilder::HasBit(-1, 31));
}

TEST(TileCatalog, SortsKindsIntoThreeCategoriesAndLeavesUnknownKindsOut)
{
    MazeScene scene;
    Ref<TileCatalog> catalog = scene.Add<TileCatalog>("Catalog");
    catalog->source = scene.Add<TileCatalogSource>("Source");
    const int32_t kinds[] = {256, 16, 32, 512, 7, 128, 2048, 64, 1024, 0};
    catalog->source->entries = brenic::NewArrayOf<Ref<TileCatalogEntry>>(10);
    for (int32_t i = 0; i < 10; ++i)
    {
        (*catalog->source->entries)[i] = brenic::New<TileCatalogEntry>();
        (*catalog->source->entries)[i]->kind = kinds[i];
    }
    // Kind 256 passes both tests, yet the lists below hold it once, in category 1.
    EXPECT_TRUE(TileCatalog::IsNarrowKind(256));
    EXPECT_TRUE(TileCatalog::IsWideKind(256));
    catalog->Sort();

    // The lists keep the order of the source and are not sorted by number: 2048 comes before 1024,
    // as in kinds. Kinds 7 and 0 appear in none of them.
    const std::map<int32_t, std::vector<int32_t>> expected = {
        {0, {32, 128}}, {1, {256, 16, 64}}, {2, {512, 2048, 1024}}};
    EXPECT_EQ(catalog->byCategory->get_Count(), 3);
    for (const auto& [category, wanted] : expected)
    {
        Ref<TileCatalog::EntryList> list = catalog->byCategory->get_Item(category);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            got.push_back(list->get_Item(i)->kind);
        EXPECT_EQ(got, wanted) << "category " << category;
    }

    catalog->source = nullptr;
    EXPECT_EQ(RaisedName([&] { catalog->Sort(); }), "System.NullReferenceException");
}
} // namespace GameMazeTests
