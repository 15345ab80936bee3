/*
 * Checks what the custom data module writes into the two four-float slots of a particle buffer,
 * first by calling Update directly and last through a whole system step. The expected numbers are
 * rebuilt from the inputs the module reads: the particle's age, its seed and the slot's own curves
 * or gradient. For the direct calls the fixture makes both slots' arrays by hand, while the system
 * case leaves that to the system itself.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/CustomDataModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Particles at spread ages with both custom slots present and zero, as new particles have them.
struct CustomDataParticles : ModuleTestParticles
{
    explicit CustomDataParticles(size_t n) : ModuleTestParticles(n)
    {
        // Slot indexes these arrays without asking whether they exist, so both must be made before
        // a test updates or reads them.
        for (int s = 0; s < 2; ++s)
            EXPECT_TRUE(buffer.SetHasCustomData(s, true));
        // Ages are percentages: particle 5 stands at 45 and particle 9 at 81. More than twelve
        // particles would pass 100.
        for (size_t i = 0; i < n; ++i)
            buffer.agePercent[i] = float(i) * 9.0f;
    }
    Vector4f Slot(int s, size_t i) const
    {
        const ParticleCustomDataArrays& d = buffer.customData[s];
        return Vector4f(d.x[i], d.y[i], d.z[i], d.w[i]);
    }
};

void SetCustomDataRamp(Gradient& g, ColorRGBA from, ColorRGBA to)
{
    const Gradient::ColorKey keys[2] = {{from, 0.0f}, {to, 1.0f}};
    // Alpha has keys of its own, so each end's alpha is handed over a second time to make it ramp
    // along with the colour.
    const Gradient::AlphaKey alphas[2] = {{from.a, 0.0f}, {to.a, 1.0f}};
    g.SetColorKeys(keys, 2);
    g.SetAlphaKeys(alphas, 2);
}
} // namespace

TEST(CustomDataModule, VectorSlotsWriteTheirComponentsFromEachParticlesAgeAndSeed)
{
    CustomDataModule m;
    for (int s = 0; s < 2; ++s)
    {
        m.mode[s] = 1;
        // Component 2 is given a 9 below but lies past this count, so a 9 in z would mean the
        // count was ignored.
        m.vectorComponentCount[s] = 2;
        m.vector[s][0].Init(kMinMaxCurveTwoConstants, 3.0f);
        m.vector[s][0].SetMinScalar(1.0f);
        m.vector[s][1].Init(kMinMaxCurveConstant, -4.0f);
        m.vector[s][2].Init(kMinMaxCurveConstant, 9.0f);
    }
    CustomDataParticles p(7);
    m.Update(p.buffer, 0, 7);
    int differing = 0;
    for (size_t i = 0; i < 7; ++i)
    {
        const Vector4f v = p.Slot(0, i);
        // Repeats slot 0's draw from the seed. A draw of 0.25 would give 1 + 2 x 0.25 = 1.5,
        // between the constants 1 and 3.
        const float r = ModuleRandom01(p.buffer.particleSeed[i], 0x73A7F7BBu);
        EXPECT_FLOAT_EQ(v.x, 1.0f + 2.0f * r) << i;
        EXPECT_EQ(v.y, -4.0f) << i;
        EXPECT_EQ(v.z, 0.0f) << "past the count: left at 0";
        EXPECT_EQ(v.w, 0.0f);
        differing += p.Slot(1, i).x != v.x ? 1 : 0;
    }
    EXPECT_EQ(differing, 7) << "slot 1 draws with its own offset";
    const Vector4f first = p.Slot(0, 3);
    // Neither ages nor seeds have changed, so a generator that advanced with every call would show
    // up here.
    m.Update(p.buffer, 0, 7);
    EXPECT_EQ(p.Slot(0, 3), first) << "the seed fixes the value for the particle's life";

    // Both ends of the range 1 to 4 are overshot, one slot each.
    m.vectorComponentCount[0] = 7;
    m.vectorComponentCount[1] = -1;
    m.Validate();
    EXPECT_EQ(m.vectorComponentCount[0], 4);
    EXPECT_EQ(m.vectorComponentCount[1], 1);
}

TEST(CustomDataModule, ColourSlotsWriteUnclampedFloatsForEveryParticle)
{
    {
        SCOPED_TRACE("a constant colour above 1");
        CustomDataModule m;
        m.mode[0] = 2;
        m.color[0].SetMode(kMinMaxGradientColor);
        m.color[0].maxColor = ColorRGBA(2.0f, 0.5f, 0.0f, 1.0f);
        CustomDataParticles p(5);
        m.Update(p.buffer, 0, 5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(p.Slot(0, i), Vector4f(2.0f, 0.5f, 0.0f, 1.0f)) << i;
        EXPECT_EQ(p.Slot(1, 0), Vector4f(0, 0, 0, 0)) << "slot 1 is off";
    }
    // A step over a sub-range still writes every colour, the same as a full-range step.
    for (int mode : {kMinMaxGradientGradient, kMinMaxGradientTwoColors, kMinMaxGradientTwoGradients,
                     kMinMaxGradientRandomColor})
        for (bool fixed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (fixed ? " held" : " blended"));
            CustomDataModule m;
            m.mode[1] = 2;
            MinMaxGradient& g = m.color[1];
            g.SetMode(uint16_t(mode));
            g.minColor = ColorRGBA(0, 0, 0, 1);
            g.maxColor = ColorRGBA(1, 0.5f, 0.25f, 1);
            SetCustomDataRamp(g.GetMaxGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(1, 1, 1, 0));
            SetCustomDataRamp(g.GetMinGradient(), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 1, 0, 1));
            g.GetMaxGradient().m_Mode = fixed ? 1 : 0;
            CustomDataParticles sub(10), full(10);
            // Asks for particles 8 and 9 only. The comparison below covers all ten, so a write
            // limited to the range would leave zeros behind and fail.
            m.Update(sub.buffer, 8, 10);
            m.Update(full.buffer, 0, 10);
            bool varies = false;
            for (size_t i = 0; i < 10; ++i)
            {
                EXPECT_EQ(sub.Slot(1, i), full.Slot(1, i)) << i;
                // In the held gradient mode only particle 0, at age 0, takes the first key, and
                // that is enough to differ.
                varies = varies || full.Slot(1, i) != full.Slot(1, 0);
            }
            // A held two-key ramp gives its last key for every unit number above 0.
            if (!(mode == kMinMaxGradientRandomColor && fixed))
                EXPECT_TRUE(varies) << "ages or seeds give different colours";
        }
}

// Checked against the gradient itself: a blended ramp at age 45% is 0.45 of the way.
TEST(CustomDataModule, AGradientSlotFollowsTheGradientOverTheParticlesAge)
{
    CustomDataModule m;
    m.mode[0] = 2;
    m.color[0].SetMode(kMinMaxGradientGradient);
    SetCustomDataRamp(m.color[0].GetMaxGradient(), ColorRGBA(0, 0, 0, 1), ColorRGBA(2, 1, 0, 1));
    CustomDataParticles p(6);
    m.Update(p.buffer, 0, 6);
    // Particle 5 is at 45%, so red is 2 x 0.45 = 0.9. Both alpha keys are 1, which allows the
    // exact comparison.
    const Vector4f v = p.Slot(0, 5);
    EXPECT_NEAR(v.x, 0.9f, 1e-4f);
    EXPECT_NEAR(v.y, 0.45f, 1e-4f);
    EXPECT_EQ(v.w, 1.0f);
}

// Through the system: the slot's arrays appear with the module and every step fills them.
TEST(CustomDataModule, AnEnabledSlotIsMadeAndFilledByTheStep)
{
    ModuleTestSystem s;
    CustomDataModule& m = s.Modules().customData;
    m.enabled = true;
    m.mode[0] = 1;
    m.vectorComponentCount[0] = 1;
    m.vector[0][0].Init(kMinMaxCurveConstant, 6.5f);
    s.system->Emit(3);
    s.StepOnce(0.02f);
    // Stops the test before the loop below would index arrays that were not made.
    ASSERT_TRUE(s.Buffer().HasCustomData(0));
    EXPECT_FALSE(s.Buffer().HasCustomData(1)) << "slot 1 is off";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(s.Buffer().customData[0].x[i], 6.5f) << i;
}
