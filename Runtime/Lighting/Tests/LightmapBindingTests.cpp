/*
 * Calls the lightmap binding functions directly and reads the result back from the device's
 * builtin slots, the keyword set or the pass properties, so no draw is needed. The binding tests
 * share two appended lightmaps with distinct textures. The replacement and soft-vegetation tests
 * build shaders whose passes have no programs, since the choice under test depends on tags and
 * flags alone. Those fixtures own the runtime shaders they attach, and must detach and free them
 * before the base fixture's teardown.
 */
#include "Runtime/Lighting/Rendering/LightmapBindings.h"
#include "Runtime/Lighting/Tests/LightmapTestFixture.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <gtest/gtest.h>

// What a render node binds of its lightmaps and of its light's shadow mask, and which replacement
// sub-shader draws it.
namespace
{
class LightmapBinding : public LightmapFixture
{
protected:
    // Looks the slot up by its builtin name and returns the texture ID the device holds there, so
    // a test checks what was really bound and not which call was made.
    static TextureID Slot(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinTexParam(name, &index)) << name;
        return CurrentGfxDevice().GetBuiltinTexture(index).textureID;
    }
    static BuiltinVector Selector()
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam("plimo_OcclusionMaskSelector", &index));
        return CurrentGfxDevice().GetBuiltinVector(index);
    }
    // Two lightmaps whose textures are all different; the second with a shadow mask.
    LightmapSettings* TwoLightmaps()
    {
        LightmapSettings* manager = Manager();
        dynamic_array<LightmapData> lightmaps = Lightmaps(2);
        // Each entry gets its own pair of textures, so binding the wrong lightmap, or swapping
        // colour and directional, gives an ID that fails the comparison.
        for (LightmapData& data : lightmaps)
        {
            data.m_Lightmap = PPtr<Texture2D>(Texture()->GetInstanceID());
            data.m_DirLightmap = PPtr<Texture2D>(Texture()->GetInstanceID());
        }
        lightmaps[1].m_ShadowMask = PPtr<Texture2D>(Texture()->GetInstanceID());
        // The entries are filled in before the append, because the append carries them into the
        // shared data the tests bind from.
        manager->AppendLightmaps(1, lightmaps);
        return manager;
    }
};

// Starts a test with the keywords on, so that finding one off afterwards proves the call cleared
// it. An empty set would pass even if the call did nothing.
ShaderKeywordSet AllLightmapKeywords()
{
    ShaderKeywordSet keywords;
    for (int bit : {kKeywordLightmapOn, kKeywordDirLightmapCombined, kKeywordDynamicLightmapOn,
                    kKeywordLightmapShadowMixing, kKeywordShadowsShadowmask})
        keywords.Enable(bit);
    return keywords;
}
} // namespace

TEST_F(LightmapBinding, TheNodesIndicesChooseKeywordsAndTextures)
{
    LightmapSettings* manager = TwoLightmaps();
    const SharedLightmapSettingsData& data = manager->GetSharedData();
    GfxDevice& device = CurrentGfxDevice();

    ShaderKeywordSet keywords = AllLightmapKeywords();
    // 0xFFFE and 0xFFFF both stand for no lightmap. Neither may be taken as an index past the
    // count, which would keep the keyword on, as index 5 does below.
    BindLightmapTextures(device, data, NodeLightmapIndices{0xFFFE, 0xFFFF}, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLightmapOn));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordDynamicLightmapOn));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordDirLightmapCombined));

    // The same keyword set goes on from the call above, which cleared it, so the call has to
    // enable keywords as well as disable them.
    BindLightmapTextures(device, data, NodeLightmapIndices{1, 0xFFFF}, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLightmapOn));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordDirLightmapCombined));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordDynamicLightmapOn));
    EXPECT_EQ(Slot("plimo_Lightmap"), data.lightmaps[1].color);
    EXPECT_EQ(Slot("plimo_LightmapInd"), data.lightmaps[1].directional);
    EXPECT_NE(data.lightmaps[1].color, data.lightmaps[0].color);

    // An index past the count: the keyword stays, texture 0 in both slots.
    BindLightmapTextures(device, data, NodeLightmapIndices{5, 0xFFFF}, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLightmapOn));
    EXPECT_EQ(Slot("plimo_Lightmap"), 0u);
    EXPECT_EQ(Slot("plimo_LightmapInd"), 0u);

    // Non-directional lightmaps, and a realtime index alone.
    manager->SetLightmapsMode(0);
    // The shared data is asked for again after the mode change, because a manager change can put a
    // new record in place of the old one. Realtime index 0 is a valid index, so it turns on the
    // dynamic keyword by itself, while baked 0xFFFF clears the one left on by index 5.
    BindLightmapTextures(device, manager->GetSharedData(), NodeLightmapIndices{0xFFFF, 0}, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordDirLightmapCombined));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLightmapOn));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordDynamicLightmapOn));
}

