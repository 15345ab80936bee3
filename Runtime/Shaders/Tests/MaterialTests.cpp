// A material's life: building from its shader's defaults and its saved values, shader changes, setters
// and getters, keywords, private instances, the engine's own materials, pass application, the CRC and
// the switch to the error shader when a shader goes.
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/DefaultMaterials.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"
#include "Runtime/Shaders/Tests/TestShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace shaderlabtest;

namespace
{
int32_t PropertyID(const char* text)
{
    return FastPropertyName::IDFromString(text);
}

// Looked up when used: the name registry does not exist yet while statics are made.
int32_t ColorName()
{
    return PropertyID("_Color");
}
int32_t GlossName()
{
    return PropertyID("_Glossiness");
}
int32_t MainTexName()
{
    return PropertyID("_MainTex");
}
int32_t OtherName()
{
    return PropertyID("_OtherValue");
}

// A shader-lab shader with one pass and the given defaults; owned by the case.
ShaderLab::RuntimeShader* MakeRuntime(bool withTexture, bool withGloss)
{
    // With both flags set the shader declares _Color, _Glossiness and _MainTex; with both clear it
    // declares _Color and _OtherValue. The shared _Color and the differing floats are what the
    // shader-change tests rely on.
    ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
    runtime->AddSubShader(MakeSubShader({MakePass()}));
    ShaderPropertySheet* defaults = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    const float white[4] = {1, 1, 1, 1};
    // The gamma option makes this vector subject to colour-space conversion, which
    // GammaMarkedColoursAreStoredLinearAndReadBackAsGiven depends on.
    defaults->SetVector(ColorName(), white, ShaderPropertySheet::kOptionGamma);
    if (withGloss)
        defaults->SetFloat(GlossName(), 0.5f);
    else
        defaults->SetFloat(OtherName(), 2.0f);
    if (withTexture)
    {
        const ShaderPropertySheet::TextureDefault texture{2, 0, -1};
        defaults->AddTexture(ShaderPropertySheet::TexturePropertyNames(MainTexName()), &texture);
    }
    runtime->SetDefaultProperties(defaults);
    // Gives up the reference this function got by creating the sheet; the sheet must not be
    // touched here afterwards.
    defaults->Release();
    return runtime;
}

// One recorded call of the bind hook. The texture is kept as an instance ID, with 0 for a null
// texture, so a record stays comparable without holding the object.
struct BindCall
{
    int32_t name;
    int32_t texture;
    bool withScale;
};
// Static because the hook is a plain function and cannot reach the fixture. SetUp empties it, and
// a test empties it again just before the call whose binds it wants to count.
std::vector<BindCall> s_Binds;

// Takes the place of the engine's texture binding. It notes the call and, when a scale is passed,
// writes scale and offset to the sheet so that the getters can read them back; the texture itself
// is not put on the sheet. Offset is read without a check, so it must be given whenever scale is.
void RecordBind(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                Object* texture, const float* scale, const float* offset)
{
    s_Binds.push_back({names.name, texture != nullptr ? texture->GetInstanceID() : 0, scale != nullptr});
    if (scale != nullptr)
        sheet.SetTextureScaleAndOffset(names, scale, offset);
}

// Read by the colour-space query at each call, so a test can switch the space by assigning it.
// SetUp puts it back to 0 so that one test's choice does not reach the next.
int s_ColorSpace = 0;

// Gives each test an error shader and two shaders with different declared properties, and owns the
// materials made from them. The runtimes are built by the member initializers, before SetUp runs,
// so the name registry must already work when the fixture is constructed. &shaderA and its like
// compare directly with the Shader pointers that a material returns.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.emplace();
        errorShader->SetShaderLabShader(errorRuntime);
        Shader::SetErrorShader(&errorShader);
        shaderA->SetShaderLabShader(runtimeA);
        shaderB->SetShaderLabShader(runtimeB);
        MaterialTextureHooks hooks;
        hooks.bindTexture = &RecordBind;
        SetMaterialTextureHooks(hooks);
        s_Binds.clear();
        s_ColorSpace = 0;
        SetActiveColorSpaceQuery([] { return s_ColorSpace; });
    }
    void TearDown() override
    {
        // The query and the hooks are global, so they are taken back before anything they might be
        // used with is destroyed.
        SetActiveColorSpaceQuery(nullptr);
        SetMaterialTextureHooks(MaterialTextureHooks());
        // Materials go first, while the shaders they refer to still have their runtimes.
        for (Material* material : made)
            Object::DestroyAndFree(material);
        Shader::SetErrorShader(nullptr);
        // Each shader lets go of its runtime before the runtimes are deleted below; otherwise a
        // shader would be left pointing at freed memory.
        for (Shader* shader : {&errorShader, &shaderA, &shaderB})
            shader->SetShaderLabShader(nullptr);
        for (ShaderLab::RuntimeShader* runtime : {errorRuntime, runtimeA, runtimeB})
            PLIMO_DELETE(runtime, kMemShader);
        // Ends the device scope explicitly, after the runtimes are gone but before the TestShader
        // members are destroyed.
        scope.reset();
    }

    // The material is destroyed in TearDown, so a test must not destroy it itself. Materials
    // obtained in another way have to be added to the list by the test.
    Material* Make(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        made.push_back(material);
        return material;
    }

    std::optional<DeviceScope> scope;
    TestShader errorShader{"Hidden/MaterialError"};
    TestShader shaderA{"Test/MaterialA"};
    TestShader shaderB{"Test/MaterialB"};
    ShaderLab::RuntimeShader* errorRuntime = MakeRuntime(false, false);
    ShaderLab::RuntimeShader* runtimeA = MakeRuntime(true, true);
    ShaderLab::RuntimeShader* runtimeB = MakeRuntime(false, false);
    std::vector<Material*> made;
};

