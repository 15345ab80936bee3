/*
 * Exercises the terrain component without rendering: its defaults, the per-camera renderer
 * entries, pending data changes, lightmap offsets, bounds and reading of older files. Entry ages
 * are counted in frames, and the fixture replaces the game time source with one that reads
 * s_ComponentTestFrame, so tests move time by assigning to it. Changes to the data reach a terrain
 * only through OnTerrainDataChanged here, which either collects flags for ApplyPendingChanges or
 * flushes at once. Objects made by the helpers are registered with the fixture and destroyed by
 * it.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The frame number the terrain sees. It is static because the time source's lambda captures
// nothing.
int32_t s_ComponentTestFrame = 0;

class TerrainComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static state outlasts a test, and the camera entry test leaves this at 101, so each test
        // starts again from 0.
        s_ComponentTestFrame = 0;
        GameTimeSource source;
        source.frameCount = [] { return s_ComponentTestFrame; };
        SetGameTimeSource(source);
    }
    // Terrains go first, since their camera entries hold plain camera pointers and they refer to
    // data and materials in m_Objects. The default time source returns last.
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        SetGameTimeSource(GameTimeSource());
    }
    // The level count fixes the resolution: 3 levels, for instance, make 129 x 129 samples. The
    // fixture keeps ownership of the result.
    TerrainData& NewData(int32_t levels = 2)
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(data);
        data->GetHeightmap().Reset(levels, Vector3f(4, 50, 4));
        return *data;
    }
    // The component belongs to its game object, so only the latter is registered. data may be
    // null, which gives a terrain without heights.
    Terrain& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = NewGameObjectWithComponents("Ground", "Transform", "Terrain", nullptr);
        m_GameObjects.push_back(gameObject);
        static_cast<Transform*>(gameObject->GetTransformComponent())->SetPosition(position);
        Terrain& terrain = *gameObject->QueryComponent<Terrain>();
        terrain.SetTerrainData(data);
        return terrain;
    }
    // The camera is a bare object with no game object around it, so it is registered in m_Objects
    // and freed directly.
    Camera& NewCamera()
    {
        Camera* camera =
            static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(camera);
        return *camera;
    }
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
} // namespace

// A fresh terrain has the documented values; reset brings them back and keeps the data and template.
TEST_F(TerrainComponentTest, ResetRestoresDefaultsAndKeepsReferences)
{
    TerrainData& data = NewData();
    Terrain& terrain = NewTerrain(&data);
    EXPECT_EQ(5.0f, terrain.GetHeightmapPixelError());
    EXPECT_EQ(1000.0f, terrain.GetSplatMapDistance());
    EXPECT_EQ(5000.0f, terrain.GetTreeDistance());
    EXPECT_EQ(80.0f, terrain.GetDetailObjectDistance());
    EXPECT_EQ(1, terrain.GetReflectionProbeUsage());
    EXPECT_EQ(0xFFFFFFFFu, terrain.GetLightmapIndices());
    EXPECT_EQ(kTerrainDrawAll, terrain.GetDrawFlags());
    EXPECT_EQ(TerrainColor32(), terrain.GetLegacySpecular());
    // 0.078125 is 5 / 64, exact in binary, so plain equality works.
    EXPECT_EQ(0.078125f, terrain.GetLegacyShininess());

    terrain.SetTreeDistance(3);
    terrain.SetMaterialType(2);
    terrain.SetLightmapIndices(0x00020001);
    // The terrain serves as its own neighbour, which is enough to give slot 0 a non-zero ID for
    // the reset to clear.
    terrain.SetNeighbours(&terrain, nullptr, nullptr, nullptr);
    Mesh* quad = terrain.GetQuadMesh();
    ASSERT_NE(nullptr, quad);
    EXPECT_EQ(quad, terrain.GetQuadMesh()) << "made once";
    // The ID is kept because the pointer dangles after the reset; looking the ID up shows whether
    // the mesh still exists.
    const int32_t quadID = quad->GetInstanceID();
    terrain.ResetDefaults();
    EXPECT_EQ(5000.0f, terrain.GetTreeDistance());
    EXPECT_EQ(0, terrain.GetMaterialType());
    EXPECT_EQ(0xFFFFFFFFu, terrain.GetLightmapIndices());
    EXPECT_EQ(0, terrain.GetNeighbour(0).GetInstanceID());
    EXPECT_EQ(&data, terrain.GetTerrainData());
    EXPECT_EQ(nullptr, Object::IDToPointer(quadID)) << "reset destroys the quad mesh";
}

// Entries: none for a camera that cannot see the layer, refreshed on use, gone after more than 100
// frames, and all destroyed by a position change, by a flush, by new data but not by the same data.
TEST_F(TerrainComponentTest, CameraEntriesFollowMaskFramesPositionAndData)
{
    TerrainData& data = NewData();
    TerrainData& other = NewData();
    Terrain& terrain = NewTerrain(&data);
    terrain.GetGameObject().SetLayer(4);
    Camera& camera = NewCamera();
    Camera& second = NewCamera();

    ASSERT_NE(nullptr, terrain.GetCameraRenderers(&camera, true));
    // The terrain is on layer 4, so clearing bit 4 hides it from this camera while every other
    // layer stays visible.
    camera.SetCullingMask(~(1u << 4));
    EXPECT_EQ(nullptr, terrain.GetCameraRenderers(&camera, true)) << "the earlier entry is not handed out";
    camera.SetCullingMask(~0u);
    EXPECT_EQ(nullptr, terrain.GetCameraRenderers(&second, false)) << "not made without create";

    terrain.GetCameraRenderers(&second, true);
    s_ComponentTestFrame = 100;
    // A lookup without create still counts as use: this entry is now stamped 100, while the second
    // camera's stays at 0. At frame 100 the second is 100 old and survives; at 101 it is 101 old
    // and goes, the first being only 1 old.
    terrain.GetCameraRenderers(&camera, false);
    terrain.ExpireCameraRenderers();
    ASSERT_EQ(2u, terrain.GetAllCameraRenderers().size()) << "exactly 100 frames survive";
    s_ComponentTestFrame = 101;
    terrain.ExpireCameraRenderers();
    ASSERT_EQ(1u, terrain.GetAllCameraRenderers().size()) << "101 frames expire the unused one";
    EXPECT_EQ(&camera, terrain.GetAllCameraRenderers()[0].camera);

    // Brings the cached position up to date first, so that the next call has no change to report.
    // The entry is requested afterwards because this call may drop those present.
    terrain.UpdateCachedPosition();
    terrain.GetCameraRenderers(&camera, true);
    EXPECT_FALSE(terrain.UpdateCachedPosition());
    EXPECT_EQ(1u, terrain.GetAllCameraRenderers().size());
    // A move of a thousandth of a unit is enough to count as a change.
    static_cast<Transform*>(terrain.GetGameObject().GetTransformComponent())
        ->SetPosition(Vector3f(0, 0.001f, 0));
    EXPECT_TRUE(terrain.UpdateCachedPosition());
    EXPECT_TRUE(terrain.GetAllCameraRenderers().empty());

    terrain.GetCameraRenderers(&camera, true);
    terrain.SetTerrainData(&data);
    EXPECT_EQ(1u, terrain.GetAllCameraRenderers().size()) << "the same data keeps the entries";
    terrain.SetTerrainData(&other);
    EXPECT_TRUE(terrain.GetAllCameraRenderers().empty());

    terrain.GetCameraRenderers(&camera, true);
    // Leaves a change pending, so that the flush is seen to clear the pending flags as well as the
    // entries.
    terrain.OnTerrainDataChanged(kTerrainChangedHeights);
    terrain.OnTerrainDataChanged(kTerrainChangedFlushAll);
    EXPECT_TRUE(terrain.GetAllCameraRenderers().empty());
    EXPECT_EQ(0, terrain.GetPendingChanges());
}

// Heights at the same resolution refresh errors, a new resolution rebuilds the nodes; both pending in
// one frame are applied together and then cleared.
TEST_F(TerrainComponentTest, PendingChangesRefreshThenRebuild)
{
    TerrainData& data = NewData(2);
    Terrain& terrain = NewTerrain(&data);
    Camera& camera = NewCamera();
    // The pointer is kept across ApplyPendingChanges on purpose: the checks through it rely on the
    // tree being rebuilt in place, not replaced.
    TerrainPatchTree* tree = terrain.GetCameraRenderers(&camera, true)->patchTree;
    ASSERT_EQ(2, tree->GetLevels());

    data.GetHeightmap().Reset(3, Vector3f(4, 50, 4));
    data.GetHeightmap().RecomputeLODData(0, 0, 129, 129, true);
    // Changes gather as bits, so the second call adds to the first and neither acts before
    // ApplyPendingChanges.
    terrain.OnTerrainDataChanged(kTerrainChangedHeights);
    terrain.OnTerrainDataChanged(kTerrainChangedHeightsDeferred);
    EXPECT_EQ(kTerrainChangedHeights | kTerrainChangedHeightsDeferred, terrain.GetPendingChanges());
    terrain.ApplyPendingChanges();
    EXPECT_EQ(0, terrain.GetPendingChanges());
    EXPECT_EQ(3, tree->GetLevels());
    // Three levels below the root give 1 + 4 + 16 + 64 = 85 nodes.
    EXPECT_EQ(85u, tree->GetNodes().size());
    EXPECT_TRUE(std::isinf(tree->GetRoot().error)) << "errors read after the rebuild";
}

// The scale and offset for index 1 are applied on top of the dynamic ones: scale 2 x 0.5 = 1,
// offsets 0.5 x 0.5 + 0.1 = 0.35 and 0.5 x 0.5 + 0.2 = 0.45. Index 0 was not set and stays the
// identity. With no data the bounds shrink to a point at the terrain's position.
TEST_F(TerrainComponentTest, LightmapScaleOffsetsAndBoundsWithoutData)
{
    Terrain& terrain = NewTerrain(nullptr, Vector3f(3, 4, 5));
    terrain.SetDynamicUVST(Vector4f(2, 2, 0.5f, 0.5f));
    terrain.SetLightmapScaleOffset(Vector4f(0.5f, 0.5f, 0.1f, 0.2f), 1);
    const Vector4f dynamic = terrain.GetLightmapScaleOffset(1);
    EXPECT_FLOAT_EQ(1, dynamic.x);
    EXPECT_FLOAT_EQ(1, dynamic.y);
    EXPECT_FLOAT_EQ(0.35f, dynamic.z);
    EXPECT_FLOAT_EQ(0.45f, dynamic.w);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), terrain.GetLightmapScaleOffset(0));

    const AABB bounds = terrain.GetWorldBounds();
    EXPECT_EQ(Vector3f(3, 4, 5), bounds.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Extent);
}

// Files of version 2 have no material type of their own: a template makes it custom, else diffuse.
TEST_F(TerrainComponentTest, VersionTwoFilesTakeTheMaterialTypeFromTheTemplate)
{
    Material* material = Material::CreateMaterial(nullptr, 0);
    m_Objects.push_back(material);
    for (bool withTemplate : {true, false})
    {
        Terrain& written = NewTerrain(nullptr);
        written.SetMaterialType(0);
        if (withTemplate)
            written.SetMaterialTemplate(material);
        TypeTree tree;
        BuildTypeTree(written, tree);
        // Only the version in the type tree is changed; the bytes keep the current layout and
        // carry material type 0. The reader must therefore replace a stored value, giving 3 with a
        // template and 1 without.
        tree.GetNode(tree.Root()).m_Version = 2;
        dynamic_array<uint8_t> bytes = WriteObject(written);
        Terrain& read = NewTerrain(nullptr);
        ReadObjectByTypeTree(read, tree, bytes);
        EXPECT_EQ(withTemplate ? 3 : 1, read.GetMaterialType()) << withTemplate;

        // The counterpart: the same object read as the current version keeps its stored 0, even
        // when it has a template.
        Terrain& current = NewTerrain(nullptr);
        dynamic_array<uint8_t> same = WriteObject(written);
        ReadObject(current, same);
        EXPECT_EQ(0, current.GetMaterialType()) << "the current version keeps its type";
    }
}
