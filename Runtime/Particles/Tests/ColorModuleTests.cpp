/*
 * Checks how the colour and colour-by-speed modules tint particles. The bulk cases fill a small
 * buffer through TintCase, run TintParticleColors over it and compare the output array with
 * colours given as numbers or computed with the shared random, lerp and gradient helpers, while
 * ApplyOne covers the path for a single particle. The particle's own colour is read from the
 * buffer and the tinted result goes to a separate array. Many expected bytes are exact, so a
 * change of rounding, of the random salt or of the baked gradient tables shows up here.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A two-key gradient from `from` at 0 to `to` at 1 (opaque), blended or held.
void SetTwoKeys(Gradient& g, ColorRGBA from, ColorRGBA to, bool fixed = false, float firstTime = 0.0f)
{
    // With fixed set, a key's colour holds up to its own time, so firstTime is where the switch
    // happens: red at 0.5 and blue at 1 give red at 0.25 and blue at 0.75.
    const Gradient::ColorKey keys[2] = {{from, firstTime}, {to, 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetColorKeys(keys, 2);
    g.SetAlphaKeys(alphas, 2);
    g.m_Mode = fixed ? 1 : 0;
}

// count particles of colour c at the given age percent; the tinted array as the colour pass fills it.
struct TintCase : ModuleTestParticles
{
    TintCase(size_t n, ColorRGBA8 c, float agePercent) : ModuleTestParticles(n, agePercent)
    {
        for (size_t i = 0; i < n; ++i)
            buffer.color[i] = c;
        // The size is rounded up to whole groups of four, 5 particles giving 8 entries, so a pass
        // that writes four colours at a time has room for its last group.
        colors.resize_initialized((n + 3) & ~size_t(3), ColorRGBA8(0, 0, 0, 0));
    }
    void Run(const ParticleSystemModules& modules) { TintParticleColors(modules, buffer, colors.data()); }
    dynamic_array<ColorRGBA8> colors{kMemTempAlloc};
};

// The age follows from the two lifetimes: start 2 with remaining 1 is halfway, and start 2 with
// remaining 0 is the end. The colour comes in by value, is changed in place by the module and is
// returned.
ColorRGBA8 ApplyOne(const ColorModule& module, ColorRGBA8 c, float start, float remaining)
{
    ParticleRecord p{};
    p.startLifetime = start;
    p.remainingLifetime = remaining;
    p.particleSeed = 7;
    module.ApplyToParticle(p, c);
    return c;
}
} // namespace

TEST(ColorModule, TheBulkTintRoundsToNearestAndTheSingleParticleFormRoundsDown)
{
    struct Case
    {
        const char* name;
        uint8_t c, g, bulk, single;
    };
    // Only the last row tells the two roundings apart: 1 * 128 / 255 is about 0.502, which the
    // bulk form takes up to 1 and the single form down to 0.
    const Case cases[] = {
        {"white leaves the colour", 200, 255, 200, 200},
        {"black gives 0", 200, 0, 0, 0},
        {"255 by 128", 255, 128, 128, 128},
        {"1 by 128", 1, 128, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemModules modules;
        modules.color.enabled = true;
        modules.color.gradient.SetMode(kMinMaxGradientColor);
        const float g = c.g / 255.0f;
        modules.color.gradient.maxColor = ColorRGBA(g, g, g, 1.0f);
        // Five particles make one full group of four and one left over, so both the group and the
        // remainder are checked.
        TintCase p(5, ColorRGBA8(c.c, c.c, c.c, 255), 50.0f);
        p.Run(modules);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(p.colors[i].r, c.bulk) << i;
            EXPECT_EQ(p.colors[i].a, 255) << i;
        }
        EXPECT_EQ(ApplyOne(modules.color, ColorRGBA8(c.c, c.c, c.c, 255), 2, 1).g, c.single);
    }
}

TEST(ColorModule, BakedGradientsAreSampledBlendedOrHeld)
{
    const ColorRGBA black(0, 0, 0, 1), white(1, 1, 1, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case
    {
        const char* name;
        ColorRGBA from, to;
        bool fixed;
        float firstTime, agePercent;
        ColorRGBA8 expected;
    };
    // The particles are white, so the result is the gradient sample itself. Halfway from black to
    // white is 127.5, and the baked path is expected to drop the fraction rather than round up to
    // 128.
    const Case cases[] = {
        {"black to white at 0.5 gives 127", black, white, false, 0, 50, {127, 127, 127, 255}},
        {"at the end the last key", black, white, false, 0, 100, {255, 255, 255, 255}},
        {"a held gradient before its second key", red, blue, true, 0.5f, 25, {255, 0, 0, 255}},
        {"a held gradient after it", red, blue, true, 0.5f, 75, {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemModules modules;
        modules.color.enabled = true;
        SetTwoKeys(modules.color.gradient.GetMaxGradient(), c.from, c.to, c.fixed, c.firstTime);
        TintCase p(6, ColorRGBA8(255, 255, 255, 255), c.agePercent);
        p.Run(modules);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(p.colors[i], c.expected) << i;
    }
}

// Two gradients blend the min and max samples by each particle's own unit number, whatever their kinds.
TEST(ColorModule, TwoGradientsBlendByEachParticlesUnitNumber)
{
    // The four combinations of held and blended gradients must agree, because the kind of one
    // gradient must not change how the other is sampled or how the two are mixed.
    for (bool minFixed : {false, true})
        for (bool maxFixed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << minFixed << maxFixed);
            ParticleSystemModules modules;
            modules.color.enabled = true;
            modules.color.gradient.SetMode(kMinMaxGradientTwoGradients);
            // Flat gradients: held or blended they give the same colour at any time.
            SetTwoKeys(modules.color.gradient.GetMinGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1), minFixed);
            SetTwoKeys(modules.color.gradient.GetMaxGradient(), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), maxFixed);
            TintCase p(7, ColorRGBA8(255, 255, 255, 255), 40.0f);
            p.Run(modules);
            for (size_t i = 0; i < 7; ++i)
            {
                // The same seed and salt as the module uses reproduce the particle's number, so
                // the expected blend can be computed outside the module.
                const float r = ModuleRandom01(p.buffer.particleSeed[i], kColorModuleSalt);
                const ColorRGBA8 expected =
                    LerpColorRGBA8(ColorRGBA8(0, 0, 0, 255), ColorRGBA8(255, 255, 255, 255), r);
                EXPECT_EQ(p.colors[i].r, expected.r) << i;
            }
        }
}

TEST(ColorBySpeedModule, TheSpeedMapsThroughTheRangeAndBothModulesMultiply)
{
    struct Case
    {
        const char* name;
        Vector2f range;
        float speed;
        uint8_t expected;
    };
    // The time is (speed - start) / (end - start), clamped to 0..1: speed 3 in (2, 4) gives 0.5
    // and so about 127. For equal speeds the start counts as 0.001 lower, so 1.9995 in (1.999, 2)
    // is again halfway and nothing is divided by zero.
    const Case cases[] = {
        {"below the range, time 0", {2, 4}, 1, 0},
        {"above the range, time 1", {2, 4}, 9, 255},
        {"at rest with (0, 1), time 0", {0, 1}, 0, 0},
        {"halfway", {2, 4}, 3, 127},
        {"equal speeds map as validation would lower the start", {2, 2}, 1.9995f, 127},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemModules modules;
        modules.colorBySpeed.enabled = true;
        modules.colorBySpeed.range = c.range;
        SetTwoKeys(modules.colorBySpeed.gradient.GetMaxGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(1, 1, 1, 1));
        TintCase p(2, ColorRGBA8(255, 255, 255, 255), 50.0f);
        // Particle 0 moves by its own velocity and particle 1 by the velocity the modules add, and
        // both must count as the same speed.
        p.buffer.velocity.x[0] = p.buffer.moduleVelocity.x[1] = c.speed;
        p.Run(modules);
        EXPECT_NEAR(p.colors[0].g, c.expected, 1);
        EXPECT_NEAR(p.colors[1].g, c.expected, 1);
        // On top of the colour module's half grey.
        modules.color.enabled = true;
        modules.color.gradient.SetMode(kMinMaxGradientColor);
        modules.color.gradient.maxColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1);
        // The second run must start from the buffer's white again and not from the first run's
        // output: 127 then becomes about 64, where tinting the earlier output once more would give
        // about 32.
        p.Run(modules);
        EXPECT_NEAR(p.colors[0].g, c.expected / 2.0f, 1.5f);
    }
}

// The end of the range is kept and the start moved to 0.001 below it, also when the two are
// reversed: (2, 1) becomes (0.999, 1). A range that is already wide enough stays as it is.
TEST(ColorBySpeedModule, ValidationLowersTheStartOfANarrowRange)
{
    const struct
    {
        Vector2f in, out;
    } cases[] = {{{5, 5}, {4.999f, 5}}, {{2, 1}, {0.999f, 1}}, {{0, 1}, {0, 1}}};
    for (const auto& c : cases)
    {
        ColorBySpeedModule m;
        m.range = c.in;
        m.Validate();
        EXPECT_FLOAT_EQ(m.range.x, c.out.x);
        EXPECT_EQ(m.range.y, c.out.y);
    }
}

TEST(ColorModule, AParticleOfStartLifetimeZeroTakesTheColourAtTimeZero)
{
    ColorModule module;
    SetTwoKeys(module.gradient.GetMaxGradient(), ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 0, 1, 1));
    // Both lifetimes are 0, so the age would be 0 / 0. The expected red shows that such a particle
    // counts as new, although it has no time remaining; the second call, with 2 and 0, is a true
    // end of life and gives blue.
    const ColorRGBA8 c = ApplyOne(module, ColorRGBA8(255, 255, 255, 255), 0, 0);
    EXPECT_EQ(c, ColorRGBA8(255, 0, 0, 255));
    const ColorRGBA8 end = ApplyOne(module, ColorRGBA8(255, 255, 255, 255), 2, 0);
    EXPECT_EQ(end, ColorRGBA8(0, 0, 255, 255));
}

// Without a particle the colour array is left as it was.
TEST(ColorModule, AnEmptyBufferLeavesTheArray)
{
    ColorModule module;
    ParticleBuffer empty;
    ColorRGBA8 colors[4] = {};
    module.Update(empty, colors);
    EXPECT_EQ(colors[0], ColorRGBA8(0, 0, 0, 0));
}

// The modes without baked gradients evaluate per group with each particle's age and unit number.
TEST(ColorModule, TwoColoursAndRandomColourUseEachParticlesUnitNumber)
{
    for (int mode : {kMinMaxGradientTwoColors, kMinMaxGradientRandomColor})
    {
        SCOPED_TRACE(mode);
        ParticleSystemModules modules;
        modules.color.enabled = true;
        MinMaxGradient& g = modules.color.gradient;
        // The mode is set before the gradient is filled. Both modes get the same colours and keys,
        // so one setup serves the two passes of the loop.
        g.SetMode(mode);
        g.minColor = ColorRGBA(0, 0, 0, 1);
        g.maxColor = ColorRGBA(1, 0.5f, 0, 1);
        SetTwoKeys(g.GetMaxGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 1, 1, 1));
        TintCase p(7, ColorRGBA8(255, 255, 255, 255), 30.0f);
        p.Run(modules);
        int distinct = 0;
        for (size_t i = 0; i < 7; ++i)
        {
            const float r = ModuleRandom01(p.buffer.particleSeed[i], kColorModuleSalt);
            // All four lanes carry the same particle's age (30 percent) and number, so lane 0
            // alone is the reference for that particle.
            const float t[4] = {0.3f, 0.3f, 0.3f, 0.3f}, rs[4] = {r, r, r, r};
            ColorRGBA8 expected[4];
            EvaluateMinMaxGradient4<false, false>(g, t, rs, expected);
            EXPECT_EQ(p.colors[i], expected[0]) << i;
            // Counts the particles that differ from particle 0. Without this the comparison above
            // would also pass if they all drew the same number.
            distinct += p.colors[i] != p.colors[0] ? 1 : 0;
        }
        EXPECT_GT(distinct, 0) << "the particles' unit numbers differ";
    }
}

// The bulk tint's baked tables at their edges: a unit number of exactly 1, the held keys' earlier switch
// and a gradient with sixteen distinct key times, whose last one gives way to the closing 1.0.
TEST(ColorModule, BakedTablesAtTheirEdges)
{
    {
        SCOPED_TRACE("two gradients at r = 1 stop one short of the max colour");
        constexpr uint32_t kSeedDrawingOne = 5545515u;
        // The rest of the block needs a seed that draws exactly 1. If the random function or the
        // salt changes, the test ends here, and another such seed has to be found.
        ASSERT_EQ(ModuleRandom01(kSeedDrawingOne, kColorModuleSalt), 1.0f);
        ParticleSystemModules modules;
        modules.color.enabled = true;
        modules.color.gradient.SetMode(kMinMaxGradientTwoGradients);
        SetTwoKeys(modules.color.gradient.GetMinGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1));
        SetTwoKeys(modules.color.gradient.GetMaxGradient(), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1));
        TintCase p(4, ColorRGBA8(255, 255, 255, 255), 50.0f);
        p.buffer.particleSeed[1] = kSeedDrawingOne;
        p.Run(modules);
        EXPECT_EQ(p.colors[1], ColorRGBA8(254, 254, 254, 255));
    }
    {
        SCOPED_TRACE("held keys switch 1/65535 before their time");
        // Red held up to its key at 0.5 (stored as 32768 / 65535), blue after.
        struct Case
        {
            float agePercent;
            ColorRGBA8 expected;
        };
        // As fractions the moved key is 0.4999924 and the key itself 0.5000076. The ages 0.499985,
        // 0.4999962 and 0.50002 fall before, between and after them, so only the middle row
        // depends on the earlier switch.
        const Case cases[] = {
            {49.9985f, {255, 0, 0, 255}},  // before the moved key 32767 / 65535
            {49.99962f, {0, 0, 255, 255}}, // between the moved key and the key itself
            {50.002f, {0, 0, 255, 255}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.agePercent);
            ParticleSystemModules modules;
            modules.color.enabled = true;
            SetTwoKeys(modules.color.gradient.GetMaxGradient(), ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 0, 1, 1), true,
                       0.5f);
            TintCase p(4, ColorRGBA8(255, 255, 255, 255), c.agePercent);
            p.Run(modules);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(p.colors[i], c.expected) << i;
        }
    }
    {
        SCOPED_TRACE("sixteen merged times: 1.0 replaces the last");
        // Black colour keys at 0, 0.1 .. 0.7; opaque alpha keys at 0.05 .. 0.65 and a clear one at 0.75.
        // The table keeps 0.7 (alpha 0.5) and ends at 1.0 with the clear alpha, so at 0.85 the alpha is
        // halfway down that widened segment, where the gradient itself is already clear.
        Gradient::ColorKey colors[8];
        Gradient::AlphaKey alphas[8];
        for (int i = 0; i < 8; ++i)
        {
            colors[i] = {ColorRGBA(0, 0, 0, 1), 0.1f * float(i)};
            // Colour and alpha times interleave without a match, so 8 + 8 keys merge into 16
            // distinct times, ending with 0.7 and 0.75.
            alphas[i] = {i == 7 ? 0.0f : 1.0f, 0.05f + 0.1f * float(i)};
        }
        ParticleSystemModules modules;
        modules.color.enabled = true;
        Gradient& g = modules.color.gradient.GetMaxGradient();
        g.SetColorKeys(colors, 8);
        g.SetAlphaKeys(alphas, 8);
        g.m_Mode = 0;
        TintCase p(4, ColorRGBA8(255, 255, 255, 255), 85.0f);
        p.Run(modules);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(p.colors[i].r, 0) << i;
            // The alpha at 0.7 is 0.5, halfway between the keys at 0.65 and 0.75. At (0.85 - 0.7)
            // / 0.3 = 0.5 of the widened segment it has fallen to 0.25, which is 63.75 of 255.
            EXPECT_NEAR(p.colors[i].a, 64, 1) << i;
        }
    }
}
