/*
 * Tests the particle renderer: its defaults and clamps, which meshes it takes, the layout of its
 * vertex streams, its mask property, its stored form and its bounds. The fixture gives each test a
 * GameObject with a renderer. Tests change the settings by reference and then call the step that
 * picks the change up, such as PostLoad, RefreshMeshes or UpdateVertexStreams. World bounds come
 * from a stored box, and the local box is worked out from it through the inverse of the transform.
 */
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A unit quad with one sub-mesh per index list, in the given topologies.
Mesh* MakeRendererMesh(const std::vector<std::vector<uint16_t>>& subMeshes,
                       const std::vector<uint32_t>& topologies, bool tangentsAndTwoUVs = false)
{
    Mesh* mesh = Mesh::CreateFromCode();
    // The corners run from 0 to 2, so the half size is 1 on x and y and the centre lies sqrt(2)
    // from each corner.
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
    // The sub-meshes have to exist before SetIndices can address them by number.
    mesh->ResizeSubMeshList(uint32_t(subMeshes.size()), false);
    for (size_t s = 0; s < subMeshes.size(); ++s)
        EXPECT_TRUE(mesh->SetIndices(subMeshes[s].data(), uint32_t(subMeshes[s].size()), int(s),
                                     topologies[s], true));
    return mesh;
}

// Owns a host with the renderer and the meshes given to Keep. A test that destroys one of those
// meshes itself has to take it out of the list first, or TearDown would destroy it a second time.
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
        // The host goes first and takes the renderer with it, while the meshes the renderer points
        // to still exist.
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
        // The minimum is held at 0 or more, the maximum at the minimum or more, and the normal
        // direction between 0 and 1. So 0.3 and 0.1 become 0.3 and 0.3: the maximum gives way.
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
    // The mesh with two sub-meshes is passed over and the third slot stays empty, so strip and
    // plain move from the second and fourth slots to places 0 and 1.
    s.m_Mesh.SetInstanceID(two->GetInstanceID());
    s.m_Mesh1.SetInstanceID(strip->GetInstanceID());
    s.m_Mesh3.SetInstanceID(plain->GetInstanceID());
    renderer->PostLoad(kPostLoadDefault);
    ASSERT_EQ(renderer->GetResolvedMeshCount(), 2);
    EXPECT_EQ(renderer->GetResolvedMesh(0), strip);
    EXPECT_EQ(renderer->GetResolvedMesh(1), plain);
    EXPECT_EQ(renderer->GetConvertedIndices(0).size(), 6u) << "the strip becomes two triangles";
    // A triangle list needs no conversion, and its empty array marks that.
    EXPECT_TRUE(renderer->GetConvertedIndices(1).empty());
    EXPECT_FLOAT_EQ(renderer->GetLargestMeshExtent(), std::sqrt(2.0f));

    // A deleted mesh leaves the list at once.
    meshes.erase(std::find(meshes.begin(), meshes.end(), strip));
    // Destroying the mesh is enough: no refresh is called here, and the converted indices move up
    // with the meshes, so place 0 now has plain and its empty array.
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
    // The streams depend on the resolved meshes, so these are refreshed first; the other order
    // would lay the streams out before the mesh is known.
    renderer->RefreshMeshes();
    renderer->UpdateVertexStreams();
    // Mesh mode with tangents and two UV sets widens a vertex from 36 to 68 bytes. The hash stays
    // 0 as no custom streams are in use.
    EXPECT_EQ(renderer->GetVertexStreams().layout.stride, 68);
    EXPECT_EQ(renderer->GetVertexStreams().streamsHash, 0u);
}

TEST_F(ParticleRendererTest, MaskPropertyAndStoredForm)
{
    const int32_t name = FastPropertyName::IDFromString("_MaskInteractionEnabled");
    // 0 comes after 1 to show that the property is turned off again; 2 shows that a value other
    // than 1 also counts as on.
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
    GameObject* other = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    auto* read = static_cast<ParticleSystemRenderer*>(
        AddComponent(*other, ParticleSystemRenderer::GetClassTypeRecord()));
    ReadObject(*read, bytes);
    EXPECT_EQ(read->GetSettings().m_RenderMode, kParticleRenderStretch);
    EXPECT_EQ(read->GetSettings().m_LengthScale, 7.0f);
    EXPECT_EQ(read->GetMaterialCount(), 2);
    // Reading does not build the streams: the stored custom setting reaches them with the next
    // UpdateVertexStreams, and then the hash is no longer 0.
    EXPECT_FALSE(read->GetVertexStreams().activeStreamsCustom);
    read->UpdateVertexStreams();
    EXPECT_NE(read->GetVertexStreams().streamsHash, 0u);
    DestroyObjectImmediateChecked(other, true);
}

