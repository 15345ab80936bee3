/*
 * The tests follow a particle light from selection to culling. Emission sets a bit on chosen
 * particles, the next step builds one SharedLightData record per marked particle from a template
 * light, and a culling pass appends the visible records to a list and holds a reference to each.
 * Records are filled during the step, so the tests change positions, colours or the template first
 * and then call StepOnce. A record's reference count decides whether the module may reuse it in
 * the following step.
 */
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/Particles/Modules/LightsModule.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Marks a batch of n new particles after those already in the buffer; returns the marks as 0s and 1s.
std::string SelectBatch(LightsModule& lights, ParticleBuffer& b, size_t n, size_t budget)
{
    // The batch starts at the old particle count. The buffer must grow before the selection, which
    // works on the particles from this index up to the new end.
    const size_t first = b.GetParticleCount();
    EXPECT_TRUE(b.Reserve(first + n) && b.Resize(first + n));
    lights.SelectParticles(b, first, budget);
    std::string marks;
    for (size_t i = first; i < first + n; ++i)
        marks += b.lightBits.test(i) ? '1' : '0';
    return marks;
}
} // namespace

// Each particle adds the ratio to a carry, and the one that brings it to a whole is marked. Five
// particles at 0.5 give 01010 and leave 0.5 over, so the next batch opens with a mark. Ratios of
// 0.5 and 0.25 are exact in binary, so the sums reach 1 without rounding.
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
    // The budget counts particles, not marks: only the first two are considered, and the second
    // gets the mark. Unlimited, the batch would read 010101.
    EXPECT_EQ(SelectBatch(lights, b, 6, 2), "010000") << "past the budget no particle is marked";
    lights.ratio = 0.25f;
    lights.SeedRandom(5);
    // Four quarters make a whole, so the fourth and the eighth particle are marked.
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
    // A copy of the generator's state, taken so that the next draw on either side can be compared
    // after the selection.
    const XorShiftRandom before = lights.random;
    EXPECT_EQ(SelectBatch(lights, b, 4, 4), "0000");
    EXPECT_EQ(lights.random.Next(), XorShiftRandom(before).Next()) << "ratio 0 draws nothing";

    // A half ratio follows the generator's own draws.
    lights.SeedRandom(77);
    lights.ratio = 0.5f;
    // Repeats the selection rule: one draw per particle in index order, marked when the draw is at
    // most the ratio.
    XorShiftRandom mirror;
    mirror.Seed(77);
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += mirror.NextFloat01() <= 0.5f ? '1' : '0';
    EXPECT_EQ(SelectBatch(lights, b, 16, 0), expected);
    // The expected string must hold both marks, or a selection that ignores the draws could still
    // match it.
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
    // Switching the module off takes effect in the next step, which drops the light bits from the
    // buffer.
    s.Modules().lights.enabled = false;
    s.StepOnce(0.1f);
    EXPECT_FALSE(s.Buffer().HasLightBits());
}

namespace
{
// A system whose every new particle carries a copy of a template light on its own game object.
struct LitSystem : ModuleTestSystem
{
    // Builds the template light and points the module at it by instance ID. A ratio of 1 marks
    // each emitted particle, so active[i] belongs to particle i after a first step. Particle
    // colour and alpha are switched off, so colour and intensity come from the template until a
    // test turns them on.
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
    // This body runs before the base class is torn down, so the lamp goes first while the particle
    // system still exists; the module refers to it only by ID.
    ~LitSystem() { DestroyObjectImmediateChecked(lamp, true); }
    const ParticleLightRecords& Records() { return Modules().lights.GetRecords(); }
    GameObject* lamp;
};
} // namespace

