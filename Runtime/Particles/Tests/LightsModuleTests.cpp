#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Modules/LightsModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Marks a batch of n new particles after those already in the buffer; returns the marks as 0s and 1s.
std::string SelectBatch(LightsModule& lights, ParticleBuffer& b, size_t n, size_t budget)
{
    const size_t first = b.GetParticleCount();
    EXPECT_TRUE(b.Reserve(first + n) && b.Resize(first + n));
    lights.SelectParticles(b, first, budget);
    std::string marks;
    for (size_t i = first; i < first + n; ++i)
        marks += b.lightBits.test(i) ? '1' : '0';
    return marks;
}
} // namespace

TEST(LightsModule, TheEvenPatternMarksEveryNthParticleAcrossBatchesWithinTheBudget)
{
    ParticleBuffer b;
    ASSERT_TRUE(b.SetHasLightBits(true));
    LightsModule lights;
    lights.SeedRandom(5);
    lights.randomDistribution = false;
    lights.ratio = 0.5f;
    EXPECT_EQ(SelectBatch(lights, b, 5, 5), "01010");
    EXPECT_EQ(SelectBatch(lights, b, 3, 3), "101") << "the carry continues the pattern";
    EXPECT_EQ(SelectBatch(lights, b, 6, 2), "010000") << "past the budget no particle is marked";
    lights.ratio = 0.25f;
    lights.SeedRandom(5);
    EXPECT_EQ(SelectBatch(lights, b, 8, 8), "00010001");
}

TEST(LightsModule, RandomSelectionMarksByTheRatioAndRatioZeroLeavesTheGenerator)
{
    ParticleBuffer b;
    ASSERT_TRUE(b.SetHasLightBits(true));
    LightsModule lights;
    lights.SeedRandom(77);
    lights.ratio = 1.0f;
    EXPECT_EQ(SelectBatch(lights, b, 9, 0), "111111111") << "the budget does not limit random selection";
    lights.ratio = 0.0f;
    const XorShiftRandom before = lights.random;
    EXPECT_EQ(SelectBatch(lights, b, 4, 4), "0000");
    EXPECT_EQ(lights.random.Next(), XorShiftRandom(before).Next()) << "ratio 0 draws nothing";

    // A half ratio follows the generator's own draws.
    lights.SeedRandom(77);
    lights.ratio = 0.5f;
    XorShiftRandom mirror;
    mirror.Seed(77);
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += mirror.NextFloat01() <= 0.5f ? '1' : '0';
    EXPECT_EQ(SelectBatch(lights, b, 16, 0), expected);
    EXPECT_NE(expected.find('1'), std::string::npos);
    EXPECT_NE(expected.find('0'), std::string::npos);
}

// The emitter marks its new particles through the module; the marks follow particles as dead ones go.
TEST(LightsModule, EmittedParticlesAreMarkedWhileTheModuleIsOn)
{
    ModuleTestSystem s;
    s.Modules().lights.enabled = true;
    s.Modules().lights.randomDistribution = false;
    s.Modules().lights.ratio = 0.5f;
    s.system->Play(false);
    s.system->Emit(6);
    ASSERT_TRUE(s.Buffer().HasLightBits());
    std::string marks;
    for (size_t i = 0; i < s.Buffer().GetParticleCount(); ++i)
        marks += s.Buffer().lightBits.test(i) ? '1' : '0';
    EXPECT_EQ(marks, "010101");
    s.Modules().lights.enabled = false;
    s.StepOnce(0.1f);
    EXPECT_FALSE(s.Buffer().HasLightBits());
}
