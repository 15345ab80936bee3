/*
 * Checks how TerrainSplatMaterials picks its shaders and builds its pass and base map materials. A
 * fixture installs a ScriptMapper as the global manager, registers shaders under chosen names, and
 * feeds terrain data with a given number of alpha textures through Update. The tests then read
 * back the resolved shaders, the material list, the property flags and the material values. One
 * materials object is reused within a test, so consecutive updates also show what is kept and what
 * is resolved again. Shaders must be registered before the update that should find them.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"
#include "Runtime/Terrain/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace
{
// Must stay equal to the logged message: if the two drifted apart, the checks that expect zero
// errors would pass without proving anything.
const char kShaderError[] = "Unable to find shaders used for the terrain engine. Please include "
                            "Nature/Terrain/Diffuse shader in Graphics settings.";

class SplatMaterialsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader));
        // Update receives no mapper, so shaders registered by the tests can only be found through
        // this global slot.
        SetGameManager(kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        // The materials go first, while the shaders they were built from still exist.
        m_Materials.Clear();
        // The slot is emptied before the mapper is destroyed, so the manager table never holds a
        // dangling pointer.
        SetGameManager(kScriptMapper, nullptr);
        Object::DestroyAndFree(m_Mapper);
        for (Shader* shader : m_Shaders)
        {
            // The runtime shader is fetched and detached before its Shader is destroyed, because
            // the fixture deletes it itself. It can be null, since AddShader attaches one only
            // when properties are given.
            ShaderLab::RuntimeShader* runtime = shader->GetShaderLabShader();
            shader->SetShaderLabShader(nullptr);
            Object::DestroyAndFree(shader);
            if (runtime != nullptr)
                PLIMO_DELETE(runtime, kMemShader);
        }
        for (TerrainData* data : m_Data)
            Object::DestroyAndFree(data);
    }
    // A named shader declaring the given float properties.
    Shader* AddShader(const char* name, std::initializer_list<const char*> properties = {})
    {
        Shader* shader = Shader::CreateFromCode(name);
        m_Shaders.push_back(shader);
        m_Mapper->AddShader(shader, core::string(name, kMemTempAlloc));
        if (properties.size() != 0)
        {
            ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
            ShaderPropertySheet* defaults = PLIMO_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
            for (const char* property : properties)
                defaults->SetFloat(FastPropertyName::IDFromString(property), 0);
            runtime->SetDefaultProperties(defaults);
            // Gives up the reference held since creation; the sheet is not touched through this
            // pointer afterwards.
            defaults->Release();
            shader->SetShaderLabShader(runtime);
        }
        return shader;
    }
    TerrainData& NewData(size_t alphamaps)
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Data.push_back(data);
        // One level gives 32 quads a side, and a step of 2 makes the terrain 64 units wide. The
        // tiling expectations further down rely on that 64.
        data->GetHeightmap().Reset(1, Vector3f(2, 10, 2));
        data->GetSplatDatabase().GetAlphaTextures().resize_initialized(alphamaps);
        return *data;
    }
    // Type 1 selects the Diffuse shader names and type 2 the Specular ones. The default colour and
    // the 0.5 are the legacy specular values that PropertyFlagsAndLayerValues looks for.
    void Update(TerrainData* data, int32_t type = 1)
    {
        m_Materials.Update(data, nullptr, TerrainSplatMaterials::GetShaderNames(type), TerrainColor32(),
                           0.5f);
    }
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<TerrainData*> m_Data;
    TerrainSplatMaterials m_Materials;
};
} // namespace

// Missing shaders become "Diffuse" with one error per resolution; found ones need no fallback.
TEST_F(SplatMaterialsTest, MissingShadersFallBackToDiffuseWithOneError)
{
    Shader* diffuse = AddShader("Diffuse");
    {
        LogCapture log;
        Update(nullptr);
        // Repeating the same update must not resolve again: three missing shaders and two updates
        // still add up to one error.
        Update(nullptr);
        EXPECT_EQ(1, log.Count(kShaderError));
        EXPECT_EQ(diffuse, m_Materials.GetFirstPassShader());
        EXPECT_EQ(diffuse, m_Materials.GetAddPassShader());
        EXPECT_EQ(diffuse, m_Materials.GetBaseMapShader());
    }
    Shader* first = AddShader("Nature/Terrain/Specular");
    Shader* add = AddShader("Hidden/TerrainEngine/Splatmap/Specular-AddPass");
    Shader* base = AddShader("Hidden/TerrainEngine/Splatmap/Specular-Base");
    LogCapture log;
    // The change of type is what makes the same materials object look up shaders again and drop
    // the Diffuse fallbacks.
    Update(nullptr, 2);
    EXPECT_EQ(0, log.Count(kShaderError));
    EXPECT_EQ(first, m_Materials.GetFirstPassShader());
    EXPECT_EQ(add, m_Materials.GetAddPassShader());
    EXPECT_EQ(base, m_Materials.GetBaseMapShader());
}

// The first pass's "AddPassShader" and "BaseMapShader" dependencies win over the type's names; a dependency
// naming a shader that does not exist leaves the name to find it.
TEST_F(SplatMaterialsTest, FirstPassDependenciesNameTheOtherShaders)
{
    // The property's only purpose is to make AddShader attach a runtime shader, which holds the
    // dependency list filled below.
    Shader* first = AddShader("Nature/Terrain/Diffuse", {"_Unused"});
    // Registered under the type's own add pass name, so the first half proves the dependency wins
    // over a shader that could be found, and the second half that the name is used once the
    // dependency fails.
    const Shader* namedAdd = AddShader("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    AddShader("Diffuse");
    Shader* add = AddShader("Custom/Add");
    Shader* base = AddShader("Custom/Base");
    dynamic_array<ShaderLab::ShaderDependency>& dependencies = first->GetShaderLabShader()->dependencies;
    dependencies.push_back(
        {core::string("AddPassShader", kMemTempAlloc), core::string("Custom/Add", kMemTempAlloc)});
    dependencies.push_back(
        {core::string("BaseMapShader", kMemTempAlloc), core::string("Custom/Base", kMemTempAlloc)});
    LogCapture log;
    Update(nullptr);
    EXPECT_EQ(first, m_Materials.GetFirstPassShader());
    EXPECT_EQ(add, m_Materials.GetAddPassShader());
    EXPECT_EQ(base, m_Materials.GetBaseMapShader());

    // Resolved afresh, as a terrain's new materials are.
    dependencies[0].shaderName = core::string("Custom/Missing", kMemTempAlloc);
    // A separate object is needed because m_Materials has already resolved this type. It is
    // destroyed at the end of the test body, before TearDown frees the shaders.
    TerrainSplatMaterials again;
    again.Update(nullptr, nullptr, TerrainSplatMaterials::GetShaderNames(1), TerrainColor32(), 0.5f);
    EXPECT_EQ(namedAdd, again.GetAddPassShader());
    EXPECT_EQ(base, again.GetBaseMapShader());
    EXPECT_EQ(0, log.Count(kShaderError));
}

// One pass per alphamap, at least one and at most eight, each queued one after the previous.
TEST_F(SplatMaterialsTest, PassesFollowTheAlphamapCount)
{
    AddShader("Nature/Terrain/Diffuse");
    AddShader("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    AddShader("Diffuse");
    struct Case
    {
        // A value of -1 stands for passing no terrain data at all.
        int32_t alphamaps;
        size_t passes;
    };
    // The order matters because the materials object is reused: going from 9 alphamaps to 2 checks
    // that the list shrinks from eight passes to two.
    for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{3, 3}, Case{9, 8}, Case{2, 2}})
    {
        Update(c.alphamaps < 0 ? nullptr : &NewData(size_t(c.alphamaps)));
        dynamic_array<Material*> list(kMemTempAlloc);
        m_Materials.FillMaterialList(list);
        ASSERT_EQ(c.passes, list.size()) << c.alphamaps;
        // With nine alphamaps the eight passes take queues 2000 to 2007.
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(2000 + int32_t(i), list[i]->GetCustomRenderQueue()) << c.alphamaps;
        // The base map material depends on having terrain data, not on alphamaps: zero alphamaps
        // still produce one, null data does not.
        EXPECT_EQ(c.alphamaps >= 0, m_Materials.GetBaseMapMaterial() != nullptr) << c.alphamaps;
    }
}

// A shader with _Splat1 but no _Smoothness0 still has bit 4, so layer 0's smoothness is written; the
// legacy specular reaches the passes and the base map by their own bits.
TEST_F(SplatMaterialsTest, PropertyFlagsAndLayerValues)
{
    AddShader("Nature/Terrain/Diffuse", {"_Splat0", "_Splat1", "_Metallic0", "_Control", "_SpecColor"});
    AddShader("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass");
    // The base map ends up with this shader, the only one here that declares _Shininess.
    AddShader("Diffuse", {"_Shininess"});
    TerrainData& data = NewData(1);
    SplatPrototype layer;
    layer.smoothness = 0.25f;
    // The fourth component is the metallic value, expected later as 0.75 in _Metallic0.
    layer.specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.75f);
    layer.tileSize = Vector2f(4, 8);
    layer.tileOffset = Vector2f(1, 2);
    data.GetSplatDatabase().GetSplats().push_back(layer);
    Update(&data);
    const uint32_t flags = m_Materials.GetPropertyFlags();
    // The comparison is exact, so declaring another recognised property on these shaders would
    // also change the expected value.
    EXPECT_EQ(0x1u | 0x8u | 0x10u | (1u << 21) | (1u << 22) | (1u << 25), flags);

    Material* pass = m_Materials.GetPassMaterial(0);
    ASSERT_NE(nullptr, pass);
    EXPECT_FLOAT_EQ(0.25f, pass->GetFloat(FastPropertyName::IDFromString("_Smoothness0")));
    EXPECT_FLOAT_EQ(0.75f, pass->GetFloat(FastPropertyName::IDFromString("_Metallic0")));
    // Scale is terrain size over tile size: 64 / 4 = 16 and 64 / 8 = 8. Offset is scale times tile
    // offset over terrain size: 16 * 1 / 64 and 8 * 2 / 64, both 0.25.
    const Vector4f tiling = pass->GetTextureScaleAndOffset(FastPropertyName::IDFromString("_Splat0"));
    EXPECT_FLOAT_EQ(64.0f / 4, tiling.x);
    EXPECT_FLOAT_EQ(64.0f / 8, tiling.y);
    EXPECT_FLOAT_EQ(16.0f * 1 / 64, tiling.z);
    EXPECT_FLOAT_EQ(8.0f * 2 / 64, tiling.w);
    // This is the red channel of the default TerrainColor32 that Update passes in.
    EXPECT_FLOAT_EQ(127.0f / 255, pass->GetColor(FastPropertyName::IDFromString("_SpecColor")).r);
    EXPECT_FLOAT_EQ(0.5f,
                    m_Materials.GetBaseMapMaterial()->GetFloat(FastPropertyName::IDFromString("_Shininess")));
}