TEST(LightsModule, EachMarkedParticleGetsAPlacedCopyOfTheTemplate)
{
    LitSystem s(kLightPoint);
    s.system->Emit(3);
    // The position is written after the emission and before the step, which is when the record is
    // placed.
    ModuleTestParticles::SetVector(s.Buffer().position, 1, Vector3f(1, 2, 3));
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 3u);
    const SharedLightData& light = *s.Records().active[1];
    EXPECT_VECTOR_NEAR(Vector3f(1, 2, 3), light.GetPosition(), 1e-5f);
    EXPECT_EQ(light.m_Color, ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(light.m_Type, kLightPoint);
    // Range: template 3 x the birth size 1 x k 1.
    EXPECT_FLOAT_EQ(light.m_Range, 3.0f * s.Buffer().birthSize.x[1]);
    // Copies of one template still carry instance IDs of their own, so they can be told apart.
    EXPECT_NE(light.m_InstanceID, s.Records().active[0]->m_InstanceID);
}

// A resting particle has no direction of travel to aim along. The lamp is not rotated, so copying
// its own forward would give +z; the expected +x is the fallback for zero velocity.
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
    // The tint halves red only: 255 becomes 128, while green keeps its 128 and blue its 0. The
    // template is pure red, so a green of 128/255 in the result shows that the particle colour
    // replaces the template's instead of multiplying it.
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
    // A transparent particle still gets a record, which is why two are active; only its intensity
    // drops to 0.
    EXPECT_EQ(s.Records().active[1]->m_Intensity, 0.0f) << "alpha 0 gives intensity 0";
}

// Records come back first in first out, never while a renderer holds them, and go with a new template.
TEST(LightsModule, RecordsAreReusedUnlessHeldAndEmptiedOnATemplateChange)
{
    LitSystem s(kLightPoint);
    s.system->Emit(2);
    s.StepOnce(0.01f);
    ASSERT_EQ(s.Records().active.size(), 2u);
    // Plain pointers that add no reference, so taking them does not stop the module from reusing
    // the records.
    SharedLightData* first = s.Records().active[0];
    SharedLightData* second = s.Records().active[1];
    s.StepOnce(0.01f);
    EXPECT_EQ(s.Records().active[0], first);
    EXPECT_EQ(s.Records().active[1], second);

    first->AddRef(); // as light culling holds a visible record
    s.StepOnce(0.01f);
    // The held record cannot be refilled, so particle 0 takes the second record and particle 1 a
    // new one: three active records for two particles.
    ASSERT_EQ(s.Records().active.size(), 3u);
    EXPECT_EQ(s.Records().active[0], first) << "the held record stays where it is";
    EXPECT_EQ(s.Records().active[1], second);
    EXPECT_NE(s.Records().active[2], first);
    first->Release();

    GameObject* other = NewGameObjectWithComponents("Other", "Transform", "Light", nullptr);
    // Records are copies of one template, so after a change the old ones must not be refilled; the
    // step builds two new ones and leaves none in the free list.
    s.Modules().lights.light.SetInstanceID(other->QueryComponent<Light>()->GetInstanceID());
    s.StepOnce(0.01f);
    EXPECT_EQ(s.Records().active.size(), 2u);
    EXPECT_EQ(s.Records().free.size(), 0u) << "the old template's records are gone";
    DestroyObjectImmediateChecked(other, true);
}

namespace
{
// Looking down +z from the origin (60 degrees, near 0.3, far 100), as a camera's light culling sees it.
struct LightsModuleCullingView
{
    // The camera sits at the origin without rotation, so the projection alone serves as the
    // view-projection matrix. The planes are taken from that same matrix, and the view parameters
    // are filled last because they are derived from the finished camera.
    LightsModuleCullingView()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        // A perspective matrix looks down -z; flipping z turns it towards +z, where the tests put
        // their visible particles.
        projection.Scale(Vector3f(1, 1, -1));
        camera.viewProjection[0] = camera.viewProjection[1] = projection;
        FrustumPlanesFromMatrix(projection, camera.planes);
        camera.planeCount = 6;
        FillLightCullingViewParams(camera, view);
    }
    // Appends to the list without clearing it, so a caller that reuses a list must empty it first.
    void Cull(CulledLightList& list) { InvokeExtraLightCallbacks(view, nullptr, list); }
    LightCullingCamera camera;
    LightCullingViewParams view;
};
} // namespace

