/*
 * Two table-driven tests and one stateful test pin down how module settings turn into buffer
 * storage. In the first table a small function edits default settings, ConfigureParticleBuffer
 * applies them to a new buffer, and the optional arrays found there are compared as text with the
 * expected ones. The stateful test calls ConfigureParticleBuffer four times on one buffer, so that
 * it can see which arrays go, which stay and which values survive. The last table feeds edited
 * modules to EstimateParticleCapacity and compares the number returned.
 */
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleBufferRequirements.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The optional arrays a buffer holds, in one value to compare.
struct BufferFlags
{
    // Everything defaults to false, so a case names just the arrays it expects, and an empty brace
    // means none. The designated initializers in the cases must follow this declaration order.
    bool rotationAxis = false, angularVelocity = false, scaledSize = false, rotation3D = false,
         size3D = false, inheritedVelocity = false, noiseSum = false, noiseImpulse = false, lightBits = false,
         trailHistory = false, customData0 = false, customData1 = false;

    // The values are matched to the members by position, not by name. A new flag has to go into
    // the same place here and in the declaration, or two flags swap without a compile error.
    static BufferFlags Of(const ParticleBuffer& b)
    {
        return {b.HasRotationAxis(), b.HasAngularVelocity(),   b.HasScaledSize(),  b.Has3DRotation(),
                b.Has3DSize(),       b.HasInheritedVelocity(), b.HasNoiseSum(),    b.HasNoiseImpulse(),
                b.HasLightBits(),    b.HasTrailHistory(),      b.HasCustomData(0), b.HasCustomData(1)};
    }
    // Builds the names of the set flags with a space between them, so a mismatch prints as words,
    // such as "scaledSize noiseImpulse" against "scaledSize", rather than as raw bytes.
    std::string Describe() const
    {
        std::string s;
        const std::pair<bool, const char*> all[] = {{rotationAxis, "rotationAxis"},
                                                    {angularVelocity, "angularVelocity"},
                                                    {scaledSize, "scaledSize"},
                                                    {rotation3D, "rotation3D"},
                                                    {size3D, "size3D"},
                                                    {inheritedVelocity, "inheritedVelocity"},
                                                    {noiseSum, "noiseSum"},
                                                    {noiseImpulse, "noiseImpulse"},
                                                    {lightBits, "lightBits"},
                                                    {trailHistory, "trailHistory"},
                                                    {customData0, "customData0"},
                                                    {customData1, "customData1"}};
        for (const auto& [on, name] : all)
            if (on)
                s += std::string(s.empty() ? "" : " ") + name;
        return s.empty() ? "none" : s;
    }
};

// The three inputs of ConfigureParticleBuffer, held together so that one function can edit
// whichever of them a case needs. Default construction is the baseline that asks for no optional
// array.
struct Arrangement
{
    ParticleSystemModules modules;
    ParticleRendererNeeds renderer;
    ParticleRuntimeState state;
};

// Needed for modules whose default curve is a constant, such as inheritVelocity. The size module
// already starts with curves, so its cases go the other way and set constants.
void Curve(MinMaxCurve& curve)
{
    curve.Init(kMinMaxCurveCurve, 1.0f);
}
} // namespace

