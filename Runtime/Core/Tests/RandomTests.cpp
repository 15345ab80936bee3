/*
 * Pins the random generator to exact numbers, then checks the float, integer and sphere helpers
 * built on it. The generator is a plain four-word state, so tests set it by hand to force extreme
 * outputs, or copy it to predict the next draw. Seeds are fixed, which makes the statistical
 * checks repeatable.
 */
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Random, SeedAndSequence)
{
    XorShiftRandom r;
    r.Seed(0);
    EXPECT_EQ(r.x, 0u);
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32: 0 gives 1, and 1
    // gives 1812433254.
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 1812433254u);
    EXPECT_EQ(r.w, 1900727103u);
    // With x = 0 this is w ^ (w >> 19) = 1900727103 ^ 3625.
    EXPECT_EQ(r.Next(), 1900725526u);
    EXPECT_EQ(r.Next(), 1900725046u);
    EXPECT_EQ(r.Next(), 559298752u);

    r.Seed(42);
    EXPECT_EQ(r.y, 3107752595u);
    EXPECT_EQ(r.z, 1225807616u);
    EXPECT_EQ(r.w, 4076950273u);
    EXPECT_EQ(r.Next(), 4076870683u);

    XorShiftRandom4 lanes;
    lanes.Seed(7);
    // The lane seeds are 367 apart, and each lane must match a single generator with that seed.
    const uint32_t seeds[4] = {7, 374, 741, 1108};
    XorShiftRandom single[4];
    for (int k = 0; k < 4; ++k)
    {
        single[k].Seed(seeds[k]);
        EXPECT_EQ(lanes.x[k], seeds[k]);
        EXPECT_EQ(lanes.w[k], single[k].w);
    }
    for (int step = 0; step < 5; ++step)
    {
        uint32_t out[4];
        lanes.Next(out);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out[k], single[k].Next());
    }
}

TEST(Random, FloatEndsAreReachable)
{
    // With x = y = z = 0 the step is w ^ (w >> 19).
    XorShiftRandom r = {0, 0, 0, 0x7FFFF0};
    EXPECT_EQ(r.NextFloat01(), 1.0f);
    r = {0, 0, 0, 0};
    EXPECT_EQ(r.NextFloat01(), 0.0f);
    // Bits above the low 23 have no influence on the float.
    EXPECT_EQ(XorShiftRandom::ToFloat01(0xFF800000u), 0.0f);
    EXPECT_EQ(XorShiftRandom::ToFloat01(0xFFFFFFFFu), 1.0f);

    r = {0, 0, 0, 0};
    // The blend runs backwards: a draw of 0 gives the maximum and a draw of 1 the minimum.
    EXPECT_EQ(RandomRangeFloat(r, 2.0f, 5.0f), 5.0f);
    r = {0, 0, 0, 0x7FFFF0};
    EXPECT_EQ(RandomRangeFloat(r, 2.0f, 5.0f), 2.0f);
}

TEST(Random, IntegerRanges)
{
    XorShiftRandom r;
    r.Seed(1234);
    // An empty range must return its bound without advancing the state.
    const XorShiftRandom before = r;
    EXPECT_EQ(RandomRangeInt(r, 5, 5), 5);
    EXPECT_EQ(r.w, before.w);
    EXPECT_EQ(r.x, before.x);

    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        const int up = RandomRangeInt(r, 0, 10);
        EXPECT_GE(up, 0);
        EXPECT_LT(up, 10);
        // The first bound is included and the second excluded in either direction, so this gives 1
        // to 10.
        const int down = RandomRangeInt(r, 10, 0);
        EXPECT_GT(down, 0);
        EXPECT_LE(down, 10);
        sawLow |= up == 0;
        sawHigh |= down == 10;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);

    // The widest range wraps in unsigned arithmetic, never overflowing a signed value.
    XorShiftRandom copy = r;
    const uint32_t next = copy.Next();
    EXPECT_EQ(RandomRangeInt(r, INT_MIN, INT_MAX), static_cast<int32_t>(0x80000000u + next % 0xFFFFFFFFu));
    copy = r;
    const uint32_t again = copy.Next();
    EXPECT_EQ(RandomRangeInt(r, INT_MAX, INT_MIN), static_cast<int32_t>(0x7FFFFFFFu - again % 0xFFFFFFFFu));
    for (int i = 0; i < 20; ++i)
    {
        const int negative = RandomRangeInt(r, -5, -3);
        EXPECT_TRUE(negative == -5 || negative == -4) << negative;
    }
}

TEST(Random, InsideUnitSphereStaysInTheBall)
{
    XorShiftRandom r;
    r.Seed(99);
    XorShiftRandom stepped = r;
    (void)RandomInsideUnitSphere(r);
    // One point uses exactly three draws; changing that would shift all later numbers of a seeded
    // sequence.
    for (int i = 0; i < 3; ++i)
        stepped.Next();
    EXPECT_EQ(r.w, stepped.w);

    float sumZ = 0.0f;
    for (int i = 0; i < 4000; ++i)
    {
        const Vector3f p = RandomInsideUnitSphere(r);
        EXPECT_LE(SqrMagnitude(p), 1.0f + 1e-6f);
        sumZ += p.z;
    }
    // A mean far from 0 would show points favouring one half of the ball.
    EXPECT_NEAR(sumZ / 4000.0f, 0.0f, 0.05f);

    XorShiftRandom& global = GetGlobalRandom();
    EXPECT_EQ(&global, &GetGlobalRandom());
    const float v = RandomRangeFloat(-1.0f, 1.0f);
    EXPECT_GE(v, -1.0f);
    EXPECT_LE(v, 1.0f);
}