// Particle 0 lies behind the camera and particle 1 is transparent: neither counts against maxLights; of
// the 30 visible records the first maxLights (all of them for 0) reach the pass of the template's type.
TEST(LightsModule, CullingTakesTheFirstVisibleRecordsOfTheTemplatesTypeUpToMaxLights)
{
    struct Case
    {
        int32_t type;
        int32_t maxLights;
        uint64_t expected;
    } const cases[] = {{kLightPoint, 20, 20}, {kLightPoint, 0, 30}, {kLightPoint, 40, 30}, {kLightSpot, 20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", maxLights " << c.maxLights);
        LitSystem s(c.type);
        s.Modules().lights.maxLights = c.maxLights;
        s.Modules().lights.alphaAffectsIntensity = true;
        s.system->Play(false);
        s.system->Emit(32);
        for (size_t i = 0; i < 32; ++i)
        {
            // Particle 0 goes 20 units behind the camera; the others sit at z = 10, well within
            // the near and far distances.
            ModuleTestParticles::SetVector(s.Buffer().position, i, Vector3f(0, 0, i == 0 ? -20.0f : 10.0f));
            s.Buffer().color[i] = ColorRGBA8(255, 255, 255, i == 1 ? 0 : 255);
        }
        s.StepOnce(0.01f);
        // Hidden and transparent particles have records too; they are left out by culling, not by
        // the step.
        ASSERT_EQ(s.Records().active.size(), 32u);
        const ParticleSystemRegistry& registry = *GetParticleSystemRegistry();
        // Cull is given only the view and the list, not the system, so the system has to be
        // present in the registry.
        ASSERT_NE(std::find(registry.systems.begin(), registry.systems.end(), s.system), registry.systems.end());

        LightsModuleCullingView culling;
        CulledLightList list;
        culling.Cull(list);
        const bool spot = c.type == kLightSpot;
        EXPECT_EQ(list.spotCount, spot ? c.expected : 0u) << "a pass of another type adds nothing";
        EXPECT_EQ(list.pointCount, spot ? 0u : c.expected);
        ASSERT_EQ(list.size(), c.expected);
        for (size_t k = 0; k < list.size(); ++k)
        {
            // The first two records are skipped and the order is kept, so entry k is record k + 2;
            // with a limit of 20 the list ends at record 21.
            EXPECT_EQ(list.entries[k].light, s.Records().active[k + 2]) << k;
            EXPECT_EQ(list.entries[k].type, c.type);
        }
        // One reference belongs to the module and one to the culled list; clearing the list gives
        // the second back, after which the record may be reused.
        EXPECT_EQ(s.Records().active[2]->GetRefCount(), 2) << "the pass holds what it took";
        list.Clear();
        EXPECT_EQ(s.Records().active[2]->GetRefCount(), 1);
    }
}

// No template, or one culling cannot use: nothing reaches the pass.
TEST(LightsModule, CullingAddsNothingWithoutAUsableTemplate)
{
    LitSystem s(kLightPoint);
    s.system->Play(false);
    s.system->Emit(2);
    for (size_t i = 0; i < 2; ++i)
        ModuleTestParticles::SetVector(s.Buffer().position, i, Vector3f(0, 0, 10));
    s.StepOnce(0.01f);
    LightsModuleCullingView culling;
    CulledLightList list;
    // A mask of 0 shares no layer with any light, so the records are rejected although they are in
    // view and lit.
    culling.view.cullingMask = 0;
    culling.Cull(list);
    EXPECT_EQ(list.size(), 0u) << "the template's culling mask shares no layer";
    // The full mask is restored so that the empty list below can only come from the missing
    // template.
    culling.view.cullingMask = ~0u;
    s.Modules().lights.light.SetInstanceID(0);
    // The step lets the module notice that its template is gone before culling runs again.
    s.StepOnce(0.01f);
    culling.Cull(list);
    EXPECT_EQ(list.size(), 0u);
}
