/*
 * Checks the per-particle random numbers, which are worked out from a seed plus a module's salt
 * without storing a generator. The short form is compared with a fully seeded XorShiftRandom, and
 * the four-lane versions with four separate single ones.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"

#include <gtest/gtest.h>

TEST(ModuleRandomTests, FirstDrawOfEverySaltEqualsTheGenerator)
{
    const uint32_t salts[] = {kSizeModuleSalt,          kSizeBySpeedModuleSalt,     kVelocityModuleSalt,
                              kUVModuleStartFrameSalt,  kUVModuleFrameOverTimeSalt, kUVModuleRandomRowSalt,
                              kTrailModuleLifetimeSalt, kTrailModuleRatioSalt};
    // The sum of seed and salt is unsigned and may wrap past 32 bits, which the largest seed
    // brings about for any salt above 0.
    const uint32_t seeds[] = {0u, 1u, 367u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x9E3779B9u};
    for (uint32_t salt : salts)
        for (uint32_t seed : seeds)
        {
            XorShiftRandom generator;
            generator.Seed(seed + salt);
            const uint32_t first = generator.Next();
            EXPECT_EQ(first, ModuleRandomFirstDraw(seed + salt)) << std::hex << salt << " " << seed;
            EXPECT_EQ(XorShiftRandom::ToFloat01(first), ModuleRandom01(seed, salt));
            const float v = ModuleRandom01(seed, salt);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    // The closed form's w word is the fourth seeded word.
    XorShiftRandom generator;
    generator.Seed(12345u);
    EXPECT_EQ(generator.w, 12345u * 1790253981u + 1900727103u);
}

TEST(ModuleRandomTests, SaltsAreAPlainAddition)
{
    // Seeds that differ by the salts' difference pick the same place for both settings.
    const uint32_t seed = 0xCAFEF00Du;
    // The salt cancels out: other + kTrailModuleRatioSalt equals seed + kSizeModuleSalt. Unsigned
    // wrapping keeps this true even if the difference is negative.
    const uint32_t other = seed + (kSizeModuleSalt - kTrailModuleRatioSalt);
    EXPECT_EQ(ModuleRandom01(seed, kSizeModuleSalt), ModuleRandom01(other, kTrailModuleRatioSalt));
    EXPECT_NE(ModuleRandom01(seed, kSizeModuleSalt), ModuleRandom01(seed, kTrailModuleRatioSalt));

    uint32_t seeds[4] = {seed, other, 3u, 4u};
    float four[4];
    ModuleRandom01x4(seeds, kVelocityModuleSalt, four);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ModuleRandom01(seeds[k], kVelocityModuleSalt), four[k]);
}

TEST(ModuleRandomTests, UnitNumbersReachBothEnds)
{
    // Both inputs have their top bits set, so the results follow the low 23 bits: all ones gives
    // 1, all zeros gives 0.
    EXPECT_EQ(1.0f, XorShiftRandom::ToFloat01(0xFF7FFFFFu));
    EXPECT_EQ(0.0f, XorShiftRandom::ToFloat01(0xFF800000u));
}

TEST(ModuleRandomTests, FourWayLanesAreSeparateGeneratorsThreeHundredSixtySevenApart)
{
    FourWayRandom four;
    SeedFourWayRandom(four, 1000u);
    XorShiftRandom lanes[4];
    // Lane seeds are 1000, 1367, 1734 and 2101.
    for (uint32_t k = 0; k < 4; ++k)
        lanes[k].Seed(1000u + 367u * k);
    // Five steps go beyond the four seeded words of state, so the last draw also depends on how
    // earlier results are fed back.
    for (int step = 0; step < 5; ++step)
    {
        uint32_t draws[4];
        four.Next(draws);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lanes[k].Next(), draws[k]) << "step " << step << " lane " << k;
    }
}
