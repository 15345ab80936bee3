// Pass states: evaluation into device descriptions, the state-object cache, support by capability,
// property look-ups, hashes and the order of ApplyPass's device calls.
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderLab/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace shaderlabtest;
using ShaderLab::PassState;
using ShaderLab::StateValue;

namespace
{
int32_t Id(const char* name)
{
    return FastPropertyName::IDFromString(name);
}

// The four device descriptions that one evaluation fills, kept together so a test can look at any
// of them.
struct Descriptors
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

// Both sheets may be left null when the state holds constants alone. A value read from a property
// needs a sheet that has it, with the local one asked before the global one.
Descriptors Evaluate(const PassState& state, const ShaderPropertySheet* local = nullptr,
                     const ShaderPropertySheet* global = nullptr)
{
    Descriptors d;
    state.EvaluateDescriptors(local, global, d.blend, d.depth, d.raster, d.stencil);
    return d;
}

// The device scope lives as long as one test, so device objects and built-in values made by a test
// do not carry over.
class PassStates : public ::testing::Test
{
protected:
    DeviceScope scope;
};

TEST_F(PassStates, FloatToIntegerTruncatesSaturatesAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float value;
        int32_t truncated;
        int32_t clamped; // to 0..2
    };
    // Truncation goes toward zero, so -0.9 becomes 0 and not -1. NaN becomes 0. 2147483648 is one
    // more than INT32_MAX and saturates, where a plain cast would be undefined. Clamping works on
    // the truncated number: 5.7 becomes 5, then 2.
    const Case cases[] = {
        {5.7f, 5, 2}, {-1.0f, -1, 0},        {1.9f, 1, 1},           {-0.9f, 0, 0},
        {nan, 0, 0},  {1e30f, INT32_MAX, 2}, {-1e30f, INT32_MIN, 0}, {2147483648.0f, INT32_MAX, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ShaderLab::TruncateStateValue(c.value), c.truncated) << c.value;
        EXPECT_EQ(ShaderLab::ClampStateValue(c.value, 0, 2), c.clamped) << c.value;
    }
}

TEST_F(PassStates, DefaultsOfAFreshBlock)
{
    PassState state;
    const Descriptors d = Evaluate(state);
    // The block's own blend values start at constant 0 (the build overwrites them).
    EXPECT_EQ(d.blend.renderTarget[0].srcBlend, 0);
    EXPECT_EQ(d.blend.renderTarget[0].writeMask, 0);
    // Without separate blending, targets 1 to 7 do not read the block. They get fixed values
    // instead: full write mask 15, source factor 1 and destination factor 0.
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(d.blend.renderTarget[i].writeMask, 15) << i;
        EXPECT_EQ(d.blend.renderTarget[i].srcBlend, 1) << i;
        EXPECT_EQ(d.blend.renderTarget[i].dstBlend, 0) << i;
        EXPECT_EQ(d.blend.renderTarget[i].srcBlendAlpha, 1) << i;
        EXPECT_EQ(d.blend.renderTarget[i].blendOp, 0) << i;
    }
    EXPECT_EQ(d.blend.flags, 0u);
    EXPECT_EQ(d.depth.depthWrite, 0);
    EXPECT_EQ(d.depth.depthFunc, 0);
    EXPECT_EQ(d.raster.cullMode, 0);
    EXPECT_EQ(d.stencil.enabled, 0);
    EXPECT_EQ(d.stencil.readMask, 255);
    EXPECT_EQ(d.stencil.writeMask, 255);
    // 8 is the comparison of a stencil group that was left alone, and such groups keep the stencil
    // test off.
    EXPECT_EQ(d.stencil.front.func, 8);
    EXPECT_EQ(d.stencil.back.func, 8);
}

