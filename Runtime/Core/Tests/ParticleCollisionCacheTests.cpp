/*
 * Exercises a cache that looks up collision results by a key built from a position's grid cell and
 * the dominant axis of a direction, and then a vector normalisation that copes with extreme
 * magnitudes. Store and Find derive the key in the same way, so two nearby particles heading
 * roughly the same way share one entry. The key tests come first, and the store and find tests
 * rely on the cell and direction rules they fix.
 */
#include "Runtime/Core/Containers/ParticleCollisionCache.h"
#include "Runtime/Core/Hash/CityHash.h"
#include "Runtime/Core/Math/RobustNormalize.h"

#include <gtest/gtest.h>

namespace
{
// Two position and direction pairs under one cell size, with whether their keys must be equal;
// what labels a failure.
struct KeyCase
{
    const char* what;
    Vector3f p0, v0, p1, v1;
    float cellSize;
    bool sameKey;
};

uint64_t OriginHash()
{
    // Twelve zero bytes stand for three 32-bit cell coordinates of 0.
    const unsigned char zero[12] = {};
    return CityHash64(zero, sizeof(zero));
}
} // namespace

TEST(ParticleCollisionCache, KeysFollowCellsAndDominantDirections)
{
    // Cells are found by rounding down, so -0.1 and -0.9 share cell -1. Cells are four times as
    // tall in y: at size 1, 3.9 is still in cell 0. In the last row 0.7 / 0.5 = 1.4 gives cell 1
    // and 0.3 / 0.5 = 0.6 gives cell 0.
    const KeyCase cases[] = {
        {"same cell, same code", {0.2f, 0.3f, 0.4f}, {1, 0.5f, 0}, {0.9f, 3.0f, 0.1f}, {2, 0, 1}, 1.0f, true},
        {"+x against -x", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 1.0f, false},
        {"zero direction codes as -x", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 1.0f, true},
        {"x wins a tie with y", {0, 0, 0}, {1, 1, 0.5f}, {0, 0, 0}, {1, 0, 0}, 1.0f, true},
        {"y wins a tie with z", {0, 0, 0}, {0.5f, -1, 1}, {0, 0, 0}, {0, -1, 0}, 1.0f, true},
        {"x -0.1 is cell -1", {-0.1f, 0, 0}, {1, 0, 0}, {-0.9f, 0, 0}, {1, 0, 0}, 1.0f, true},
        {"x -0.1 is not cell 0", {-0.1f, 0, 0}, {1, 0, 0}, {0.1f, 0, 0}, {1, 0, 0}, 1.0f, false},
        {"y 3.9 is cell 0", {0, 3.9f, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1.0f, true},
        {"y 4.0 is cell 1", {0, 4.0f, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1.0f, false},
        {"cell size scales x", {0.7f, 0, 0}, {1, 0, 0}, {0.3f, 0, 0}, {1, 0, 0}, 0.5f, false},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(ParticleCollisionCache::KeyOf(c.p0, c.v0, c.cellSize) ==
                      ParticleCollisionCache::KeyOf(c.p1, c.v1, c.cellSize),
                  c.sameKey)
            << c.what;
    // Codes are mixed into the cell's hash, so the origin cell moving along +x is its bare hash.
    EXPECT_EQ(ParticleCollisionCache::KeyOf({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 1.0f), OriginHash());
    // Here +x has code 0 and leaves the hash as it is, while -z has code 5.
    EXPECT_EQ(ParticleCollisionCache::KeyOf({0.5f, 0.5f, 0.5f}, {0, 0, -1}, 1.0f), OriginHash() ^ 5u);
}

TEST(ParticleCollisionCache, StoreOverwritesAndFindCopiesOnlyHits)
{
    ParticleCollisionCache cache;
    // Recognisable starting values, so that a miss that writes to its outputs shows up.
    Vector3f a(9, 9, 9), b(8, 8, 8);
    int32_t i = 77, j = 78;
    EXPECT_FALSE(cache.Find({0.5f, 0.5f, 0.5f}, {1, 0, 0}, a, b, i, j, 1.0f));
    EXPECT_EQ(a, Vector3f(9, 9, 9));
    EXPECT_EQ(i, 77);

    // The origin cell moving along +x has the key a deleted marker would have taken.
    EXPECT_TRUE(cache.Store({0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, 4, 5, 1.0f));
    // Same cell as the store above, and (3, 1, 0) is also mainly +x, so this replaces that entry.
    EXPECT_TRUE(cache.Store({0.1f, 0.2f, 0.9f}, {3, 1, 0}, {0, 0, 1}, {6, 7, 8}, 9, 10, 1.0f));
    EXPECT_TRUE(cache.Store({0.5f, 0.5f, 0.5f}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 11, 12, 1.0f));
    // Three stores, but two distinct keys.
    EXPECT_EQ(cache.Size(), 2u);
    ASSERT_TRUE(cache.Find({0.9f, 0.9f, 0.9f}, {1, 0, 0}, a, b, i, j, 1.0f));
    EXPECT_EQ(a, Vector3f(0, 0, 1));
    EXPECT_EQ(b, Vector3f(6, 7, 8));
    EXPECT_EQ(i, 9);
    EXPECT_EQ(j, 10);
    ASSERT_TRUE(cache.Find({0.5f, 0.5f, 0.5f}, {-2, 1, 1}, a, b, i, j, 1.0f));
    EXPECT_EQ(i, 11);

    // Many entries force the table to grow; every one stays findable.
    for (int k = 0; k < 200; ++k)
        cache.Store({float(k), 0, 0}, {0, 1, 0}, {0, 0, 0}, {float(k), 0, 0}, k, -k, 1.0f);
    // k + 0.5 falls in the same cell as k, and (0, 2, 0) has the same dominant axis as (0, 1, 0),
    // so the lookup hits without equal inputs.
    for (int k = 0; k < 200; ++k)
    {
        ASSERT_TRUE(cache.Find({k + 0.5f, 0, 0}, {0, 2, 0}, a, b, i, j, 1.0f));
        EXPECT_EQ(i, k);
    }
}

TEST(ParticleCollisionCache, TheEmptyMarkerIsNoKeyOfTheOriginCell)
{
    for (uint64_t code = 0; code < 6; ++code)
        EXPECT_NE(OriginHash() ^ code, ParticleCollisionCache::EmptyKey());
}

TEST(RobustNormalize, TinyComponentsDropAndHugeOnesStayFinite)
{
    struct Case
    {
        Vector3f in, out;
        float inverseLength;
    };
    // In the third row the tiny parts become 0 and 1 / 5 = 0.2 remains. With nothing but tiny
    // parts the result is the up vector with inverse length 0. In the last row the length is 5e30,
    // whose square is beyond float range.
    const Case cases[] = {
        {{0, 2, 0}, {0, 1, 0}, 0.5f},
        {{3, 0, 4}, {0.6f, 0, 0.8f}, 0.2f},
        {{1e-6f, 5, -1e-6f}, {0, 1, 0}, 0.2f},
        {{1e-6f, -1e-6f, 0}, {0, 1, 0}, 0.0f},
        {{3e30f, 0, 4e30f}, {0.6f, 0, 0.8f}, 2e-31f},
    };
    for (const Case& c : cases)
    {
        float inverse = -1;
        const Vector3f n = RobustNormalize(c.in, inverse);
        EXPECT_NEAR(n.x, c.out.x, 1e-6f);
        EXPECT_NEAR(n.y, c.out.y, 1e-6f);
        EXPECT_NEAR(n.z, c.out.z, 1e-6f);
        // Compared relative to its size: an absolute tolerance of 1e-6 would accept 0 in place of
        // 2e-31.
        EXPECT_FLOAT_EQ(inverse, c.inverseLength);
    }
}