TEST_F(MaterialTest, BuildsFromTheShaderDefaultsAndTheSavedValues)
{
    Material* material = Make(shaderA);
    EXPECT_STREQ(material->GetName(), "Test/MaterialA");
    const SharedMaterialData& data = material->GetSharedMaterialData();
    EXPECT_TRUE(data.HasFlag(SharedMaterialData::kPropertiesBuilt));
    EXPECT_EQ(data.m_ResolvedShader, &shaderA);
    EXPECT_EQ(data.m_MaterialInstanceID, material->GetInstanceID());
    const PlimoPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.m_Floats.at(GlossName()), 0.5f) << "the shader's defaults are added to the saved values";
    EXPECT_EQ(saved.m_Colors.at(ColorName()).g, 1.0f);
    EXPECT_EQ(saved.m_TexEnvs.count(MainTexName()), 1u);
    EXPECT_EQ(saved.m_Colors.size(), 1u);

    // Writing to the saved values directly goes past the setters and leaves the sheet as it was.
    // PostLoad brings the two together, as it would for a material read from a file.
    material->GetSavedProperties().m_Floats[GlossName()] = 0.8f;
    material->GetSavedProperties().m_Floats[PropertyID("_Undeclared")] = 9.0f;
    material->PostLoad(kPostLoadFromFile);
    EXPECT_FLOAT_EQ(material->GetFloat(GlossName()), 0.8f);
    // A saved value that the shader does not declare stays out of the sheet but is kept among the
    // saved values, so it is not lost when the material is loaded with this shader.
    EXPECT_FALSE(material->HasProperty(PropertyID("_Undeclared")));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(PropertyID("_Undeclared")), 9.0f);
    EXPECT_EQ(material->GetActualRenderQueue(), runtimeA->GetQueue());
    material->SetCustomRenderQueue(3000);
    EXPECT_EQ(material->GetActualRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 1);

    material->ClearProperties();
    EXPECT_FALSE(material->GetSharedMaterialData().HasFlag(SharedMaterialData::kPropertiesBuilt));
    // The read has to come before the flag is checked again: it is GetFloat that triggers the
    // rebuild, and 0.8 rather than the default 0.5 shows that the rebuild started from the saved
    // values.
    EXPECT_FLOAT_EQ(material->GetFloat(GlossName()), 0.8f) << "the next use builds again";
    EXPECT_TRUE(material->GetSharedMaterialData().HasFlag(SharedMaterialData::kPropertiesBuilt));
}