TEST_F(PassStates, PropertyValuesAreTruncatedAndClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float value;
        int cull;
        int mask;
        int zTest;
        int blendOp;
        int factor;
        int depthBias;
        int readMask;
    };
    // Each column has its own range: cull 0 to 2, colour mask 0 to 15, depth test 0 to 8, blend
    // operation 0 to 35, blend factor 0 to 10. The depth bias keeps the whole integer. The read
    // mask is not clamped but cut to its low eight bits, so -1 gives 255, 256 gives 0 and
    // INT32_MIN gives 0.
    const Case cases[] = {
        {5.7f, 2, 5, 5, 5, 5, 5, 5},
        {-1.0f, 0, 0, 0, 0, 0, -1, 255},
        {15.9f, 2, 15, 8, 15, 10, 15, 15},
        {255.0f, 2, 15, 8, 35, 10, 255, 255},
        {256.0f, 2, 15, 8, 35, 10, 256, 0},
        {nan, 0, 0, 0, 0, 0, 0, 0},
        {1e30f, 2, 15, 8, 35, 10, INT32_MAX, 255},
        {-1e30f, 0, 0, 0, 0, 0, INT32_MIN, 0},
    };
    PassState state;
    // Every value under test reads the same property, so a single float per row drives all the
    // columns.
    state.culling = StateValue::Property(Id("_V"));
    state.renderTargets[0].colMask = StateValue::Property(Id("_V"));
    state.renderTargets[0].blendOp = StateValue::Property(Id("_V"));
    state.renderTargets[0].srcBlend = StateValue::Property(Id("_V"));
    state.zTest = StateValue::Property(Id("_V"));
    state.offsetUnits = StateValue::Property(Id("_V"));
    state.offsetFactor = StateValue::Property(Id("_V"));
    state.stencilReadMask = StateValue::Property(Id("_V"));
    for (const Case& c : cases)
    {
        // A new sheet per row, so no value from the row before can be found.
        ShaderPropertySheet local(kMemShader);
        local.SetFloat(Id("_V"), c.value);
        const Descriptors d = Evaluate(state, &local);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(d.raster.cullMode, c.cull);
        EXPECT_EQ(d.blend.renderTarget[0].writeMask, c.mask);
        EXPECT_EQ(d.depth.depthFunc, c.zTest);
        EXPECT_EQ(d.blend.renderTarget[0].blendOp, c.blendOp);
        EXPECT_EQ(d.blend.renderTarget[0].srcBlend, c.factor);
        EXPECT_EQ(d.raster.depthBias, c.depthBias);
        EXPECT_EQ(d.stencil.readMask, c.readMask);
        // NaN is not equal to itself, so the comparison would fail for that row. For the others
        // the slope-scaled bias must be the float as given, neither truncated nor clamped.
        if (!std::isnan(c.value))
        {
            EXPECT_EQ(d.raster.slopeScaledDepthBias, c.value);
        }
    }
}

TEST_F(PassStates, SeparateBlendingEvaluatesEveryTargetElseOnlyTheFirst)
{
    PassState state;
    // All eight targets are filled in, so whether targets after the first are used depends on
    // rtSeparateBlend alone.
    for (ShaderLab::RenderTargetBlend& target : state.renderTargets)
    {
        target.srcBlend = StateValue::Constant(5);
        target.destBlend = StateValue::Constant(10);
        target.colMask = StateValue::Constant(7);
    }
    // 0.5 would truncate to 0, yet the flag is expected to be on: alpha to mask tests the float
    // itself and not its integer part.
    state.alphaToMask = StateValue::Constant(0.5f);
    state.zWrite = StateValue::Constant(1);
    Descriptors d = Evaluate(state);
    EXPECT_EQ(d.blend.flags, uint32_t(kBlendAlphaToCoverage));
    EXPECT_EQ(d.blend.renderTarget[0].srcBlend, 5);
    // The block says 5 for this target as well, but 1 comes out because the block's later targets
    // are ignored until blending is separate.
    EXPECT_EQ(d.blend.renderTarget[1].srcBlend, 1);
    EXPECT_EQ(d.blend.renderTarget[1].writeMask, 15);
    EXPECT_EQ(d.depth.depthWrite, 1);
    state.rtSeparateBlend = true;
    d = Evaluate(state);
    EXPECT_EQ(d.blend.flags, uint32_t(kBlendAlphaToCoverage | kBlendSeparatePerTarget));
    EXPECT_EQ(d.blend.renderTarget[7].dstBlend, 10);
    EXPECT_EQ(d.blend.renderTarget[7].writeMask, 7);
}

// Builds a group with a given comparison and pass operation; the other operations keep their
// defaults, so these two decide whether the group counts as set.
ShaderLab::StencilGroup Group(float comparison, float pass = 0)
{
    ShaderLab::StencilGroup group;
    group.comparison = StateValue::Constant(comparison);
    group.pass = StateValue::Constant(pass);
    return group;
}