TEST_F(LightmapBinding, ALightsShadowMaskBindsTheNodesMaskOrWhite)
{
    LightmapSettings* manager = TwoLightmaps();
    const SharedLightmapSettingsData& data = manager->GetSharedData();
    GfxDevice& device = CurrentGfxDevice();
    const TextureID white = GetWhiteTexture()->GetTextureID();

    CulledLight masked;
    masked.lightmappingMask = 1u << 3;
    // The channel picks the component of the selector vector that is 1: channel 2 gives z = 1 and
    // leaves x at 0.
    masked.occlusionMaskChannel = 2;
    ShaderKeywordSet keywords;
    // The set starts empty, so both keywords must come from this call. For a light with a mask the
    // second argument decides the mixing keyword: true turns it on here, and the call below passes
    // false with the same set and must clear it.
    SetupShadowMaskForLight(device, true, &masked, data, NodeLightmapIndices{1, 0xFFFF}, keywords);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordShadowsShadowmask));
    EXPECT_TRUE(keywords.IsEnabled(kKeywordLightmapShadowMixing));
    EXPECT_EQ(Selector().z, 1.0f);
    EXPECT_EQ(Selector().x, 0.0f);
    EXPECT_EQ(Slot("plimo_ShadowMask"), data.lightmaps[1].shadowMask);
    // The first lightmap has no mask: its entry names black, which is what binds.
    SetupShadowMaskForLight(device, false, &masked, data, NodeLightmapIndices{0, 0xFFFF}, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordLightmapShadowMixing));
    EXPECT_EQ(Slot("plimo_ShadowMask"), GetBlackTextureID());

    // Lights left without an occlusion mask channel. They differ in the mixing keyword only:
    // category 2 keeps it and category 0 loses it, although the second argument is true for both.
    const struct
    {
        const char* what;
        int32_t bakeCategory;
        bool mixing;
    } others[] = {{"realtime light", 0, false}, {"mixed light without a mask", 2, true}};
    for (const auto& c : others)
    {
        CulledLight light;
        light.bakeCategory = c.bakeCategory;
        ShaderKeywordSet set = AllLightmapKeywords();
        // The node's lightmap 1 does have a mask, yet white must bind: the light decides, not the
        // node. White with x selected reads as 1 wherever it is sampled, so the result doesn't
        // depend on the node's mask.
        SetupShadowMaskForLight(device, true, &light, data, NodeLightmapIndices{1, 0xFFFF}, set);
        EXPECT_FALSE(set.IsEnabled(kKeywordShadowsShadowmask)) << c.what;
        EXPECT_EQ(set.IsEnabled(kKeywordLightmapShadowMixing), c.mixing) << c.what;
        EXPECT_EQ(Selector().x, 1.0f) << c.what;
        EXPECT_EQ(Slot("plimo_ShadowMask"), white) << c.what;
    }
}

