#include "Runtime/Core/Math/Random.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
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

namespace
{
// A system whose every new particle carries a copy of a template light on its own game object.
struct LitSystem : ModuleTestSystem
{
    explicit LitSystem(int32_t type, ColorRGBA colour = ColorRGBA(1, 0, 0, 1))
    {
        lamp = NewGameObjectWithComponents("Lamp", "Transform", "Light", nullptr);
        Light& light = *lamp->QueryComponent<Light>();
        light.GetWritableLightData().m_Type = type;
        light.SetColor(colour);
        light.SetRange(3.0f);
        LightsModule& lights = Modules().lights;
        lights.enabled = true;
        lights.ratio = 1.0f;
        lights.useParticleColor = false;
        lights.alphaAffectsIntensity = false;
        lights.light.SetInstanceID(light.GetInstanceID());
    }
    ~LitSystem() { DestroyObjectImmediateChecked(lamp, true); }
    const ParticleLightRecords& Records() { return Modules().lights.GetRecords(); }
    GameObject* lamp;
};
} // namespace

TEST(LightsModule, EachMarkedParticleGetsAPlacedCopyOfTheTemplate)
{
    LitSystem s(kLightPoint);
    s.system->Emit(3);
    ModuleTestParticles::SetVector(s.Buffer().position, 1, Vector3f(1, 2, 3));
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 3u);
    const SharedLightData& light = *s.Records().active[1];
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), light.GetPosition(), 1e-5f);
    EXPECT_EQ(light.m_Color, ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(light.m_Type, kLightPoint);
    // Range: template 3 x the birth size 1 x k 1.
    EXPECT_FLOAT_EQ(light.m_Range, 3.0f * s.Buffer().birthSize.x[1]);
    EXPECT_NE(light.m_InstanceID, s.Records().active[0]->m_InstanceID);
}

TEST(LightsModule, ASpotOnAParticleAtRestLooksAlongX)
{
    LitSystem s(kLightSpot);
    s.system->Emit(1);
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), s.Records().active[0]->GetForward(), 1e-5f);
}

// (255, 128, 0) tinted by a constant (128, 255, 255) in the single-particle rounding: (128, 128, 0).
TEST(LightsModule, TheParticleColourTintedByTheColourModulesBecomesTheLightColour)
{
    LitSystem s(kLightPoint);
    s.Modules().lights.useParticleColor = true;
    s.Modules().lights.alphaAffectsIntensity = true;
    s.Modules().color.enabled = true;
    s.Modules().color.gradient.SetMode(kMinMaxGradientColor);
    s.Modules().color.gradient.maxColor = ColorRGBA(128 / 255.0f, 1, 1, 1);
    s.system->Emit(2);
    s.Buffer().color[0] = ColorRGBA8(255, 128, 0, 255);
    s.Buffer().color[1] = ColorRGBA8(255, 255, 255, 0);
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 2u);
    const SharedLightData& light = *s.Records().active[0];
    EXPECT_FLOAT_EQ(light.m_Color.r, 128 / 255.0f);
    EXPECT_FLOAT_EQ(light.m_Color.g, 128 / 255.0f);
    EXPECT_EQ(light.m_Color.b, 0.0f);
    EXPECT_EQ(light.m_Color.a, 1.0f);
    EXPECT_EQ(s.Records().active[1]->m_Intensity, 0.0f) << "alpha 0 gives intensity 0";
}

// Records come back first in first out, never while a renderer holds them, and go with a new template.
TEST(LightsModule, RecordsAreReusedUnlessHeldAndEmptiedOnATemplateChange)
{
    LitSystem s(kLightPoint);
    s.system->Emit(2);
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 2u);
    SharedLightData* first = s.Records().active[0];
    SharedLightData* second = s.Records().active[1];
    s.StepOnce(0.01f);
    EXPECT_EQ(s.Records().active[0], first);
    EXPECT_EQ(s.Records().active[1], second);

    first->AddRef(); // as light culling holds a visible record
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 3u);
    EXPECT_EQ(s.Records().active[0], first) << "the held record stays where it is";
    EXPECT_EQ(s.Records().active[1], second);
    EXPECT_NE(s.Records().active[2], first);
    first->Release();

    GameObject* other = NewGameObjectWithComponents("Other", "Transform", "Light", nullptr);
    s.Modules().lights.light.SetInstanceID(other->QueryComponent<Light>()->GetInstanceID());
    s.StepOnce(0.01f);
    EXPECT_EQ(s.Records().active.size(), 2u);
    EXPECT_EQ(s.Records().free.size(), 0u) << "the old template's records are gone";
    DestroyObjectImmediateChecked(other, true);
}
