// The graphics start-up warms up the collections the graphics settings preload: a collection naming the
// shared assets' unlit shader has that shader loaded, its pass's programs made and one triangle drawn on
// the device before any scene or frame; references that do not resolve are passed over.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class PlayerWarmUpOnMesa : public PlayerOnMesaDevice
{
};

constexpr int32_t kCollectionID = 5100;
// The shared assets' "Unlit/Texture".
constexpr int32_t kUnlitShaderID = 5;

// The global managers reach the shared assets as their second file and hold one collection with the
// unlit shader's plain variant and a shader that is not there; the settings preload it after a
// reference to nothing.
fs::path MakePreloadingBundle()
{
    std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    managers = Replaced(managers, "\"path\": \"library/plimo default resources\"\n  }",
                        "\"path\": \"library/plimo default resources\"\n  },\n  {\"path\": \"sharedassets0.assets\"}");
    const std::string variant = "{\"m_Keywords\": \"\", \"m_PassType\": 0}";
    const std::string collection =
        R"({"localIdentifier": )" + std::to_string(kCollectionID) +
        R"(, "classID": 200, "className": "ShaderVariantCollection", "version": 1, "fields": [
  {"name": "m_Name", "type": "string", "value": "Preloaded Variants"},
  {"name": "m_Shaders", "type": "map", "element": {"type": "pair", "fields": [
    {"name": "first", "type": "PPtr<Shader>"},
    {"name": "second", "type": "vector", "element": {"type": "ShaderVariant", "fields": [
      {"name": "m_Keywords", "type": "string"}, {"name": "m_PassType", "type": "int"}]}}]},
   "value": [{"first": {"fileID": 2, "pathID": )" +
        std::to_string(kUnlitShaderID) + R"(}, "second": [)" + variant + R"(]},
             {"first": {"fileID": 2, "pathID": 999999}, "second": [)" + variant + R"(]}]}]},
  )";
    managers = Replaced(managers, " \"objects\": [\n", " \"objects\": [\n" + collection);
    managers = Replaced(managers,
                        "\"type\": \"PPtr<ShaderVariantCollection>\"\n     },\n     \"value\": []",
                        "\"type\": \"PPtr<ShaderVariantCollection>\"\n     },\n     \"value\": [{\"fileID\": 0, "
                        "\"pathID\": 777777}, {\"fileID\": 0, \"pathID\": " +
                            std::to_string(kCollectionID) + "}]");
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    return MakeBundle("PreloadedVariants", files, false);
}

template <class T>
T* FindOnly()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(T::GetClassTypeRecord(), ids);
    EXPECT_EQ(ids.size(), 1u);
    return ids.empty() ? nullptr : static_cast<T*>(Object::IDToPointer(ids[0]));
}

Shader* FindLoadedShader(const char* name)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(Shader::GetClassTypeRecord(), ids);
    for (int32_t id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointer(id));
        if (std::string(shader->GetName()) == name)
            return shader;
    }
    return nullptr;
}

GpuProgram* VertexProgramOf(Shader& shader)
{
    ShaderLab::RuntimeShader* lab = shader.GetShaderLabShader();
    if (lab == nullptr)
        return nullptr;
    ShaderLab::Program* program =
        lab->GetSubShader(0).GetPass(0)->GetState().GetProgram(ShaderLab::kProgramStageVertex);
    return program != nullptr && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0)->GetGpuProgram()
                                                                    : nullptr;
}
} // namespace

TEST_F(PlayerWarmUpOnMesa, ThePreloadedVariantsAreMadeBeforeTheFirstScene)
{
    if (RunCaseInOwnProcess())
        return;
    static const std::string bundle = MakePreloadingBundle().string();
    StartPlayerWithGraphics(bundle.c_str());
    ASSERT_EQ(&CurrentGfxDevice(), static_cast<GfxDevice*>(device));
    ASSERT_EQ(GetGraphicsSettings().m_PreloadedShaders.size(), 2u);

    ShaderVariantCollection* collection = FindOnly<ShaderVariantCollection>();
    ASSERT_NE(collection, nullptr);
    EXPECT_STREQ(collection->GetName(), "Preloaded Variants");
    EXPECT_TRUE(collection->IsWarmedUp());
    ASSERT_EQ(collection->GetShaders().size(), 2u);

    // No scene is loaded and no frame has run: the warm-up alone brought the shader in, had the device
    // make its program and drew its one triangle; the missing shader drew nothing.
    Shader* unlit = FindLoadedShader("Unlit/Texture");
    ASSERT_NE(unlit, nullptr);
    EXPECT_NE(VertexProgramOf(*unlit), nullptr);
    const GfxDeviceStats::DrawStats draws = device->GetFrameStats().GetDraw();
    EXPECT_EQ(draws.calls, 1);
    EXPECT_EQ(draws.triangles, 1);
    EXPECT_EQ(draws.vertices, 3);
    EXPECT_FALSE(device->IsInsideFrame()) << "the warm-up's own frame is closed";
    EXPECT_TRUE(PlayerShutdown());
}

// Without preloaded collections the same shader is not loaded and nothing is drawn at start-up.
TEST_F(PlayerWarmUpOnMesa, WithoutPreloadedVariantsNothingIsMadeAhead)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(PLIMO_SAMPLE_BUNDLE);
    EXPECT_TRUE(GetGraphicsSettings().m_PreloadedShaders.empty());
    EXPECT_EQ(FindLoadedShader("Unlit/Texture"), nullptr);
    EXPECT_EQ(device->GetFrameStats().GetDraw().calls, 0);
    EXPECT_TRUE(PlayerShutdown());
}