TEST_F(PassStates, StencilGroupsFollowTheCullMode)
{
    struct Case
    {
        const char* what;
        ShaderLab::StencilGroup common, front, back;
        float cull;
        bool enabled;
        int frontFunc, backFunc;
    };
    const ShaderLab::StencilGroup none;
    // Cull 0 draws both sides, and the common group then serves both. With cull 1 the common group
    // goes to the back and the front uses its own; with cull 2 it is the other way round. In the
    // fifth row the front's own 2 is therefore passed over for the common 6, while the back keeps
    // its 3.
    const Case cases[] = {
        {"all default", none, none, none, 2, false, 8, 8},
        {"only back set", none, none, Group(3), 2, true, 8, 3},
        {"common, cull off: both sides", Group(6), Group(2), Group(3), 0, true, 6, 6},
        {"common, cull front: front from its group, back common", Group(6), none, Group(3), 1, true, 8, 6},
        {"common, cull back: front common, back from its group", Group(6), Group(2), Group(3), 2, true, 6, 3},
        {"default comparison but an operation set", Group(8, 2), none, none, 0, true, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PassState state;
        state.stencilOp = c.common;
        state.stencilOpFront = c.front;
        state.stencilOpBack = c.back;
        state.culling = StateValue::Constant(c.cull);
        // The test is enabled as soon as one group differs from the default. In the last row the
        // comparison is still 8, but a pass operation of 2 is enough to switch it on.
        const Descriptors d = Evaluate(state);
        EXPECT_EQ(d.stencil.enabled, c.enabled);
        EXPECT_EQ(d.stencil.front.func, c.frontFunc);
        EXPECT_EQ(d.stencil.back.func, c.backFunc);
    }

    // A comparison read from a property makes the group count even when it resolves to 8.
    PassState state;
    state.stencilOp.comparison = StateValue::Property(Id("_StencilComp"));
    ShaderPropertySheet local(kMemShader);
    local.SetFloat(Id("_StencilComp"), 8.0f);
    const Descriptors d = Evaluate(state, &local);
    EXPECT_EQ(d.stencil.enabled, 1);
    EXPECT_EQ(d.stencil.front.func, 8);
}

TEST_F(PassStates, StateObjectsAreCachedPerKeyWithEntryZeroAsFallback)
{
    auto& device = scope.Device();
    PassState state;
    state.culling = StateValue::Property(Id("_Cull"));
    ShaderPropertySheet global(kMemShader);
    global.SetFloat(Id("_Cull"), 1);
    ShaderPropertySheet material(kMemShader);
    material.SetFloat(Id("_Cull"), 0);
    // The result tells whether a new entry was made for the key.
    EXPECT_TRUE(state.PrepareStateObjects(0, &global, &global));
    // The key decides, not the values. Entry 0 exists already, so this call returns false and
    // keeps the objects made for cull 1, although the material asks for cull 0. A caller whose
    // values change has to pass another key.
    EXPECT_FALSE(state.PrepareStateObjects(0, &material, &global));
    EXPECT_TRUE(state.PrepareStateObjects(7, &material, &global));
    ASSERT_EQ(state.GetStateObjectCache().size(), 2u);
    EXPECT_NE(state.FindStateObjects(7)->raster, state.FindStateObjects(0)->raster);
    // A key that was never prepared gets entry 0, so entry 0 has to be prepared before a lookup
    // can rely on this fallback.
    EXPECT_EQ(state.FindStateObjects(99), state.FindStateObjects(0));
    // The same descriptions again make no new device objects.
    PassState twin;
    twin.culling = StateValue::Constant(1);
    // A constant 1 gives the same raster description as the global sheet gave entry 0, so the two
    // states share one device object.
    twin.PrepareStateObjects(0, nullptr, nullptr);
    EXPECT_EQ(twin.FindStateObjects(0)->raster, state.FindStateObjects(0)->raster);
    // Three entries were prepared in two states, but there are just two different raster
    // descriptions: cull 1 and cull 0.
    EXPECT_EQ(device.ObjectCount("raster"), 2);
}

TEST_F(PassStates, PropertyReferencesAndThePerApplyFlag)
{
    PassState state;
    state.zTest = StateValue::Property(Id("_ZTest"));
    state.culling = StateValue::Property(Id("_Cull"));
    // Names _ZTest a second time, to show that the list of references holds each name once.
    state.stencilOpBack.pass = StateValue::Property(Id("_ZTest"));
    state.renderTargets[3].srcBlend = StateValue::Property(Id("_Unused")); // target 3 is not in use
    state.offsetUnits = StateValue::Property(0x40000005);                  // built-in: never collected
    state.stencilRef = StateValue::Property(Id("_Ref"));                   // recorded elsewhere
    ShaderPropertySheet defaults(kMemShader);
    defaults.SetFloat(Id("_ZTest"), 4);
    defaults.SetFloat(Id("_Cull"), 2);
    dynamic_array<int32_t> shaderIDs(kMemShader);
    // The list is shared by the passes of a shader, so it may already hold names. Collecting
    // appends what is new: _Cull stays where it is and _ZTest follows at index 1.
    shaderIDs.push_back(Id("_Cull"));
    state.CollectPropertyReferences(&defaults, shaderIDs);
    ASSERT_EQ(state.GetStatePropertyIDs().size(), 2u);
    EXPECT_EQ(state.GetStatePropertyIDs()[0], Id("_ZTest"));
    EXPECT_EQ(state.GetStatePropertyIDs()[1], Id("_Cull"));
    // Both collected names have a default in the shader. _Unused and _Ref have none, but they were
    // not collected and so do not set the flag.
    EXPECT_FALSE(state.NeedsPerApplyEvaluation());
    ASSERT_EQ(shaderIDs.size(), 2u);
    EXPECT_EQ(shaderIDs[1], Id("_ZTest"));

    // No default exists for this name, so its value can come from elsewhere at any apply, and the
    // state has to be evaluated each time.
    state.zWrite = StateValue::Property(Id("_GlobalOnly"));
    state.CollectPropertyReferences(&defaults, shaderIDs);
    EXPECT_TRUE(state.NeedsPerApplyEvaluation());
    // Collecting again over the same state adds just the one new name; the two already listed are
    // not repeated.
    EXPECT_EQ(shaderIDs.size(), 3u);
}

TEST_F(PassStates, SupportDependsOnBlendCapabilities)
{
    struct Case
    {
        const char* what;
        bool separate;
        int op, alphaOp;
        bool perTarget, minMax, logic, advanced;
        bool supported;
    };
    // By these rows, operations 3 and 4 need min/max, 7 and 20 need logic operations, and 22 needs
    // advanced blending with the same operation for alpha. The alpha operation is held to the same
    // rules as the colour one, and the per-target capability matters only when blending is
    // separate.
    const Case cases[] = {
        {"plain add", false, 0, 0, false, false, false, false, true},
        {"separate without per-target", true, 0, 0, false, true, true, true, false},
        {"separate with per-target", true, 0, 0, true, false, false, false, true},
        {"min without min/max", false, 3, 0, true, false, true, true, false},
        {"alpha max without min/max", false, 0, 4, true, false, true, true, false},
        {"min with min/max", false, 3, 4, false, true, false, false, true},
        {"logic without logic", false, 7, 0, true, true, false, true, false},
        {"logic with logic", false, 20, 0, false, false, true, false, true},
        {"advanced with equal alpha", false, 22, 22, false, false, false, true, true},
        {"advanced with other alpha", false, 22, 0, true, true, true, true, false},
        {"advanced without capability", false, 22, 22, true, true, true, false, false},
        {"alpha advanced alone", false, 0, 22, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This is the global capability record. Each row writes all four fields, so none is left
        // over from the row before.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasDrawBuffersBlend = c.perTarget;
        caps.hasBlendMinMax = c.minMax;
        caps.hasBlendLogicOps = c.logic;
        caps.hasAdvancedBlend = c.advanced;
        PassState state;
        state.rtSeparateBlend = c.separate;
        for (ShaderLab::RenderTargetBlend& target : state.renderTargets)
        {
            target.blendOp = StateValue::Constant(static_cast<float>(c.op));
            target.blendOpAlpha = StateValue::Constant(static_cast<float>(c.alphaOp));
        }
        // Prepared after the capabilities are set, and before the state is asked whether it is
        // supported.
        state.PrepareStateObjects(0, nullptr, nullptr);
        EXPECT_EQ(state.IsSupported(), c.supported);
    }
}

TEST_F(PassStates, LookupSources)
{
    ShaderPropertySheet local(kMemShader);
    ShaderPropertySheet global(kMemShader);
    local.SetFloat(Id("_L"), 1.5f);
    global.SetFloat(Id("_G"), 2.5f);
    // Present in both sheets with different values, so reading 1.5 and not 9 shows that the local
    // sheet goes first.
    global.SetFloat(Id("_L"), 9.0f);
    const float v[4] = {1, 2, 3, 4};
    global.SetVector(Id("_Vec"), v);
    // A buffer of 0 counts as not set: the lookup below reports it as not found even though the
    // name is on the sheet.
    global.SetBuffer(Id("_Empty"), 0);
    global.SetBuffer(Id("_Buf"), 12);

    ShaderPropertyValueRef ref = ShaderPropertyLookup::GetFloat(&local, &global, Id("_L"));
    EXPECT_EQ(ref.source, kPropertySourceLocal);
    EXPECT_EQ(*static_cast<const float*>(ref.value), 1.5f);
    ref = ShaderPropertyLookup::GetFloat(&local, &global, Id("_G"));
    EXPECT_EQ(ref.source, kPropertySourceGlobal);
    EXPECT_EQ(*static_cast<const float*>(ref.value), 2.5f);
    EXPECT_GE(ref.index, 0);
    ref = ShaderPropertyLookup::GetVector(&local, &global, Id("_Vec"));
    EXPECT_EQ(static_cast<const float*>(ref.value)[3], 4.0f);
    // A float look-up of a vector-only name finds nothing.
    ref = ShaderPropertyLookup::GetFloat(&local, &global, Id("_Vec"));
    EXPECT_EQ(ref.source, kPropertySourceNotFound);
    // A failed lookup still gives a value that can be read: 0 for a float and, below, a matrix
    // that begins 1, 0 as the identity does. Callers have to look at source or index to tell that
    // nothing was found.
    EXPECT_EQ(*static_cast<const float*>(ref.value), 0.0f);
    EXPECT_EQ(ref.index, -1);
    ref = ShaderPropertyLookup::GetMatrix(&local, &global, Id("_Missing"));
    EXPECT_EQ(ref.source, kPropertySourceNotFound);
    EXPECT_EQ(static_cast<const float*>(ref.value)[0], 1.0f);
    EXPECT_EQ(static_cast<const float*>(ref.value)[1], 0.0f);

    // The four lookups share one signature, which lets them run through one loop. For the name -1
    // they report that there is no name, whereas a texture lookup reports the same name as not
    // found.
    for (auto lookup : {&ShaderPropertyLookup::GetFloat, &ShaderPropertyLookup::GetVector,
                        &ShaderPropertyLookup::GetMatrix, &ShaderPropertyLookup::GetBuffer})
        EXPECT_EQ(lookup(&local, &global, -1).source, kPropertySourceNoName);
    EXPECT_EQ(ShaderPropertyLookup::GetTexture(&local, &global, -1, 2).source, kPropertySourceNotFound);

    ref = ShaderPropertyLookup::GetBuffer(&local, &global, Id("_Empty"));
    EXPECT_EQ(ref.source, kPropertySourceNotFound);
    ref = ShaderPropertyLookup::GetBuffer(&local, &global, Id("_Buf"));
    EXPECT_EQ(ref.source, kPropertySourceGlobal);
    EXPECT_EQ(*static_cast<const uint32_t*>(ref.value), 12u);

    // Tagged names read the device's built-in block, whatever kind was asked.
    BuiltinVector builtin = {7, 8, 9, 10};
    CurrentGfxDevice().SetBuiltinVector(3, builtin);
    // The low part of the name is the index of the built-in vector, here 3. A float lookup points
    // at the vector's start and so reads 7.
    ref = ShaderPropertyLookup::GetFloat(&local, &global, 0x40000003);
    EXPECT_EQ(ref.source, kPropertySourceBuiltin);
    EXPECT_EQ(*static_cast<const float*>(ref.value), 7.0f);
    ref = ShaderPropertyLookup::GetMatrix(&local, &global, 0x40000003);
    // Compares addresses: the result points into the device's own storage instead of at a copy.
    EXPECT_EQ(ref.value, &CurrentGfxDevice().GetBuiltinVector(3));
}

TEST_F(PassStates, TextureLookupMatchesDimensionsAndFallsBack)
{
    ShaderPropertySheet local(kMemShader);
    ShaderPropertySheet global(kMemShader);
    // Registers texture 5 with dimension 2. Asking for dimension 2 or 1 finds it below, while
    // dimension 3 does not match.
    local.SetTextureByID(Id("_MainTex"), 5, 2, 0);
    global.SetTextureByID(Id("_Cube"), 9, 4, 0);
    ShaderPropertyValueRef ref = ShaderPropertyLookup::GetTexture(&local, &global, Id("_MainTex"), 2);
    EXPECT_EQ(ref.source, kPropertySourceLocal);
    EXPECT_EQ(static_cast<const ShaderPropertySheet::TexEnv*>(ref.value)->textureID, 5);
    EXPECT_EQ(ShaderPropertyLookup::GetTexture(&local, &global, Id("_MainTex"), 1).source,
              kPropertySourceLocal);
    ref = ShaderPropertyLookup::GetTexture(&local, &global, Id("_MainTex"), 3);
    EXPECT_EQ(ref.source, kPropertySourceNotFound);
    // On a mismatch the value is no texture entry but a built-in one, whose first word is the
    // dimension asked for. Casting it to TexEnv would be wrong, so the source has to be checked
    // first.
    EXPECT_EQ(static_cast<const BuiltinTextureValue*>(ref.value)->words[0], 3);
    EXPECT_EQ(ShaderPropertyLookup::GetTexture(&local, &global, Id("_Cube"), 4).source,
              kPropertySourceGlobal);

    const int32_t binding[2] = {3, 9};
    int32_t out[2] = {};
    ref = ShaderPropertyLookup::GetTexture(&local, &global, Id("_MainTex"), 2);
    // Returns the texture to bind, here 5, and passes both binding words through to out unchanged.
    EXPECT_EQ(ShaderPropertyLookup::ResolveTextureBinding(ref.value, binding, out), 5u);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 9);
    // An empty slot binds the default texture of its dimension.
    ref = ShaderPropertyLookup::GetTexture(&local, &global, Id("_Nothing"), 3);
    EXPECT_EQ(ShaderPropertyLookup::ResolveTextureBinding(ref.value, binding, out),
              GetDefaultTextureIdForDimension(3));
}

TEST_F(PassStates, StateValuesHashFollowsTheValues)
{
    ShaderLab::RuntimeShader* shader = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    ShaderLab::Pass* pass = MakePass({{"LIGHTMODE", "Always"}});
    pass->GetState().zTest = StateValue::Property(Id("_ZTest"));
    pass->GetState().culling = StateValue::Property(Id("_Cull"));
    shader->AddSubShader(MakeSubShader({pass}));
    // The shader's list of state properties is filled by this step, so it must run before any hash
    // is computed.
    shader->ResolveDependencies("S", NoDependencies(), false);
    ASSERT_EQ(shader->GetStatePropertyIDs().size(), 2u);
    ShaderPropertySheet a(kMemShader);
    a.SetFloat(Id("_ZTest"), 4);
    a.SetFloat(Id("_Cull"), 2);
    ShaderPropertySheet b(kMemShader);
    // _Cull is left out here on purpose; it comes from the global sheet, and the hash must still
    // equal that of the sheet holding both values.
    b.SetFloat(Id("_ZTest"), 4);
    ShaderPropertySheet global(kMemShader);
    global.SetFloat(Id("_Cull"), 2);
    // The global sheet may be null, as the local one has every listed property.
    const uint32_t hashA = shader->ComputeStateValuesHash(&a, nullptr);
    EXPECT_EQ(hashA, shader->ComputeStateValuesHash(&b, &global));
    a.SetFloat(Id("_Cull"), 1);
    EXPECT_NE(hashA, shader->ComputeStateValuesHash(&a, nullptr));
    // Over the words 4.0f and 2.0f with the shader-lab seed.
    const float words[2] = {4.0f, 2.0f};
    EXPECT_EQ(hashA, ComputeXXHash32(words, sizeof(words), 0x8F37154Bu));
    PLIMO_DELETE(shader, kMemShader);
}
} // namespace