TEST_F(MaterialTest, ShaderChangesKeepSharedValuesAndResetTheQueueAndRenderType)
{
    Material* material = Make(shaderA);
    material->SetColor(ColorName(), ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    material->SetCustomRenderQueue(3100);
    const ShaderTagID renderType = ShaderTagRegistry::GetBuiltinTag(kShaderTagRenderType);
    const ShaderTagID kept = Tag("MaterialKeptTag");
    material->SetTagOverride(renderType, Tag("Opaque"));
    material->SetTagOverride(kept, Tag("Yes"));
    material->SetShader(shaderB);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(material->GetSharedMaterialData().FindTag(renderType), nullptr);
    EXPECT_NE(material->GetSharedMaterialData().FindTag(kept), nullptr);
    // Both shaders declare _Color, so the green of 0.5 set under the first shader wins over the
    // second one's default of 1.
    EXPECT_EQ(material->GetColor(ColorName()).g, 0.5f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(GlossName()), 1u)
        << "saved values outlive the shader";
    // The new shader's defaults are added beside the old entries, so the saved floats now hold
    // both _Glossiness and _OtherValue.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(OtherName()), 2.0f);
    EXPECT_FALSE(material->HasProperty(GlossName()));

    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShader(), &errorShader);
    EXPECT_EQ(material->GetSharedMaterialData().m_ResolvedShader, &errorShader);

    material->SetShader(shaderA);
    material->SetEnableInstancingVariants(true);
    // Unlike SetShader, this drops what was saved before. The saved floats held _Glossiness and
    // _OtherValue; afterwards only _Glossiness is left, at its default of 0.5.
    material->ResetWithShader(shaderA);
    EXPECT_FALSE(material->GetEnableInstancingVariants());
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 1u) << "nothing beyond the shader's defaults";
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(GlossName()), 0.5f);
}

TEST_F(MaterialTest, SettersWriteTheSheetAndOnlyDeclaredSavedEntries)
{
    // The setters always write the sheet, so any name can be read back at once, while the saved
    // values take an entry only for a name the shader declares with a matching type.
    Material* material = Make(shaderA);
    struct Case
    {
        const char* what;
        int32_t name;
        bool declared;
    };
    const Case cases[] = {{"declared", GlossName(), true}, {"undeclared", PropertyID("_SetterExtra"), false}};
    for (const Case& c : cases)
    {
        material->SetFloat(c.name, 0.125f);
        EXPECT_EQ(material->GetFloat(c.name), 0.125f) << c.what;
        EXPECT_EQ(material->GetSavedProperties().m_Floats.count(c.name), c.declared ? 1u : 0u) << c.what;
        material->SetColor(c.name, ColorRGBA(1, 2, 3, 4));
        EXPECT_EQ(material->GetColor(c.name).b, 3.0f) << c.what;
        // Components count from r, so index 2 is b: the 3 written above becomes 5.
        material->SetColorComponent(c.name, 2, 5.0f);
        EXPECT_EQ(material->GetColor(c.name).b, 5.0f) << c.what;
    }
    // _Glossiness is declared, but as a float. SetColor therefore reached the sheet alone and made
    // no saved colour.
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(GlossName()), 0u);
    material->SetColorComponent(ColorName(), 0, 0.5f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(ColorName()).r, 0.5f);
    material->SetVectorOnSheet(PropertyID("_SheetOnly"), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(material->GetColor(PropertyID("_SheetOnly")).a, 4.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.count(PropertyID("_SheetOnly")), 0u);
    // Reading a name found nowhere is allowed and gives zero, or null for a texture.
    EXPECT_EQ(material->GetFloat(PropertyID("_Absent")), 0.0f);
    EXPECT_EQ(material->GetColor(PropertyID("_Absent")).a, 0.0f);
    EXPECT_EQ(material->GetTexture(PropertyID("_Absent")), nullptr);

    // The rebuild forgets what the saved values do not hold.
    material->ClearProperties();
    EXPECT_FALSE(material->HasProperty(PropertyID("_SetterExtra")));
}

TEST_F(MaterialTest, GammaMarkedColoursAreStoredLinearAndReadBackAsGiven)
{
    // Set before the material is made, so that the defaults are also built in this colour space.
    s_ColorSpace = 1;
    Material* material = Make(shaderA);
    material->SetColor(ColorName(), ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f));
    // Looks at the raw floats on the sheet, since GetColor converts back and would hide the stored
    // form. A gamma value of 0.5 is about 0.21 in linear space, which is why the bound is 0.3.
    const ShaderPropertySheet& sheet = material->GetSharedMaterialData().m_Properties;
    const float* stored =
        sheet.GetValueAt<float>(sheet.FindValueOffset(ColorName(), ShaderPropertySheet::kVector));
    EXPECT_LT(stored[0], 0.3f) << "stored in linear space";
    EXPECT_EQ(stored[3], 0.5f) << "alpha is not converted";
    // Compared with a tolerance because the value has gone through two conversions. The saved
    // colour below was never converted, so it must match exactly.
    EXPECT_NEAR(material->GetColor(ColorName()).r, 0.5f, 1e-5f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(ColorName()).r, 0.5f);
}