// Each rule on a fresh buffer of default modules (the shape and emission modules on, which ask nothing).
TEST(ParticleBufferRequirements, EachRuleSwitchesOnWhatItNames)
{
    const struct
    {
        // The leading number groups the cases by rule; the text is printed when the case fails.
        const char* rule;
        // A plain function pointer suffices because the lambdas capture nothing.
        void (*arrange)(Arrangement&);
        BufferFlags expected;
    } cases[] = {
        {"defaults", [](Arrangement&) {}, {}},
        {"1 mesh renderer", [](Arrangement& s) { s.renderer.meshes = true; }, {.rotationAxis = true}},
        {"2 initial 3D rotation",
         [](Arrangement& s) { s.modules.initial.rotation3D = true; },
         {.rotation3D = true}},
        {"2 initial 3D size", [](Arrangement& s) { s.modules.initial.size3D = true; }, {.size3D = true}},
        {"3 shape aligned to direction",
         [](Arrangement& s) { s.modules.shape.alignToDirection = true; },
         {.rotation3D = true}},
        {"3 alignment of a disabled shape",
         [](Arrangement& s)
         {
             // The shape module is on by default, so the case has to switch it off itself; the
             // alignment flag then counts for nothing.
             s.modules.shape.alignToDirection = true;
             s.modules.shape.enabled = false;
         },
         {}},
        {"4 rotation", [](Arrangement& s) { s.modules.rotation.enabled = true; }, {.angularVelocity = true}},
        {"4 rotation by speed, separate axes",
         [](Arrangement& s)
         {
             // The rotation module stays off here, which shows that rotationBySpeed asks for both
             // arrays on its own.
             s.modules.rotationBySpeed.enabled = true;
             s.modules.rotationBySpeed.separateAxes = true;
         },
         {.angularVelocity = true, .rotation3D = true}},
        {"4 separate axes of a disabled rotation",
         [](Arrangement& s) { s.modules.rotation.separateAxes = true; },
         {}},
        {"5 size over a curve", [](Arrangement& s) { s.modules.size.enabled = true; }, {.scaledSize = true}},
        {"5 constant size",
         [](Arrangement& s)
         {
             // A constant replaces the default curve. A constant factor of 2 needs no per-particle
             // scaled size, although the module is enabled.
             s.modules.size.enabled = true;
             s.modules.size.curve.Init(kMinMaxCurveConstant, 2.0f);
         },
         {}},
        {"5 separate axes, only z a curve",
         [](Arrangement& s)
         {
             // With x and y made constant, z is the one axis left as a curve. It still counts,
             // because separateAxes brings the other two axes into the decision.
             s.modules.size.enabled = true;
             s.modules.size.separateAxes = true;
             s.modules.size.curve.Init(kMinMaxCurveConstant, 2.0f);
             s.modules.size.y.Init(kMinMaxCurveConstant, 2.0f);
         },
         {.scaledSize = true, .size3D = true}},
        {"5 a y curve without 3D sizes",
         [](Arrangement& s)
         {
             // y and z are still curves, but with neither separateAxes nor the initial 3D size set
             // they are ignored, and the constant x decides.
             s.modules.size.enabled = true;
             s.modules.size.curve.Init(kMinMaxCurveConstant, 2.0f);
         },
         {}},
        {"5 a y curve with the initial module's 3D size",
         [](Arrangement& s)
         {
             // The initial module's 3D size makes the y curve count even though sizeBySpeed has no
             // separate axes itself. The x and z curves are constant, so y alone causes
             // scaledSize, while size3D already follows from rule 2.
             s.modules.initial.size3D = true;
             s.modules.sizeBySpeed.enabled = true;
             s.modules.sizeBySpeed.curve.Init(kMinMaxCurveConstant, 2.0f);
             s.modules.sizeBySpeed.z.Init(kMinMaxCurveConstant, 2.0f);
         },
         {.scaledSize = true, .size3D = true}},
        {"6 inherit velocity along a curve",
         [](Arrangement& s)
         {
             // Both the enabled module and a curve are needed; the next case leaves the default
             // constant in place and gets no array.
             s.modules.inheritVelocity.enabled = true;
             Curve(s.modules.inheritVelocity.m_Curve);
         },
         {.inheritedVelocity = true}},
        {"6 inherit a constant velocity",
         [](Arrangement& s) { s.modules.inheritVelocity.enabled = true; },
         {}},
        {"6 inherit the current velocity",
         [](Arrangement& s)
         {
             s.modules.inheritVelocity.enabled = true;
             // Same curve as two cases above, so the mode is the sole difference and is what
             // removes the need for the array.
             s.modules.inheritVelocity.m_Mode = 1;
             Curve(s.modules.inheritVelocity.m_Curve);
         },
         {}},
        {"7 noise without streams", [](Arrangement& s) { s.modules.noise.enabled = true; }, {}},
        {"7 noise streams read",
         [](Arrangement& s)
         {
             // The cases around this one leave out either the renderer's request or the noise
             // module and expect nothing, so a stream takes both.
             s.modules.noise.enabled = true;
             s.renderer.noiseSums = s.renderer.noiseImpulses = true;
         },
         {.noiseSum = true, .noiseImpulse = true}},
        {"7 noise streams without noise",
         [](Arrangement& s) { s.renderer.noiseSums = s.renderer.noiseImpulses = true; },
         {}},
        {"7 noise sizing",
         [](Arrangement& s)
         {
             // No renderer asks for a stream here. The size amount of 0.5 alone requires the
             // impulse as well as a scaled size to write to.
             s.modules.noise.enabled = true;
             s.modules.noise.sizeAmount.Init(kMinMaxCurveConstant, 0.5f);
         },
         {.scaledSize = true, .noiseImpulse = true}},
        {"7 noise shrinking by a negative amount",
         [](Arrangement& s)
         {
             // An amount of -0.5 is treated like no sizing at all, so neither the impulse nor the
             // scaled size is made.
             s.modules.noise.enabled = true;
             s.modules.noise.sizeAmount.Init(kMinMaxCurveConstant, -0.5f);
         },
         {}},
        {"8 trails", [](Arrangement& s) { s.modules.trail.enabled = true; }, {.trailHistory = true}},
        {"9 lights", [](Arrangement& s) { s.modules.lights.enabled = true; }, {.lightBits = true}},
        {"9 custom data in stream 1",
         [](Arrangement& s)
         {
             // Stream 0 keeps its default mode, so enabling the module does not bring in both
             // streams; each depends on its own mode.
             s.modules.customData.enabled = true;
             s.modules.customData.mode[1] = 2;
         },
         {.customData1 = true}},
        {"9 custom data of a disabled module", [](Arrangement& s) { s.modules.customData.mode[0] = 1; }, {}},
        {"10 kept 3D layouts",
         [](Arrangement& s) { s.state.keep3DRotation = s.state.keep3DSize = true; },
         {.rotation3D = true, .size3D = true}},
    };
    for (const auto& c : cases)
    {
        // Settings and buffer are rebuilt for each case. Some arrays stay once made, so a shared
        // buffer would carry flags from one case into the next.
        Arrangement s;
        c.arrange(s);
        ParticleBuffer buffer;
        ConfigureParticleBuffer(s.modules, s.renderer, s.state, buffer);
        EXPECT_EQ(BufferFlags::Of(buffer).Describe(), c.expected.Describe()) << c.rule;
    }
}

