#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/Hex/HexGrid.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The hexagon board: neighbours by row parity and at the borders, reads outside the grid, the blocked
// target's retargeting and the cheapest path on a hand-made cost map.

using brenic::Ref;
using Marrowtide::HexCoord;
using Marrowtide::HexGrid;
namespace PE = PlimoEngine;

namespace GameHexGridTests
{
std::vector<std::string> Coords(Ref<HexGrid::CoordList> list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        texts.push_back(brenic::Strings::ToUtf8(list->get_Item(i).ToString()).c_str());
    return texts;
}

HexCoord At(int32_t x, int32_t y)
{
    return HexCoord::New(x, y);
}

TEST(HexGrid, NeighboursFollowTheRowParityTableAndSkipOutsideBlockedAndUnflaggedCells)
{
    struct Case
    {
        HexCoord cell;
        std::vector<std::string> expected;
    };
    Ref<HexGrid> grid = HexGrid::Create(3, 4, 1, 1);
    for (const Case& c : {
             Case{At(0, 0), {"(0, 1)", "(1, 0)", "(1, 1)"}},
             Case{At(0, 1), {"(0, 2)", "(1, 1)", "(0, 0)"}},
             Case{At(1, 1), {"(0, 1)", "(1, 2)", "(2, 1)", "(1, 0)", "(0, 0)", "(0, 2)"}},
             Case{At(1, 2), {"(0, 2)", "(1, 3)", "(2, 2)", "(1, 1)", "(2, 3)", "(2, 1)"}},
             Case{At(2, 3), {"(1, 3)", "(2, 2)", "(1, 2)"}},
             Case{At(3, 0), {}},
             Case{At(-1, 2), {}},
         })
        EXPECT_EQ(Coords(grid->NeighbourCoords(c.cell, 1)), c.expected) << c.cell.x << "," << c.cell.y;

    // A blocked cell and one without the mask's flag drop out; the nodes come in the same order.
    grid->SetCost(At(1, 0), -1);
    grid->ClearFlag(At(1, 2), 0);
    grid->SetFlag(At(1, 2), 3);
    EXPECT_EQ(Coords(grid->NeighbourCoords(At(1, 1), 1)),
              (std::vector<std::string>{"(0, 1)", "(2, 1)", "(0, 0)", "(0, 2)"}));
    EXPECT_EQ(Coords(grid->NeighbourCoords(At(1, 1), 8)), (std::vector<std::string>{"(1, 2)"}));
    Ref<HexGrid::NodeList> nodes = grid->NeighbourNodes(At(1, 1), 1);
    ASSERT_EQ(nodes->get_Count(), 4);
    EXPECT_EQ(nodes->get_Item(1), grid->NodeAt(At(2, 1)));
    EXPECT_EQ(nodes->get_Item(1)->coord.x, 2);
}

TEST(HexGrid, OutsideTheGridReadsEveryFlagAndNoCostWhileTheUncheckedReadsRaise)
{
    Ref<HexGrid> grid = HexGrid::Create(2, 2, 5, 1.5f);
    for (HexCoord outside : {At(-1, 0), At(2, 0), At(0, 2), At(0, -1)})
    {
        EXPECT_EQ(grid->GetFlags(outside), 2147483647);
        EXPECT_EQ(grid->GetCost(outside), 0.0f);
        grid->SetCost(outside, 7);
        grid->SetFlag(outside, 4);
        grid->ClearFlag(outside, 0);
    }
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(grid->GetFlags(At(i % 2, i / 2)), 5) << "writes outside touched no cell";
        EXPECT_EQ(grid->GetCost(At(i % 2, i / 2)), 1.5f);
    }
    EXPECT_EQ(RaisedName([&] { grid->CostAt(At(0, 2)); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { grid->FlagsAt(At(-1, 0)); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { grid->NodeAt(At(0, -1)); }), "System.IndexOutOfRangeException");
    EXPECT_FALSE(grid->FindPath(At(0, 0), At(2, 0), 1));
    EXPECT_FALSE(grid->FindPath(At(-1, 0), At(1, 1), 1));
}

TEST(HexGrid, PathsToItselfAndToABlockedTargetAndWithoutAWay)
{
    Ref<HexGrid> grid = HexGrid::Create(4, 4, 1, 1);
    EXPECT_EQ(Coords(grid->FindPath(At(2, 1), At(2, 1), 1)), (std::vector<std::string>{"(2, 1)"}));

    // Next to from: the path stops where it starts.
    grid->SetCost(At(1, 1), -1);
    EXPECT_EQ(Coords(grid->FindPath(At(2, 1), At(1, 1), 1)), (std::vector<std::string>{"(2, 1)"}));
    // Further off: the first of the cheapest open neighbours of the target becomes the target.
    EXPECT_EQ(Coords(grid->FindPath(At(3, 3), At(1, 1), 1)),
              (std::vector<std::string>{"(1, 2)", "(2, 2)", "(3, 3)"}));

    // Every neighbour of the target blocked: no candidate at all.
    for (HexCoord c : {At(0, 1), At(1, 2), At(2, 1), At(1, 0), At(0, 0), At(0, 2)})
        grid->SetCost(c, -1);
    Ref<HexGrid::CoordList> none = grid->FindPath(At(3, 3), At(1, 1), 1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->get_Count(), 0);
    // An open target behind the ring, or cells that share no flag with the mask, cannot be reached.
    grid->SetCost(At(1, 1), 1);
    EXPECT_FALSE(grid->FindPath(At(3, 3), At(1, 1), 1));
    EXPECT_TRUE(std::isinf(grid->PathCost(At(3, 3), At(1, 1))));
    EXPECT_FALSE(grid->FindPath(At(3, 3), At(3, 2), 2));
}

TEST(HexGrid, ASearchOfSeveralStepsListsTheCheapestWayTargetFirst)
{
    // Rows top to bottom; the straight way through the middle row is dear, the top row dearer than the
    // way round below.
    const float costs[4][5] = {{2, 2, 2, 2, 2}, {1, 9, 9, 9, 1}, {1, 1, 1, 9, 1}, {1, 9, 9, 1, 1}};
    Ref<HexGrid> grid = HexGrid::Create(5, 4, 1, 1);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            grid->SetCost(At(x, y), costs[y][x]);
    EXPECT_EQ(Coords(grid->FindPath(At(0, 3), At(4, 1), 1)),
              (std::vector<std::string>{"(4, 1)", "(4, 2)", "(4, 3)", "(3, 3)", "(2, 2)", "(1, 2)", "(0, 2)",
                                        "(0, 3)"}));
    // Every cell's cost on the way, the start's included.
    EXPECT_EQ(grid->PathCost(At(0, 3), At(4, 1)), 8.0f);
    // A second search over the same nodes finds the same way.
    EXPECT_EQ(grid->FindPath(At(0, 3), At(4, 1), 1)->get_Count(), 8);
}

TEST(HexGrid, MoveCostLeansOnTheBias)
{
    Ref<HexGrid> grid = HexGrid::Create(3, 3, 1, 2);
    EXPECT_EQ(grid->MoveCost(At(0, 0), At(1, 0), PE::Vector2::New(1, 0), 0.5f), 3.0f);
    EXPECT_EQ(grid->MoveCost(At(1, 0), At(0, 0), PE::Vector2::New(1, 0), 0.5f), 1.0f);
    EXPECT_EQ(grid->MoveCost(At(0, 0), At(0, 2), PE::Vector2::New(0, 1), 1), 6.0f) << "d is not normalised";
}
} // namespace GameHexGridTests