TEST_F(MaterialTest, TexturesAndTheirScaleAndOffset)
{
    Material* material = Make(shaderA);
    const float scale[2] = {2, 3}, offset[2] = {0.5f, 0.25f};
    material->SetTextureScaleAndOffset(MainTexName(), Vector2f(scale[0], scale[1]),
                                       Vector2f(offset[0], offset[1]));
    // x and y hold the scale, z and w the offset, so w is the 0.25 given as the second offset.
    const Vector4f fromSheet = material->GetTextureScaleAndOffset(MainTexName());
    EXPECT_EQ(fromSheet.x, 2.0f);
    EXPECT_EQ(fromSheet.w, 0.25f);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(MainTexName()).m_Scale.y, 3.0f);
    // Components are numbered across both pairs: 0 and 1 are the scale, 2 and 3 the offset. Index
    // 2 therefore changes m_Offset.x in the saved entry.
    material->SetTextureScaleOrOffsetComponent(MainTexName(), 2, 0.75f);
    EXPECT_EQ(material->GetTextureScaleAndOffset(MainTexName()).z, 0.75f);
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(MainTexName()).m_Offset.x, 0.75f);

    PlimoTexEnv savedOnly;
    savedOnly.m_Scale = Vector2f(4, 5);
    // This texture is unknown to the sheet, so its scale can come only from the saved entry. With
    // neither source the result is scale 1, 1 and offset 0, 0.
    material->GetSavedProperties().m_TexEnvs[PropertyID("_SavedOnlyTex")] = savedOnly;
    EXPECT_EQ(material->GetTextureScaleAndOffset(PropertyID("_SavedOnlyTex")).y, 5.0f);
    const Vector4f neither = material->GetTextureScaleAndOffset(PropertyID("_NoSuchTex"));
    EXPECT_EQ(std::vector<float>({neither.x, neither.y, neither.z, neither.w}),
              std::vector<float>({1, 1, 0, 0}));

    s_Binds.clear();
    // Another shader serves as the texture, since the hook needs nothing more than an object with
    // an instance ID.
    material->SetTexture(MainTexName(), &shaderB);
    EXPECT_EQ(material->GetTexture(MainTexName()), &shaderB);
    ASSERT_EQ(s_Binds.size(), 1u);
    EXPECT_EQ(s_Binds[0].texture, shaderB->GetInstanceID());
    // A null scale tells the hook that only the texture changes, so scale and offset on the sheet
    // are left alone.
    EXPECT_FALSE(s_Binds[0].withScale);

    // Without a shader-lab shader only the saved entry changes.
    TestShader bare("Test/MaterialBare");
    bare->SetShaderLabShader(nullptr);
    material->SetShader(bare);
    // Drops whatever was recorded up to the shader change, so an empty list shows that SetTexture
    // itself bound nothing.
    s_Binds.clear();
    material->SetTexture(MainTexName(), nullptr);
    EXPECT_TRUE(s_Binds.empty());
    EXPECT_EQ(material->GetTexture(MainTexName()), nullptr);
}

TEST_F(MaterialTest, KeywordStringsBecomeSortedAndSingleSpaced)
{
    Material* single = Make(shaderA);
    Material* doubled = Make(shaderA);
    ShaderKeywordSet keywords;
    keywords.FromString("MAT_ZETA MAT_ALPHA");
    single->SetShaderKeywords(keywords);
    EXPECT_EQ(single->GetShaderKeywords(), "MAT_ALPHA MAT_ZETA");
    EXPECT_TRUE(single->GetSharedMaterialData().HasFlag(SharedMaterialData::kPassStateOutOfDate));
    EXPECT_EQ(single->AcquireSharedMaterialDataIfReady(), nullptr)
        << "not handed to render jobs while out of date";
    // Acquiring brings the pass state up to date first and then adds a reference: one for the
    // material and one for the caller, hence 2. The caller must release it.
    SharedMaterialData* acquired = single->AcquireSharedMaterialData();
    EXPECT_FALSE(acquired->HasFlag(SharedMaterialData::kPassStateOutOfDate));
    EXPECT_EQ(acquired->GetRefCount(), 2);
    acquired->Release();
    SharedMaterialData* ready = single->AcquireSharedMaterialDataIfReady();
    ASSERT_NE(ready, nullptr);
    ready->Release();

    ShaderKeywordSet spaced;
    // The double space and the trailing one must not produce empty keywords; the set has to equal
    // the one made from the tidy string.
    spaced.FromString("MAT_ZETA  MAT_ALPHA ");
    doubled->SetShaderKeywords(spaced);
    EXPECT_EQ(doubled->GetShaderKeywordSet(), single->GetShaderKeywordSet());
}