TEST_F(LightmapBinding, ProbesLightOnlyNodesWithoutLightmaps)
{
    // Bits 16 and 17 of the flags go with the probes argument and bit 13 with the volumes
    // argument; a bit without its own argument gives false, as the third and seventh rows show. A
    // real index in either field also gives false, baked 3 or realtime 0, while 0xFFFE and 0xFFFF
    // count as no lightmap. The last row has both arguments but no bit, and gets no probes.
    const struct
    {
        uint32_t flags;
        NodeLightmapIndices indices;
        bool probes, volumes;
        bool expected;
    } cases[] = {
        {1u << 16, {0xFFFF, 0xFFFE}, true, false, true},
        {2u << 16, {0xFFFF, 0xFFFF}, true, false, true},
        {1u << 16, {0xFFFF, 0xFFFF}, false, false, false},
        {1u << 16, {3, 0xFFFF}, true, false, false},
        {1u << 16, {0xFFFF, 0}, true, false, false},
        {1u << 13, {0xFFFF, 0xFFFF}, false, true, true},
        {1u << 13, {0xFFFF, 0xFFFF}, true, false, false},
        {0, {0xFFFF, 0xFFFF}, true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldUseLightProbes(c.flags, c.indices, c.probes, c.volumes), c.expected)
            << c.flags << " " << c.indices.baked << " " << c.indices.realtime;
}

namespace
{
// Shaders of tagged sub-shaders, freed at the end of the test before the device.
class ReplacementSubShader : public LightmapFixture
{
protected:
    void TearDown() override
    {
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            // The runtime shader belongs to the fixture, not to the Shader. It is detached first,
            // so that the Shader is not destroyed while pointing at freed memory.
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
        // The base teardown comes last, because the shaders above must be gone before the device
        // is.
        LightmapFixture::TearDown();
    }
    // One sub-shader per value of the tag; 0 leaves the tag out.
    Shader* MakeShader(ShaderTagID tag, std::initializer_list<ShaderTagID> values)
    {
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        // Sub-shaders are added in the order of the values, so a value's place in the list is the
        // index a test expects: {cutout, opaque} puts Cutout at 0 and Opaque at 1.
        for (ShaderTagID value : values)
        {
            // Only the tags matter here: a pass without programs.
            ShaderLab::SubShader* subShader =
                shaderlabtest::MakeSubShader({PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal)});
            if (value != 0)
                subShader->tags[tag] = value;
            runtime->AddSubShader(subShader);
        }
        Shader* shader = Shader::CreateFromCode("Test/Replacement");
        // The first sub-shader stays the active one.
        shader->SetShaderLabShader(runtime);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        return shader;
    }

private:
    // Kept in step with m_Runtimes: entry i of one is attached to entry i of the other, and
    // TearDown frees them in pairs.
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
};
} // namespace

TEST_F(ReplacementSubShader, TheObjectsTagValueChoosesTheSubShader)
{
    const ShaderTagID tag = shaderlabtest::Tag("RenderType");
    const ShaderTagID opaque = shaderlabtest::Tag("Opaque");
    const ShaderTagID cutout = shaderlabtest::Tag("Cutout");
    // Cutout comes first so that a match on Opaque gives 1, which can't be mistaken for the 0
    // returned when there is no tag to match.
    Shader* replacement = MakeShader(tag, {cutout, opaque});
    Shader* opaqueShader = MakeShader(tag, {opaque});
    Shader* untagged = MakeShader(tag, {0});
    SharedMaterialData overridden(kMemTempAlloc);
    overridden.SetTag(tag, cutout);

    // Without a replacement the object's own active sub-shader is the answer, even though a tag is
    // given.
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaqueShader, nullptr, nullptr, tag), opaqueShader->GetActiveSubShaderIndex());
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaqueShader, replacement, nullptr, 0), 0);
    // The object's shader has Opaque for the tag, and the replacement's sub-shader with the same
    // value is number 1. The material's own tag value, passed in the next call, wins over the
    // shader's, so Cutout leads to number 0.
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaqueShader, replacement, nullptr, tag), 1);
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaqueShader, replacement, &overridden, tag), 0) << "material override";
    // Both ways of failing to match give -1 and do not fall back to sub-shader 0: here there is no
    // value to look for, below there is a value that the replacement doesn't carry.
    EXPECT_EQ(GetReplacementSubShaderIndex(*untagged, replacement, nullptr, tag), -1) << "the object lacks the tag";
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaqueShader, untagged, nullptr, tag), -1) << "no sub-shader matches";
}

// The loops reach the same choice through the lighting services the bindings install: without a tag the
// replacement's first sub-shader, which the loops once took as its active one.
TEST_F(ReplacementSubShader, TheLoopsChooseThroughTheInstalledServices)
{
    const ShaderTagID tag = shaderlabtest::Tag("RenderType");
    const ShaderTagID opaque = shaderlabtest::Tag("Opaque");
    const ShaderTagID cutout = shaderlabtest::Tag("Cutout");
    Shader* replacement = MakeShader(tag, {cutout, opaque});
    SharedMaterialData material(kMemTempAlloc);
    // The loops pass only the material, so the object's tag value has to come from the shader it
    // has resolved.
    material.m_ResolvedShader = MakeShader(tag, {opaque});
    SharedMaterialData shaderless(kMemTempAlloc);

    InstallLightmapRenderServices();
    EXPECT_EQ(GetReplacementSubShader(material, replacement, tag), 1);
    EXPECT_EQ(GetReplacementSubShader(material, replacement, 0), 0);
    EXPECT_EQ(GetReplacementSubShader(material, nullptr, tag), material.m_ResolvedShader->GetActiveSubShaderIndex());
    // A material without a resolved shader has no tag value and no sub-shader of its own, so the
    // answer is -1.
    EXPECT_EQ(GetReplacementSubShader(shaderless, replacement, tag), -1);
    // The services are program-wide state. Putting default ones back keeps the installed functions
    // from leaking into later tests.
    SetLightingServices(LightingServices());
}