// Rules only add: what the last update needed is dropped only where a rule says so.
TEST(ParticleBufferRequirements, LayoutsAndTrailsGoWhenNothingAsksAndTheRestStays)
{
    Arrangement s;
    ParticleBuffer b;
    // The particles must exist before the layouts are switched on, since the test is about the
    // values that switching on gives them.
    ASSERT_TRUE(b.Resize(2));
    for (size_t i = 0; i < 2; ++i)
    {
        b.rotation.z[i] = 0.5f + float(i);
        b.birthSize.x[i] = 2.0f + float(i);
    }
    // Separate axes ask for 3D rotation on top of the angular velocity; the size line below does
    // the same for 3D and scaled sizes.
    s.modules.rotation.enabled = s.modules.rotation.separateAxes = true;
    s.modules.size.enabled = s.modules.size.separateAxes = true;
    s.modules.trail.enabled = true;
    s.modules.customData.enabled = true;
    s.modules.customData.mode[0] = 1;
    s.renderer.meshes = true;
    ConfigureParticleBuffer(s.modules, s.renderer, s.state, b);
    // A fatal check, because the loop below indexes arrays that exist only in these layouts.
    ASSERT_TRUE(b.Has3DRotation() && b.Has3DSize() && b.HasScaledSize() && b.HasTrailHistory());
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(b.rotation.z[i], 0.5f + float(i)) << "the 2-D angle is the z rotation";
        EXPECT_EQ(b.rotation.x[i], 0.0f);
        EXPECT_EQ(b.rotation.y[i], 0.0f);
        EXPECT_EQ(b.birthSize.y[i], 2.0f + float(i)) << "3D sizes start as the x size";
        EXPECT_EQ(b.birthSize.z[i], 2.0f + float(i));
        EXPECT_EQ(b.scaledSize.x[i], 2.0f + float(i)) << "scaled sizes start at the birth size";
        EXPECT_EQ(b.scaledSize.z[i], 2.0f + float(i));
    }

    // Default settings go to the same buffer, so whatever is missing afterwards was dropped by
    // this second call.
    Arrangement none;
    ConfigureParticleBuffer(none.modules, none.renderer, none.state, b);
    EXPECT_FALSE(b.Has3DRotation());
    EXPECT_FALSE(b.Has3DSize());
    EXPECT_FALSE(b.HasScaledSize()) << "the renderers read the birth sizes again";
    EXPECT_FALSE(b.HasTrailHistory());
    EXPECT_TRUE(b.HasAngularVelocity() && b.HasRotationAxis() && b.HasCustomData(0)) << "kept once made";
    // Particle 1 was given 0.5 + 1 = 1.5, and the value has survived both the change to 3D and the
    // change back.
    EXPECT_EQ(b.rotation.z[1], 1.5f) << "only z is kept";

    none.state.keep3DRotation = true;
    ConfigureParticleBuffer(none.modules, none.renderer, none.state, b);
    ASSERT_TRUE(b.Has3DRotation());
    // A marker in an axis that is filled with zero when the 3D layout is made. If the next call
    // dropped and rebuilt the layout, the 0.25 would be lost.
    b.rotation.x[0] = 0.25f;
    ConfigureParticleBuffer(none.modules, none.renderer, none.state, b);
    ASSERT_TRUE(b.Has3DRotation()) << "a kept request holds the layout without a rule";
    EXPECT_EQ(b.rotation.x[0], 0.25f);
}