TEST(ParticleLocalBounds, ThroughTheTransformsInverse)
{
    // Same world box, two frames: with scale 2 the centre is (12 - 10) / 2 = 1 and the extent 2 /
    // 2 = 1; with the position alone they are 2 and 2.
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Matrix4x4f moved;
    moved.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1));
    // A quarter turn about z. The box centre is 3 away on world y, which is local x, and the
    // extents 1 and 2 on x and y change places.
    Matrix4x4f turned;
    turned.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.70710677f, 0.70710677f));
    Matrix4x4f flat;
    // A scale of 0 on one axis leaves no inverse, and the result then is an empty box at the
    // origin, not infinite or undefined numbers.
    flat.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 0));
    Matrix4x4f zero;
    std::memset(&zero, 0, sizeof(zero));
    struct Case
    {
        const char* name;
        const Matrix4x4f* toWorld;
        AABB world;
        Vector3f centre, extent;
    } cases[] = {
        {"hierarchy scaling", &scaled, {{12, 0, 0}, {2, 2, 2}}, {1, 0, 0}, {1, 1, 1}},
        {"position only", &moved, {{12, 0, 0}, {2, 2, 2}}, {2, 0, 0}, {2, 2, 2}},
        {"turned a quarter", &turned, {{10, 3, 0}, {1, 2, 3}}, {3, 0, 0}, {2, 1, 3}},
        {"flat", &flat, {{1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
        {"zero", &zero, {{1, 1, 1}, {1, 1, 1}}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AABB local;
        ComputeParticleLocalBounds(c.world, *c.toWorld, local);
        EXPECT_NEAR(local.m_Center.x, c.centre.x, 1e-5f);
        EXPECT_NEAR(local.m_Center.y, c.centre.y, 1e-5f);
        EXPECT_NEAR(local.m_Center.z, c.centre.z, 1e-5f);
        EXPECT_NEAR(local.m_Extent.x, c.extent.x, 1e-5f);
        EXPECT_NEAR(local.m_Extent.y, c.extent.y, 1e-5f);
        EXPECT_NEAR(local.m_Extent.z, c.extent.z, 1e-5f);
    }
}

TEST_F(ParticleRendererTest, TransformJobKeepsTheSystemsWorldBox)
{
    Transform* transform = host->QueryComponent<Transform>();
    ASSERT_NE(transform, nullptr);
    transform->SetLocalPosition(Vector3f(10, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));

    // Without a particle system: a point at the transform.
    const AABB& alone = renderer->GetUpdatedWorldAABB();
    EXPECT_EQ(alone.m_Center.x, 10.0f);
    EXPECT_EQ(alone.m_Extent.x, 0.0f);

    auto* system = static_cast<ParticleSystem*>(AddComponent(*host, ParticleSystem::GetClassTypeRecord()));
    ASSERT_NE(system, nullptr);
    renderer->SetStoredBounds(AABB(Vector3f(12, 0, 0), Vector3f(2, 2, 2)));
    system->GetSettings().scalingMode = kHierarchyScaling;
    // The same position is written again, so that a transform change follows the new box and mode;
    // the getters then work from both.
    transform->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(renderer->GetUpdatedWorldAABB().m_Extent.x, 2.0f)
        << "the stored box, not the local box carried back";
    EXPECT_NEAR(renderer->GetUpdatedLocalAABB().m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(renderer->GetUpdatedWorldMatrix().Get(0, 0), 2.0f, 1e-5f);

    system->GetSettings().scalingMode = kLocalScaling;
    transform->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_NEAR(renderer->GetUpdatedLocalAABB().m_Extent.x, 2.0f, 1e-5f)
        << "scale left out of the local frame";
    EXPECT_NEAR(renderer->GetUpdatedLocalAABB().m_Center.x, 2.0f, 1e-5f);

    // Turned by 45 degrees the local box grows, and the world box still is the stored one.
    transform->SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    // The half size along a turned axis is 2 cos 45 + 2 sin 45 = 2.83. Carrying that box back to
    // the world would widen it again, to 4, which is why the stored box is kept.
    EXPECT_NEAR(renderer->GetUpdatedLocalAABB().m_Extent.x, 2.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_EQ(renderer->GetUpdatedWorldAABB().m_Extent.x, 2.0f);
    EXPECT_EQ(renderer->GetUpdatedWorldAABB().m_Center.x, 12.0f);
}
