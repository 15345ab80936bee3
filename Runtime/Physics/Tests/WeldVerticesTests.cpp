/*
 * Checks WeldVertices, which merges equal positions in place, rewrites the index list and fills a
 * table from old to new vertex numbers. Its result tells whether anything merged. The tests cover
 * ordinary duplicates, input without duplicates, and the float cases where equality is unusual:
 * NaN and signed zero.
 */
#include "Runtime/Physics/MeshCollision/WeldVertices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Copies the values into an array that WeldVertices can shrink.
dynamic_array<Vector3f> Positions(std::initializer_list<Vector3f> values)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    for (const Vector3f& value : values)
        positions.push_back(value);
    return positions;
}
} // namespace

TEST(WeldVerticesTest, EqualPositionsMergeIntoTheFirstAndIndicesFollow)
{
    dynamic_array<Vector3f> positions = Positions(
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)});
    dynamic_array<uint16_t> indices({0, 1, 2, 2, 3, 4}, kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[2].y, 1.0f);
    // Indexed by old vertex. The kept vertices close up in their first order, so old 3 moves to
    // slot 2 after old 2 merged into 0, and old 4 follows old 1.
    const uint16_t expectedRemap[] = {0, 1, 0, 2, 1};
    // Each old index is looked up in the table: 0, 1, 2, 2, 3, 4 becomes 0, 1, 0, 0, 2, 1.
    const uint16_t expectedIndices[] = {0, 1, 0, 0, 2, 1};
    ASSERT_EQ(remap.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(remap[i], expectedRemap[i]);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expectedIndices[i]);
}

TEST(WeldVerticesTest, DistinctPositionsChangeNothingAndGiveTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never equals itself: two NaN vertices stay two.
    dynamic_array<Vector3f> positions =
        Positions({Vector3f(nan, 0, 0), Vector3f(nan, 0, 0), Vector3f(2, 3, 4)});
    dynamic_array<uint16_t> indices({2, 1, 0}, kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    // False means that positions and indices are untouched; the table is still filled, with each
    // vertex mapped to itself.
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_EQ(indices[0], 2);
    for (uint16_t i = 0; i < 3; ++i)
        EXPECT_EQ(remap[i], i);

    dynamic_array<Vector3f> none(kMemTempAlloc);
    dynamic_array<uint16_t> noIndices(kMemTempAlloc);
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
    // The table still held three entries from the call above, so empty input has to clear it.
    EXPECT_TRUE(remap.empty());
}

TEST(WeldVerticesTest, SignedZerosMergeBecauseTheHashDropsTheSignBit)
{
    // A sign bit adds 0x80000000 times an odd factor, which the cleared top bit removes: -0 and +0
    // land in one bucket and compare equal.
    dynamic_array<Vector3f> positions =
        Positions({Vector3f(0, 0, 0), Vector3f(-0.0f, 0, -0.0f), Vector3f(5, 5, 5), Vector3f(0, -0.0f, 0)});
    dynamic_array<uint16_t> indices({3, 2, 1}, kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertices(positions, indices, remap));
    // Vertices 1 and 3 merge into 0, and (5, 5, 5) moves up to slot 1, so the indices 3, 2, 1
    // become 0, 1, 0.
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    EXPECT_EQ(indices[2], 0);
}