// The reserve of a system starting to play: lifetime times the rates, the densest burst window, the caps.
TEST(ParticleBufferRequirements, CapacityEstimateWithBurstsAndItsCaps)
{
    const struct
    {
        const char* name;
        void (*arrange)(ParticleSystemModules&);
        // The result is a multiple of 32, rounded up: 5 s times 10 per second is 50, which becomes
        // 64. A negative lifetime or particle limit gives 0 instead of wrapping to a huge unsigned
        // value.
        size_t expected;
    } cases[] = {
        {"defaults: 5 s at 10 per second", [](ParticleSystemModules&) {}, 64},
        {"fractions round up, then to 32",
         [](ParticleSystemModules& m)
         {
             // 1.5 times 21.1 is 31.65, which becomes 32 and is then already a multiple of 32.
             m.initial.startLifetime.Init(kMinMaxCurveConstant, 1.5f);
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 21.1f);
         },
         32},
        {"the larger of two constants and the distance rate",
         [](ParticleSystemModules& m)
         {
             // The value set through SetMinScalar is the larger one here, so the estimate has to
             // compare the two: 8 times (10 + 5) is 120, rounded to 128.
             m.initial.startLifetime.Init(kMinMaxCurveTwoConstants, 2.0f);
             m.initial.startLifetime.SetMinScalar(8.0f);
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 10.0f);
             m.emission.rateOverDistance.Init(kMinMaxCurveConstant, 5.0f);
         },
         128},
        {"bursts within one lifetime of the first add up",
         [](ParticleSystemModules& m)
         {
             // The bursts at 0 and 1 s make 40 + 30 = 70 and those at 1 and 1.5 s make 30 + 50 =
             // 80. Either sum rounds to 96, while adding all three, 120, would give 128.
             m.initial.startLifetime.Init(kMinMaxCurveConstant, 1.0f);
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 0.0f);
             m.emission.m_BurstCount = 3;
             m.emission.m_Bursts[0] = {0.0f, 10, 40, 1, 0.01f};
             m.emission.m_Bursts[1] = {1.0f, 30, 30, 1, 0.01f};
             m.emission.m_Bursts[2] = {1.5f, 50, 50, 1, 0.01f};
         },
         96},
        {"entries past the count are not bursts",
         [](ParticleSystemModules& m)
         {
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 0.0f);
             // With a rate of zero the single burst of 1 rounds to 32. Counting the second entry
             // too would give 501 and so 512.
             m.emission.m_BurstCount = 1;
             m.emission.m_Bursts[0] = {0.0f, 1, 1, 1, 0.01f};
             m.emission.m_Bursts[1] = {0.0f, 500, 500, 1, 0.01f};
         },
         32},
        {"the maximum caps",
         [](ParticleSystemModules& m)
         {
             // 5 s times 1000 is 5000, cut to 70 and then rounded to 96. The cap comes before the
             // rounding, so the reserve may exceed the maximum.
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 1000.0f);
             m.initial.maxNumParticles = 70;
         },
         96},
        {"50000 caps first",
         [](ParticleSystemModules& m)
         {
             // The product of 5e9 does not fit in 32 bits, and the particle limit lies above
             // 50000, so the fixed cap decides. 50000 is not a multiple of 32 and rounds up to
             // 50016.
             m.emission.rateOverTime.Init(kMinMaxCurveConstant, 1e9f);
             m.initial.maxNumParticles = 1000000;
         },
         50016},
        {"a negative lifetime reserves nothing",
         [](ParticleSystemModules& m) { m.initial.startLifetime.Init(kMinMaxCurveConstant, -1.0f); }, 0},
        {"no particles allowed", [](ParticleSystemModules& m) { m.initial.maxNumParticles = -4; }, 0},
    };
    for (const auto& c : cases)
    {
        ParticleSystemModules modules;
        c.arrange(modules);
        EXPECT_EQ(EstimateParticleCapacity(modules), c.expected) << c.name;
    }
}