TEST_F(MaterialTest, PrivateInstancesPerOwner)
{
    Material* shared = Make(shaderA);
    shared->SetName("Shared");
    shared->SetFloat(GlossName(), 0.25f);
    LogCapture log;
    SetPlayModeActive(false);
    Material* first = Material::GetInstantiatedMaterial(shared, *shaderA, 0);
    // The instance was not made through Make, so it is handed to TearDown here.
    made.push_back(first);
    EXPECT_TRUE(
        log.Contains("Instantiating material due to calling renderer.material during edit mode. This will "
                     "leak materials into the scene. You most likely want to use renderer.sharedMaterial "
                     "instead.",
                     kLogModeError));
    EXPECT_STREQ(first->GetName(), "Shared (Instance)");
    EXPECT_EQ(first->GetOwnerInstanceID(), shaderA->GetInstanceID());
    // The record must carry the instance's own ID, not that of the material it was copied from.
    EXPECT_EQ(first->GetSharedMaterialData().m_MaterialInstanceID, first->GetInstanceID());
    // The owner already holds this instance, so asking again returns it instead of making an
    // instance of an instance.
    EXPECT_EQ(Material::GetInstantiatedMaterial(first, *shaderA, 0), first);

    SetPlayModeActive(true);
    const size_t entries = log.Entries().size();
    Material* second = Material::GetInstantiatedMaterial(shared, *shaderB, 1);
    made.push_back(second);
    EXPECT_EQ(log.Entries().size(), entries) << "flag bit 0 silences the error";
    EXPECT_NE(second, first);
    first->SetFloat(GlossName(), 0.75f);
    EXPECT_EQ(second->GetFloat(GlossName()), 0.25f);
    EXPECT_EQ(shared->GetFloat(GlossName()), 0.25f);
    EXPECT_EQ(first->GetFloat(GlossName()), 0.75f);
}

TEST_F(MaterialTest, TheEngineKeepsItsOwnMaterials)
{
    Material* missing = Material::GetMissingMaterial();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetHideFlags(), 61u);
    // No shader is stored, yet GetShader answers with the error shader: a missing shader is
    // replaced when it is asked for, and the stored ID remains 0.
    EXPECT_EQ(missing->GetShaderInstanceID(), 0);
    EXPECT_EQ(missing->GetShader(), &errorShader);

    TestShader stencil("Hidden/Internal-StencilWrite");
    Material* stencilMaterial = Material::GetStencilWriteMaterial();
    ASSERT_NE(stencilMaterial, nullptr);
    EXPECT_EQ(stencilMaterial->GetShader(), &stencil);
    EXPECT_EQ(stencilMaterial->GetHideFlags(), static_cast<uint32_t>(kDefaultMaterialHideFlags));
    EXPECT_EQ(Material::GetStencilWriteMaterial(), stencilMaterial);
}

TEST_F(MaterialTest, ApplyingAPassRestoresTheContextKeywords)
{
    Material* material = Make(shaderA);
    ShaderKeywordSet keywords;
    keywords.Enable(70);
    material->SetShaderKeywords(keywords);
    ShaderPassContext context;
    // The context and the material enable different keywords, so a material keyword left behind,
    // or a context keyword lost, would make the comparison with the copy fail.
    context.keywords.Enable(3);
    const ShaderKeywordSet before = context.keywords;
    ShaderLab::Pass& pass = *runtimeA->GetSubShader(0).GetPass(0);
    scope->Device().calls.clear();
    EXPECT_GE(material->ApplyPass(pass, context, shaderA, 0), 0);
    EXPECT_EQ(context.keywords, before);
    EXPECT_FALSE(scope->Device().calls.empty());
    EXPECT_FALSE(material->GetSharedMaterialData().HasFlag(SharedMaterialData::kPassStateOutOfDate));
    EXPECT_GE(material->SetPass(0, context, 0), 0);
    // The shader has a single pass, so index 1 is out of range and gives -1, again with the
    // context's keywords as they were.
    EXPECT_EQ(material->SetPass(1, context, 0), -1);
    EXPECT_EQ(context.keywords, before);

    // Works without a full acquire because applying the pass has just brought the pass state up to
    // date.
    SharedMaterialData* held = material->AcquireSharedMaterialDataIfReady();
    ASSERT_NE(held, nullptr);
    ShaderLab::SubProgram* programs[6];
    EXPECT_GE(Material::ApplyPassFromSharedData(*held, context, shaderA, pass, 0, nullptr, programs), 0);
    EXPECT_NE(programs[1], nullptr);
    EXPECT_EQ(context.keywords, before);
    held->Release();
}