TEST_F(LightmapBinding, DecodeValuesReachThePassProperties)
{
    ShaderPassContext& context = *GetDefaultPassContext();
    // The first vector is for baked lightmaps and the second for realtime ones. They differ, so
    // values stored under each other's property name would fail the comparisons below.
    SetLightmapDecodeValues(Vector4f(5, 2.2f, 0, 1), Vector4f(2, 1, -1, 0), context);
    const ShaderPropertySheet& sheet = context.properties;
    const Vector4f baked = sheet.GetVector(
        sheet.FindPropertyIndex(FastPropertyName::IDFromString("plimo_Lightmap_HDR"), ShaderPropertySheet::kVector));
    const Vector4f realtime = sheet.GetVector(sheet.FindPropertyIndex(
        FastPropertyName::IDFromString("plimo_DynamicLightmap_HDR"), ShaderPropertySheet::kVector));
    EXPECT_EQ(baked, Vector4f(5, 2.2f, 0, 1));
    EXPECT_EQ(realtime, Vector4f(2, 1, -1, 0));
}

namespace
{
// A material of one sub-shader: a plain pass and a soft-vegetation pass; quality settings in force.
class SoftVegetationPasses : public LightmapFixture
{
protected:
    void SetUp() override
    {
        LightmapFixture::SetUp();
        m_Runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        // Only the flags matter here: passes without programs.
        ShaderLab::Pass* plain = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
        ShaderLab::Pass* vegetation = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
        // The tag is set before ComputeLightModeAndFlags runs, since flags can be worked out only
        // from tags the pass already has.
        vegetation->tags[shaderlabtest::Tag("REQUIREOPTIONS")] = shaderlabtest::Tag("SoftVegetation");
        plain->ComputeLightModeAndFlags();
        vegetation->ComputeLightModeAndFlags();
        // The order fixes the pass numbers used in the cases: 0 is the plain pass, 1 the
        // vegetation pass, and 2 is already past the end.
        m_Runtime->AddSubShader(shaderlabtest::MakeSubShader({plain, vegetation}));
        m_Shader = Shader::CreateFromCode("Test/SoftVegetation");
        m_Shader->SetShaderLabShader(m_Runtime);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Quality = New<QualitySettings>();
        // The functions under test take no settings argument; they find these through the game
        // manager slot.
        SetGameManager(kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        // The slot is emptied before the objects go, so no lookup can reach destroyed settings.
        // Then the material goes before the shader it was made from, and the shader lets go of the
        // runtime before that is deleted.
        SetGameManager(kQualitySettings, nullptr);
        Object::DestroyAndFree(m_Material);
        m_Shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(m_Runtime, kMemShader);
        Object::DestroyAndFree(m_Shader);
        LightmapFixture::TearDown();
    }
    // Writes to the level in force, which is the one the query reads; another level's value would
    // have no effect.
    void SetSoftVegetation(bool on) { m_Quality->GetLevel(m_Quality->GetCurrentIndex()).softVegetation = on; }

    ShaderLab::RuntimeShader* m_Runtime = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST_F(SoftVegetationPasses, OnlyVegetationPassesDropWhileSoftVegetationIsOff)
{
    // Only one combination drops a pass: the option off and pass 1, which asks for it. Pass
    // numbers outside the sub-shader, 2 and -1, must be answered as usable without reading a pass
    // that isn't there.
    const struct
    {
        bool softVegetation;
        int pass;
        bool usable;
    } cases[] = {
        {true, 0, true}, {true, 1, true}, {false, 0, true}, {false, 1, false},
        {false, 2, true}, // past the sub-shader's passes: nothing to filter
        {false, -1, true},
    };
    for (const auto& c : cases)
    {
        SetSoftVegetation(c.softVegetation);
        EXPECT_EQ(IsSoftVegetationEnabled(), c.softVegetation);
        EXPECT_EQ(IsPassUsableWithSoftVegetation(c.pass, *m_Material), c.usable)
            << "soft vegetation " << c.softVegetation << ", pass " << c.pass;
    }
    // The last case left the level's option off, so the true results below can come only from the
    // missing settings, which count as soft vegetation being on.
    SetGameManager(kQualitySettings, nullptr);
    EXPECT_TRUE(IsSoftVegetationEnabled());
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(1, *m_Material)) << "without quality settings";
}
