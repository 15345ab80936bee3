#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A unit quad with one sub-mesh per index list, in the given topologies.
Mesh* MakeRendererMesh(const std::vector<std::vector<uint16_t>>& subMeshes, const std::vector<uint32_t>& topologies,
                       bool tangentsAndTwoUVs = false)
{
    Mesh* mesh = Mesh::CreateFromCode();
    const Vector3f positions[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    mesh->SetPositions(positions, 4);
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 4);
    if (tangentsAndTwoUVs)
    {
        const Vector4f tangents[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
        mesh->SetTangents(tangents, 4);
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        mesh->SetTexCoords(0, uv, 2, 4);
        mesh->SetTexCoords(1, uv, 2, 4);
    }
    mesh->ResizeSubMeshList(uint32_t(subMeshes.size()), false);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        EXPECT_TRUE(mesh->SetIndices(subMeshes[s].data(), uint32_t(subMeshes[s].size()), int(s), topologies[s], true));
    return mesh;
}

class ParticleRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        renderer = static_cast<ParticleSystemRenderer*>(
            AddComponent(*host, ParticleSystemRenderer::GetClassTypeRecord()));
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override
    {
        DestroyObjectImmediateChecked(host, true);
        for (Mesh* mesh : meshes)
            Object::DestroyAndFree(mesh);
    }
    Mesh* Keep(Mesh* mesh)
    {
        meshes.push_back(mesh);
        return mesh;
    }

    GameObject* host = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    std::vector<Mesh*> meshes;
};
} // namespace

TEST_F(ParticleRendererTest, DefaultsMaterialSlotsAndClamps)
{
    EXPECT_EQ(renderer->GetRendererType(), Renderer::kRendererParticleSystem);
    EXPECT_EQ(renderer->GetShadowCastingMode(), 0);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetLightProbeUsage(), 0);
    EXPECT_EQ(renderer->GetReflectionProbeUsage(), 0);

    // One slot grows to two (particles and trails); three stay three.
    for (int before : {0, 1, 2, 3})
    {
        renderer->SetMaterialCount(before);
        renderer->PostLoad(kPostLoadDefault);
        EXPECT_EQ(renderer->GetMaterialCount(), before <= 1 ? 2 : before) << before;
    }

    struct Case
    {
        float min, max, normal;
        float expectMin, expectMax, expectNormal;
    } cases[] = {
        {-1, 0.5f, 1, 0, 0.5f, 1},
        {0.3f, 0.1f, -2, 0.3f, 0.3f, 0},
        {0.1f, 0.9f, 1.5f, 0.1f, 0.9f, 1},
    };
    for (const Case& c : cases)
    {
        ParticleRendererSettings& s = renderer->GetSettings();
        s.m_MinParticleSize = c.min;
        s.m_MaxParticleSize = c.max;
        s.m_NormalDirection = c.normal;
        renderer->CheckConsistency();
        EXPECT_EQ(s.m_MinParticleSize, c.expectMin);
        EXPECT_EQ(s.m_MaxParticleSize, c.expectMax);
        EXPECT_EQ(s.m_NormalDirection, c.expectNormal);
    }
}

TEST_F(ParticleRendererTest, MeshesWithOneSubMeshArePackedToTheFront)
{
    Mesh* two = Keep(MakeRendererMesh({{0, 1, 2}, {1, 3, 2}}, {kPrimitiveTriangles, kPrimitiveTriangles}));
    Mesh* strip = Keep(MakeRendererMesh({{0, 1, 2, 3}}, {kPrimitiveTriangleStrip}));
    Mesh* plain = Keep(MakeRendererMesh({{0, 1, 2}}, {kPrimitiveTriangles}));
    ParticleRendererSettings& s = renderer->GetSettings();
    s.m_Mesh.SetInstanceID(two->GetInstanceID());
    s.m_Mesh1.SetInstanceID(strip->GetInstanceID());
    s.m_Mesh3.SetInstanceID(plain->GetInstanceID());
    renderer->PostLoad(kPostLoadDefault);
    ASSERT_EQ(renderer->GetResolvedMeshCount(), 2);
    EXPECT_EQ(renderer->GetResolvedMesh(0), strip);
    EXPECT_EQ(renderer->GetResolvedMesh(1), plain);
    EXPECT_EQ(renderer->GetConvertedIndices(0).size(), 6u) << "the strip becomes two triangles";
    EXPECT_TRUE(renderer->GetConvertedIndices(1).empty());
    EXPECT_FLOAT_EQ(renderer->GetLargestMeshExtent(), std::sqrt(2.0f));

    // A deleted mesh leaves the list at once.
    meshes.erase(std::find(meshes.begin(), meshes.end(), strip));
    DestroyObjectImmediateChecked(strip, true);
    ASSERT_EQ(renderer->GetResolvedMeshCount(), 1);
    EXPECT_EQ(renderer->GetResolvedMesh(0), plain);
    EXPECT_TRUE(renderer->GetConvertedIndices(0).empty());
}

TEST_F(ParticleRendererTest, StreamsFollowTheModeAndTheFirstMesh)
{
    renderer->UpdateVertexStreams();
    EXPECT_EQ(renderer->GetVertexStreams().layout.stride, 36);

    Mesh* mesh = Keep(MakeRendererMesh({{0, 1, 2}}, {kPrimitiveTriangles}, true));
    ParticleRendererSettings& s = renderer->GetSettings();
    s.m_RenderMode = kParticleRenderMesh;
    s.m_Mesh.SetInstanceID(mesh->GetInstanceID());
    renderer->RefreshMeshes();
    renderer->UpdateVertexStreams();
    EXPECT_EQ(renderer->GetVertexStreams().layout.stride, 68);
    EXPECT_EQ(renderer->GetVertexStreams().streamsHash, 0u);
}

TEST_F(ParticleRendererTest, MaskPropertyAndStoredForm)
{
    const int32_t name = FastPropertyName::IDFromString("_MaskInteractionEnabled");
    for (int mask : {1, 0, 2})
    {
        renderer->GetSettings().m_MaskInteraction = mask;
        renderer->UpdateMaskProperty();
        const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
        ASSERT_NE(sheet, nullptr);
        const int index = sheet->FindPropertyIndex(name, ShaderPropertySheet::kFloat);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sheet->GetFloat(index), mask != 0 ? 1.0f : 0.0f) << mask;
    }

    // The whole component through the streamed back ends; a changed mode forces a stream rebuild.
    ParticleRendererSettings& s = renderer->GetSettings();
    s.m_RenderMode = kParticleRenderStretch;
    s.m_LengthScale = 7;
    s.m_UseCustomVertexStreams = true;
    renderer->SetMaterialCount(2);
    renderer->UpdateVertexStreams();
    dynamic_array<uint8_t> bytes = WriteObject(*renderer);
    GameObject* other =
        static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    auto* read = static_cast<ParticleSystemRenderer*>(AddComponent(*other, ParticleSystemRenderer::GetClassTypeRecord()));
    ReadObject(*read, bytes);
    EXPECT_EQ(read->GetSettings().m_RenderMode, kParticleRenderStretch);
    EXPECT_EQ(read->GetSettings().m_LengthScale, 7.0f);
    EXPECT_EQ(read->GetMaterialCount(), 2);
    EXPECT_FALSE(read->GetVertexStreams().activeStreamsCustom);
    read->UpdateVertexStreams();
    EXPECT_NE(read->GetVertexStreams().streamsHash, 0u);
    DestroyObjectImmediateChecked(other, true);
}
