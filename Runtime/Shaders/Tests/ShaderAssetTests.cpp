// A shader's life after loading: the build from its description, the fallback to the default shader-lab
// shader, the shadow-caster pass, and the per-frame revalidation and replacement.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/TestShader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Shaders/Tests/ShaderLabTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace shaderlabtest;

namespace
{
SerializedPass& AddStoredPass(SerializedSubShader& subShader, const char* lightMode)
{
    SerializedPass& pass = *subShader.m_Passes.emplace_back();
    pass.m_ProgramMask = (1 << 1) | (1 << 2);
    for (int stage : {1, 2})
    {
        SerializedSubProgram& variant = *pass.programs[stage].m_SubPrograms.emplace_back();
        variant.m_GpuProgramType = 4;
        const char code[] = "ok";
        variant.m_Code.assign(reinterpret_cast<const uint8_t*>(code),
                              reinterpret_cast<const uint8_t*>(code) + 2);
    }
    pass.m_State.m_Tags.tags[Tag("LIGHTMODE")] = Tag(lightMode);
    return pass;
}

class ShaderAsset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.emplace();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supportedGpuProgramTypes[0] = 4;
        caps.supportedGpuProgramTypeCount = 1;
        caps.activeTier = 1;
        caps.maxTexUnits = 8;
        Shader::GetRevalidationQueue().clear();
        Shader::GetReplacementQueue().clear();
        errorRuntime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        errorRuntime->AddSubShader(MakeSubShader({MakePass({{"LIGHTMODE", "Always"}})}));
        errorShader->SetShaderLabShader(errorRuntime);
        Shader::SetErrorShader(&errorShader);
    }
    void TearDown() override
    {
        Shader::SetErrorShader(nullptr);
        errorShader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(errorRuntime, kMemShader);
        scope.reset();
    }

    std::optional<DeviceScope> scope;
    TestShader errorShader{"Hidden/Error"};
    ShaderLab::RuntimeShader* errorRuntime = nullptr;
};

TEST_F(ShaderAsset, PostLoadBuildsFreesTheDescriptionAndFindsTheShadowCaster)
{
    TestShader shader("");
    EXPECT_EQ(shader->GetShaderLabShader(), errorRuntime) << "a new shader draws with the default one";
    shader->ThreadedPostLoad();
    EXPECT_TRUE(shader->NeedsBuild()) << "marked for building while on the default shader-lab shader";
    EXPECT_EQ(shader->GetShaderLabShader(), nullptr);
    SerializedShader& parsed = shader->GetParsedForm();
    parsed.m_Name = "Test/Asset";
    SerializedSubShader& plain = *parsed.m_SubShaders.emplace_back();
    AddStoredPass(plain, "ForwardBase");
    plain.m_Tags.tags[Tag("ForceNoShadowCasting")] = Tag("True");
    SerializedSubShader& caster = *parsed.m_SubShaders.emplace_back();
    AddStoredPass(caster, "ForwardBase");
    AddStoredPass(caster, "ShadowCaster");
    shader->GetProgramBlob().push_back(1);

    shader->PostLoad();
    EXPECT_EQ(shader->GetNameString(), "Test/Asset");
    ASSERT_NE(shader->GetShaderLabShader(), nullptr);
    EXPECT_NE(shader->GetShaderLabShader(), errorRuntime);
    EXPECT_TRUE(shader->GetProgramBlob().empty());
    // The description is gone; what a later transfer sees is a fresh empty one.
    EXPECT_TRUE(shader->GetParsedForm().m_SubShaders.empty());

    const ShaderLab::RuntimeShader& runtime = *shader->GetShaderLabShader();
    ASSERT_EQ(runtime.GetSubShaderCount(), 2);
    int index = -1;
    EXPECT_EQ(shader->GetShadowCasterPass(1, &index), runtime.GetSubShader(1).GetPass(1));
    EXPECT_EQ(index, 1);
    if (!runtime.GetSubShader(0).CastsShadows())
    {
        EXPECT_EQ(shader->GetShadowCasterPass(0, &index), nullptr);
        EXPECT_EQ(index, 0);
    }
    // Built once: a second post-load without a new read changes nothing.
    const ShaderLab::RuntimeShader* before = shader->GetShaderLabShader();
    shader->PostLoad();
    EXPECT_EQ(shader->GetShaderLabShader(), before);
}

TEST_F(ShaderAsset, AnUnsupportedShaderDrawsWithTheDefaultShaderLabShader)
{
    TestShader shader("");
    shader->ThreadedPostLoad();
    SerializedShader& parsed = shader->GetParsedForm();
    parsed.m_Name = "Test/Nothing";
    SerializedPass& pass = AddStoredPass(*parsed.m_SubShaders.emplace_back(), "ForwardBase");
    pass.programs[1].m_SubPrograms[0].m_GpuProgramType = 5; // not listed by the device
    ConsoleLines console;
    shader->PostLoad();
    EXPECT_EQ(shader->GetShaderLabShader(), errorRuntime);
    const std::vector<std::string> lines = console.Get();
    const auto has = [&](const char* line)
    { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("WARNING: Shader "));
    EXPECT_TRUE(has("Unsupported: 'Test/Nothing' - Setting to default shader.\n"));
    EXPECT_TRUE(has("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"));

    // A new read of a shader on the default one is marked for building and built again.
    shader->ThreadedPostLoad();
    EXPECT_TRUE(shader->NeedsBuild());
    EXPECT_EQ(shader->GetShaderLabShader(), nullptr);
    AddStoredPass(*shader->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    shader->PostLoad();
    EXPECT_FALSE(shader->NeedsBuild());
    EXPECT_NE(shader->GetShaderLabShader(), errorRuntime);
    EXPECT_NE(shader->GetShaderLabShader(), nullptr);
}

TEST_F(ShaderAsset, PendingChangesAreDrainedOncePerFrame)
{
    TestShader healthy("");
    AddStoredPass(*healthy->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    healthy->PostLoad();
    TestShader replaced("");
    AddStoredPass(*replaced->GetParsedForm().m_SubShaders.emplace_back(), "ForwardBase");
    replaced->PostLoad();
    const ShaderLab::RuntimeShader* own = healthy->GetShaderLabShader();

    Shader::QueueForRevalidation(&healthy);
    Shader::QueueForRevalidation(nullptr);
    Shader::QueueForReplacement(&replaced);
    Shader::QueueForReplacement(nullptr);
    Shader::ProcessPendingShaderChanges();
    // A revalidated shader that keeps its sub-shaders stays on its own shader-lab shader->
    EXPECT_EQ(healthy->GetShaderLabShader(), own);
    EXPECT_EQ(replaced->GetShaderLabShader(), errorRuntime);
    int index = -1;
    EXPECT_EQ(replaced->GetShadowCasterPass(0, &index), nullptr);
    EXPECT_TRUE(Shader::GetRevalidationQueue().empty());
    EXPECT_TRUE(Shader::GetReplacementQueue().empty());
    // Nothing queued: nothing changes.
    Shader::ProcessPendingShaderChanges();
    EXPECT_EQ(healthy->GetShaderLabShader(), own);
}
} // namespace
