// The sky drawn as a cube of six passes or as a sphere of every pass, the sphere's shape, and the sun
// values skybox shaders read.
#include "Runtime/RenderLoops/Skybox/Skybox.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <cmath>

namespace
{
class SkyboxDrawing : public CameraRenderingScene
{
protected:
    void TearDown() override
    {
        ReleaseSkyboxBuffers();
        for (Material* material : m_Materials)
            Object::DestroyAndFree(material);
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
        CameraRenderingScene::TearDown();
    }
    Material* MakeSkyMaterial(int passes)
    {
        ShaderLab::SubShader* subShader = shaderlabtest::MakeSubShader({shaderlabtest::MakePass()});
        for (int i = 1; i < passes; ++i)
            subShader->AddPass(shaderlabtest::MakePass());
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(subShader);
        Shader* shader = Shader::CreateFromCode("Test/Sky");
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Materials.push_back(material);
        return material;
    }
    BuiltinVector Vector(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return index >= 0 ? device->GetBuiltinVector(index) : BuiltinVector{};
    }

private:
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
};
} // namespace

// Six passes: one face of the cube each, six vertices a face in face order. Five: the whole sphere once
// for each pass.
TEST_F(SkyboxDrawing, SixPassesDrawTheCubeFacesOtherwiseTheSphereForEachPass)
{
    Camera* camera = AddCamera("A");
    DrawSkybox(MakeSkyMaterial(6), *camera);
    ASSERT_EQ(device->draws.size(), 6u);
    for (uint32_t face = 0; face < 6; ++face)
    {
        ASSERT_EQ(device->draws[face].ranges.size(), 1u);
        EXPECT_EQ(device->draws[face].ranges[0].firstVertex, face * 6);
        EXPECT_EQ(device->draws[face].ranges[0].vertexCount, 6u);
        EXPECT_EQ(device->draws[face].streams[0].stride, 24u);
    }

    device->draws.clear();
    DrawSkybox(MakeSkyMaterial(5), *camera);
    ASSERT_EQ(device->draws.size(), 5u);
    uint32_t sphereVertices = 0;
    BuildSkyboxSphere(std::vector<SkyboxSphereVertex>(kSkyboxSphereMaxVertices).data(), kSkyboxSphereMaxVertices,
                      &sphereVertices);
    for (const DrawRecordingDevice::Draw& draw : device->draws)
    {
        EXPECT_EQ(draw.ranges[0].vertexCount, sphereVertices);
        EXPECT_EQ(draw.streams[0].stride, 28u);
    }
    DrawSkybox(nullptr, *camera);
    EXPECT_EQ(device->draws.size(), 5u) << "nothing without a material";
}

// On the unit sphere the band within 0.25 of the horizon has as much area as the two caps beyond 0.75,
// but it is split twice more: it holds more triangles.
TEST_F(SkyboxDrawing, TheSphereIsFinerNearTheHorizon)
{
    std::vector<SkyboxSphereVertex> vertices(kSkyboxSphereMaxVertices);
    uint32_t count = 0;
    BuildSkyboxSphere(vertices.data(), uint32_t(vertices.size()), &count);
    ASSERT_GT(count, 512u * 3) << "more than the uniform subdivision's 512 triangles";
    ASSERT_EQ(count % 3, 0u);
    int horizon = 0;
    int poles = 0;
    for (uint32_t t = 0; t < count; t += 3)
    {
        const float y = (vertices[t].y + vertices[t + 1].y + vertices[t + 2].y) / 3.0f;
        horizon += std::fabs(y) <= 0.25f;
        poles += std::fabs(y) >= 0.75f;
        for (uint32_t i = t; i < t + 3; ++i)
            EXPECT_NEAR(std::sqrt(vertices[i].x * vertices[i].x + vertices[i].y * vertices[i].y +
                                  vertices[i].z * vertices[i].z),
                        1.0f, 1e-5f);
    }
    EXPECT_GT(horizon, 2 * poles);
}

// Without a sun, skybox shaders see the light along -z and black.
TEST_F(SkyboxDrawing, WithoutASunTheLightPointsAlongMinusZAndIsBlack)
{
    int colorIndex = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", &colorIndex));
    device->SetBuiltinVector(colorIndex, BuiltinVector{1, 1, 1, 1});
    SetSkyboxLightingValues(*device);
    const BuiltinVector position = Vector("_WorldSpaceLightPos0");
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.z, -1.0f);
    EXPECT_EQ(position.w, 0.0f);
    const BuiltinVector color = Vector("_LightColor0");
    EXPECT_EQ(color.x, 0.0f);
    EXPECT_EQ(color.w, 0.0f);
}
