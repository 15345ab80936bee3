// The materials render features keep for the graphics settings' built-in shaders.
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

namespace
{
class BuiltinShaderMaterials : public CameraRenderingScene
{
protected:
    void TearDown() override
    {
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
        CameraRenderingScene::TearDown();
    }
    Shader* MakeShader(int passes)
    {
        ShaderLab::SubShader* subShader = shaderlabtest::MakeSubShader({shaderlabtest::MakePass()});
        for (int i = 1; i < passes; ++i)
            subShader->AddPass(shaderlabtest::MakePass());
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(subShader);
        Shader* shader = Shader::CreateFromCode("Test/Feature");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        return shader;
    }

    LogCapture log;

private:
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
};
} // namespace

// A one-pass shader given to a feature needing two is reported every time and gives no material; a
// feature that had a material keeps it with its earlier shader.
TEST_F(BuiltinShaderMaterials, AShaderWithTooFewPassesIsReportedAndLeavesTheSlot)
{
    Shader* onePass = MakeShader(1);
    Material* material = nullptr;
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(EnsureBuiltinShaderMaterial(onePass->GetInstanceID(), material, 2), nullptr);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 2);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].instanceID, onePass->GetInstanceID());

    Shader* twoPass = MakeShader(2);
    ASSERT_EQ(EnsureBuiltinShaderMaterial(twoPass->GetInstanceID(), material, 2), twoPass);
    Material* made = material;
    EXPECT_EQ(EnsureBuiltinShaderMaterial(onePass->GetInstanceID(), material, 2), nullptr);
    EXPECT_EQ(material, made);
    EXPECT_EQ(material->GetShader(), twoPass);
    EXPECT_EQ(EnsureBuiltinShaderMaterial(0, material, 1), nullptr) << "no shader: nothing, no message";
    EXPECT_EQ(log.Count("This custom render path shader needs to have at least 2 passes."), 3);
    Object::DestroyAndFree(material);
}

// Pointing the settings at another shader keeps the material object and switches its shader; the
// material is a hidden built-in one.
TEST_F(BuiltinShaderMaterials, AnotherShaderSwitchesTheSameMaterial)
{
    Shader* first = MakeShader(1);
    Shader* second = MakeShader(1);
    Material* material = nullptr;
    ASSERT_EQ(EnsureBuiltinShaderMaterial(first->GetInstanceID(), material, 1), first);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetHideFlags(), 61u);
    Material* made = material;
    EXPECT_EQ(EnsureBuiltinShaderMaterial(second->GetInstanceID(), material, 1), second);
    EXPECT_EQ(material, made);
    EXPECT_EQ(material->GetShader(), second);
    Object::DestroyAndFree(material);
}

// A settings entry of mode 0 keeps its feature off even with a usable shader; every other mode draws with
// the entry's shader alike, and none draws without one.
TEST_F(BuiltinShaderMaterials, AnEntryOfModeZeroIsOffAndEveryOtherModeUsesItsShader)
{
    Shader* shader = MakeShader(1);
    const struct
    {
        int32_t mode;
        int32_t shaderInstanceID;
        bool drawn;
    } cases[] = {{0, shader->GetInstanceID(), false},
                 {1, shader->GetInstanceID(), true},
                 {2, shader->GetInstanceID(), true},
                 {2, 0, false}};
    for (const auto& c : cases)
    {
        Material* material = nullptr;
        const BuiltinShaderSettings setting{c.mode, c.shaderInstanceID};
        EXPECT_EQ(EnsureBuiltinShaderMaterial(setting, material, 1), c.drawn ? shader : nullptr) << c.mode;
        EXPECT_EQ(material != nullptr, c.drawn) << c.mode;
        if (material != nullptr)
            Object::DestroyAndFree(material);
    }
    EXPECT_EQ(log.Entries().size(), 0u);
}
