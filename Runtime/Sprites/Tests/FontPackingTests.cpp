#include "Runtime/Sprites/Text/FontPacking.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TextRendering;

// Cells fill a region without overlapping, then the next region; a full texture takes no more.
TEST(FontPacking, CellsFillOneRegionAfterAnother)
{
    FontPacking packing;
    packing.SetTextureSize(32, 32);
    packing.SetRegionSize(16);
    packing.Reset();
    std::vector<FontPacking::Cell> cells;
    int32_t x = 0, y = 0;
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE(packing.Place(3, 5, x, y)) << i;
        cells.push_back(FontPacking::Cell{x, y, 3, 5});
    }
    for (size_t a = 0; a < cells.size(); ++a)
    {
        EXPECT_GE(cells[a].x, 0);
        EXPECT_LE(cells[a].x + 3, 16) << a;
        EXPECT_LE(cells[a].y + 5, 16) << a;
        for (size_t b = 0; b < a; ++b)
            EXPECT_FALSE(cells[a].x < cells[b].x + 3 && cells[b].x < cells[a].x + 3 &&
                         cells[a].y < cells[b].y + 5 && cells[b].y < cells[a].y + 5)
                << a << " overlaps " << b;
    }
    EXPECT_EQ(0u, packing.GetRegionIndex());

    // Whole regions, numbered row by row across the texture; the fifth has no room.
    packing.Reset();
    const int32_t expected[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    for (const auto& position : expected)
    {
        ASSERT_TRUE(packing.Place(16, 16, x, y));
        EXPECT_EQ(position[0], x);
        EXPECT_EQ(position[1], y);
    }
    EXPECT_FALSE(packing.Place(16, 16, x, y));
    EXPECT_FALSE(packing.Place(17, 1, x, y)) << "a cell larger than a region never fits";
}

// Anchors are tried by x + y, from the one after the last used; touching cells do not overlap.
TEST(FontPacking, AnchorsAreTriedInOrderAndTouchingIsFree)
{
    FontPacking packing;
    packing.SetRegionSize(16);
    packing.Reset();
    int32_t x = 0, y = 0;
    const int32_t expected[3][2] = {{0, 0}, {4, 0}, {0, 8}};
    const int32_t heights[3] = {8, 2, 2};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(packing.Place(4, heights[i], x, y));
        EXPECT_EQ(expected[i][0], x) << i;
        EXPECT_EQ(expected[i][1], y) << i;
    }
    EXPECT_TRUE(packing.RectIsFree(8, 0, 8, 8));
    EXPECT_FALSE(packing.RectIsFree(7, 0, 4, 4));
    EXPECT_FALSE(packing.RectIsFree(-1, 0, 1, 1));
    EXPECT_FALSE(packing.RectIsFree(3, 7, 2, 2));
    EXPECT_FALSE(packing.RectIsFree(12, 0, 5, 1)) << "past the region";
}

// Growth doubles the shorter side and widens regions for the glyph size; growing to an area stops once
// a side is past the limit, where a 32-bit area would have wrapped to 0 and never ended.
TEST(FontPacking, GrowthAndItsLimit)
{
    FontPacking packing;
    packing.Grow(0);
    EXPECT_EQ(256u, packing.GetTextureWidth());
    EXPECT_EQ(512u, packing.GetTextureHeight());
    EXPECT_EQ(1u, packing.GetRegionSize());
    packing.Grow(10);
    EXPECT_EQ(512u, packing.GetTextureWidth());
    EXPECT_EQ(64u, packing.GetRegionSize());

    FontPacking bounded;
    bounded.GrowToArea(uint64_t(1) << 40, 40, 4096);
    EXPECT_EQ(4096u, bounded.GetTextureWidth());
    EXPECT_EQ(8192u, bounded.GetTextureHeight());
    FontPacking enough;
    enough.GrowToArea(300 * 300, 0, 4096);
    EXPECT_EQ(256u, enough.GetTextureWidth());
    EXPECT_EQ(512u, enough.GetTextureHeight());
}