TEST_F(MaterialTest, CRCCoversShaderKeywordsAndSavedValuesInNameOrder)
{
    Material* material = Make(shaderB);
    ShaderKeywordSet keywords;
    keywords.Enable(5);
    material->SetShaderKeywords(keywords);
    PlimoPropertySheet& saved = material->GetSavedProperties();
    // Removes the shader's defaults that Make added, so that the checksum covers just the entries
    // set below.
    saved.Clear();
    PlimoTexEnv env;
    env.m_Scale = Vector2f(2, 3);
    env.m_Offset = Vector2f(4, 5);
    env.m_Texture.SetInstanceID(-8);
    saved.m_TexEnvs[7] = env;
    // Inserted in the order 9, -2 but expected as -2, 9: the checksum follows the signed name IDs,
    // not the order of insertion.
    saved.m_Floats[9] = 1.5f;
    saved.m_Floats[-2] = 0.5f;
    saved.m_Colors[3] = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);

    std::vector<uint8_t> bytes;
    // Rebuilds the checksummed bytes by hand, in the order they must have: shader ID, keyword
    // words, textures, floats, colours. Values are appended without padding.
    auto put = [&bytes](const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const int32_t shaderID = shaderB->GetInstanceID();
    put(&shaderID, 4);
    put(keywords.words, 32);
    const int32_t texName = 7, texture = -8;
    const float texValues[4] = {2, 3, 4, 5};
    put(&texName, 4);
    put(texValues, 16);
    put(&texture, 4);
    for (std::pair<int32_t, float> entry : {std::pair<int32_t, float>(-2, 0.5f), {9, 1.5f}})
    {
        put(&entry.first, 4);
        put(&entry.second, 4);
    }
    const int32_t colorName = 3;
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    put(&colorName, 4);
    put(color, 16);
    // A texture entry takes 4 + 16 + 4 = 24 bytes, two floats take 2 * 8 = 16 and a colour takes 4
    // + 16 = 20, which gives 96 in all.
    EXPECT_EQ(bytes.size(), 4u + 32 + 24 + 16 + 20);
    EXPECT_EQ(material->ComputeCRC(), ComputeCRC32(bytes.data(), bytes.size()));
}

TEST_F(MaterialTest, ADestroyedShaderSendsItsMaterialsToTheErrorShader)
{
    Material* other = Make(shaderA);
    Shader* doomed = Shader::CreateFromCode("Test/MaterialDoomed");
    doomed->SetShaderLabShader(runtimeB);
    Material* material = Make(doomed);
    EXPECT_EQ(material->GetSharedMaterialData().m_ResolvedShader, doomed);
    // The extra reference makes the record shared, so when the shader goes the material must move
    // to another record instead of changing this one.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    // The runtime belongs to the fixture, so it is detached before the shader is destroyed.
    doomed->SetShaderLabShader(nullptr);
    Object::DestroyAndFree(doomed);
    // Only the pointer value is compared; the shader behind it is gone and must not be used.
    EXPECT_EQ(held->m_ResolvedShader, doomed) << "a held record is never written";
    held->Release();
    EXPECT_EQ(material->GetSharedMaterialData().m_ResolvedShader, &errorShader);
    EXPECT_EQ(other->GetSharedMaterialData().m_ResolvedShader, &shaderA);

    // The per-frame step gives materials without a shader the error shader.
    Material* unbuilt =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    made.push_back(unbuilt);
    unbuilt->GetSharedMaterialData();
    // 0 is the instance ID of no shader, so queuing it picks out the materials that have none.
    Shader::GetReplacementQueue().push_back(0);
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(unbuilt->GetSharedMaterialData().m_ResolvedShader, &errorShader);
}
} // namespace
