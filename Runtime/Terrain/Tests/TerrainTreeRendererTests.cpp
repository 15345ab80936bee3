#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 1000 × 1000 terrain whose mesh-tree prefab is 4 high with two materials, a camera looking north.
class TerrainTreeRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = New<TerrainData>();
        m_Data->GetHeightmap().Reset(2, Vector3f(15.625f, 50, 15.625f)); // 64 cells: 1000 across
        m_CameraObject = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetFarClipPlane(5000);
    }
    void TearDown() override
    {
        ClearIntermediateRendererList(m_Camera->GetIntermediateRenderers());
        SetActiveColorSpaceQuery(nullptr);
        Object::DestroyAndFree(m_Data);
        DestroyGameObjectHierarchy(*m_CameraObject);
        if (m_Prefab != nullptr)
            DestroyGameObjectHierarchy(*m_Prefab);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroyAndFree(*it);
    }
    template <class T>
    T* New()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->ResetDefaults();
        return object;
    }
    template <class T>
    T* Keep()
    {
        T* object = New<T>();
        m_Objects.push_back(object);
        return object;
    }
    void AddMeshTreePrototype()
    {
        m_Prefab = NewGameObjectWithComponents("Oak", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        Mesh* mesh = Keep<Mesh>();
        mesh->AssignBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 0.5f)));
        m_Prefab->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
        MeshRenderer* renderer = m_Prefab->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(Keep<Material>()->GetInstanceID(), 0);
        renderer->SetMaterial(Keep<Material>()->GetInstanceID(), 1);
        TreePrototype prototype;
        prototype.prefab.SetInstanceID(m_Prefab->GetInstanceID());
        Trees().GetTreePrototypes().push_back(prototype);
    }
    void AddTree(float x, float z)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 1000.0f, 0, z / 1000.0f);
        tree.widthScale = tree.heightScale = 1;
        tree.color = tree.lightmapColor = ColorRGBA8(255, 255, 255, 255);
        Trees().GetInstances().push_back(tree);
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    void PlaceCamera(const Vector3f& position)
    {
        m_CameraObject->QueryComponent<Transform>()->SetPosition(position);
    }
    // One frame: drawn, the near trees' renderers collected as a camera's culling input, and the billboards
    // of the camera's one-frame list cleared. Counts the collected renderers.
    size_t RenderFrame(TerrainTreeRenderer& trees, float treeDistance, float billboardDistance,
                       float crossFade)
    {
        trees.Render(*m_Camera, nullptr, 0, 50, 0, treeDistance, billboardDistance, crossFade);
        ClearIntermediateRendererList(m_Camera->GetIntermediateRenderers());
        m_Collected.clear();
        m_CollectedBounds.clear();
        trees.CollectRenderers(m_Collected, m_CollectedBounds);
        m_LastShadowModes.clear();
        for (const RendererCullNode& node : m_Collected)
            m_LastShadowModes.push_back(int(node.flags >> 30));
        return m_Collected.size();
    }

    TerrainData* m_Data = nullptr;
    GameObject* m_Prefab = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<int> m_LastShadowModes;
    dynamic_array<RendererCullNode> m_Collected{kMemTempAlloc};
    dynamic_array<AABB> m_CollectedBounds{kMemTempAlloc};
};

TEST_F(TerrainTreeRendererTest, UnusablePrototypesGiveARendererThatDrawsNothing)
{
    TreePrototype missing;
    Trees().GetTreePrototypes().push_back(missing);
    AddTree(500, 510);
    LogCapture log;
    Trees().RebuildPrototypes();
    TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
    EXPECT_FALSE(trees.HasDatabase());
    PlaceCamera(Vector3f(500, 1, 500));
    EXPECT_EQ(RenderFrame(trees, 100, 50, 5), 0u);
    EXPECT_TRUE(trees.GetNearList().empty());
    EXPECT_FALSE(log.Contains("Unable to find shaders used for the terrain engine."));
}

TEST_F(TerrainTreeRendererTest, NearTreesDrawAsMeshesWithTheirValuesAndFarOnesAsBillboards)
{
    AddMeshTreePrototype();
    AddTree(500, 520); // 20 ahead: full mesh
    AddTree(500, 560); // 60 ahead: in the cross-fade band
    AddTree(500, 600); // 100 ahead: billboard
    AddTree(500, 800); // past the tree distance
    Trees().RebuildPrototypes();
    LogCapture log;
    TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
    ASSERT_TRUE(trees.HasDatabase());
    // The test has no shaders: the error, and billboards without a material.
    EXPECT_EQ(1, log.Count("Unable to find shaders used for the terrain engine. Please include "
                           "Nature/Terrain/Diffuse shader in Graphics settings."));
    EXPECT_EQ(trees.GetBillboardMaterial(), nullptr);

    PlaceCamera(Vector3f(500, 1, 500));
    // Billboards from 50, a band of 20: meshes up to 70.
    const size_t drawn = RenderFrame(trees, 200, 50, 20);
    EXPECT_EQ(std::vector<uint32_t>(trees.GetNearList().begin(), trees.GetNearList().end()),
              std::vector<uint32_t>({0, 1}));
    EXPECT_EQ(std::vector<uint32_t>(trees.GetBillboardList().begin(), trees.GetBillboardList().end()),
              std::vector<uint32_t>({2}));
    ASSERT_NE(trees.GetFrameBillboardMesh(), nullptr);
    EXPECT_EQ(trees.GetFrameBillboardMesh()->GetVertexCount(), 4u);
    ASSERT_EQ(drawn, 2u) << "the two near trees' own renderers";
    // Shadows follow the fade: the band tree casts and receives none.
    EXPECT_EQ(m_LastShadowModes, std::vector<int>({1, 0}));
    EXPECT_FALSE(m_Collected[1].renderer->GetReceiveShadows());
    for (size_t k = 0; k < 2; ++k)
    {
        const BaseRenderer& renderer = *m_Collected[k].renderer;
        EXPECT_EQ(renderer.GetMaterialCount(), 2);
        EXPECT_EQ(renderer.GetSubsetIndex(1), 1) << "one sub-mesh per material";
        EXPECT_EQ(renderer.GetCustomProperties(), trees.GetTreeSheet(uint32_t(k)));
    }
    // The mesh's bounds, 4 high, on the tree's spot.
    EXPECT_EQ(m_CollectedBounds[0].m_Center, Vector3f(500, 2, 520));
    EXPECT_EQ(m_CollectedBounds[0].m_Extent, Vector3f(1, 2, 0.5f));

    // Their render nodes: the prototype's mesh, one sub-mesh per material from 0, the tree's own values,
    // batchable.
    RegisterRenderNodeCallbacks(IntermediateRenderer::kRendererType, &BuildIntermediateRendererNodes, nullptr,
                                nullptr, nullptr);
    {
        RenderNodeQueue queue;
        const int32_t visible[] = {0, 1};
        ASSERT_EQ(PrepareRenderNodes(queue, m_Collected.data(), visible, 2, 0), 2u);
        for (const RenderNode& node : queue.nodes)
        {
            EXPECT_EQ(node.materialCount, 2);
            EXPECT_EQ(node.staticBatchSubMeshStart, 0u);
            EXPECT_EQ(node.meshId, Trees().GetPrototypes()[0].mesh);
            EXPECT_EQ(node.batchKind, uint32_t(kRenderNodeBatchable | kRenderNodeNotStaticallyBatched));
            const size_t k = size_t(&node - queue.nodes.data());
            EXPECT_EQ(node.worldMatrix.GetPosition().z, 520.0f + 40.0f * float(k));
            EXPECT_EQ(node.customProperties, trees.GetTreeSheet(uint32_t(k)));
        }
    }
    ClearRenderNodeCallbacks();

    const ShaderPropertySheet* sheet = trees.GetTreeSheet(1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPropertyCount(), 6);
    const int squash = sheet->FindPropertyIndex(FastPropertyName::IDFromString("_SquashAmount"),
                                                ShaderPropertySheet::kFloat);
    ASSERT_GE(squash, 0);
    // 60 of 50..70: e = 0.5, fade 0.5.
    EXPECT_NEAR(sheet->GetFloat(squash), 0.52f, 1e-4f);
    EXPECT_EQ(trees.GetTreeSheet(2), nullptr) << "billboards get no mesh values";
}

// The level-of-detail group of the prefab under test, as the group component would give it.
const LODGroupDescription* s_TreeGroup = nullptr;

// A level-of-detail tree gets one renderer per mesh renderer of its group, placed by the instance (position,
// turn about y, scale by its width and height) and then by the renderer's own local transform, drawn in the
// levels that list it, switched by the renderer's own group set in its own provider slot.
TEST_F(TerrainTreeRendererTest, LevelOfDetailTreesGetARendererPerMeshRendererOfTheirGroup)
{
    m_Prefab = NewGameObjectWithComponents("Birch", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    GameObject* branch =
        NewGameObjectWithComponents("Branch", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Transform* branchTransform = branch->QueryComponent<Transform>();
    branchTransform->SetParent(m_Prefab->QueryComponent<Transform>());
    branchTransform->SetLocalPosition(Vector3f(1, 0, 0));
    Mesh* mesh = Keep<Mesh>();
    mesh->AssignBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
    Material* material = Keep<Material>();
    for (GameObject* part : {m_Prefab, branch})
    {
        part->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
        part->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        part->QueryComponent<MeshRenderer>()->SetMaterial(material->GetInstanceID(), 0);
    }
    const int32_t trunk = m_Prefab->QueryComponent<MeshRenderer>()->GetInstanceID();
    const int32_t twig = branch->QueryComponent<MeshRenderer>()->GetInstanceID();
    const int32_t near[] = {trunk, twig};
    const int32_t far[] = {twig};
    LODGroupLevel levels[2];
    levels[0].rendererCount = 2;
    levels[0].renderers = near;
    levels[0].screenRelativeHeight = 0.5f;
    levels[1].rendererCount = 1;
    levels[1].renderers = far;
    levels[1].screenRelativeHeight = 0.1f;
    LODGroupDescription group;
    group.instanceID = 77;
    group.levels = levels;
    group.levelCount = 2;
    group.size = 2;
    group.transform = m_Prefab->QueryComponent<Transform>();
    s_TreeGroup = &group;
    TreeDatabase::SetLODGroupLookup([](GameObject&) { return s_TreeGroup; });
    TreePrototype prototype;
    prototype.prefab.SetInstanceID(m_Prefab->GetInstanceID());
    Trees().GetTreePrototypes().push_back(prototype);
    AddTree(500, 520);
    AddTree(600, 520);
    Trees().GetInstances()[0].widthScale = 2;
    Trees().GetInstances()[0].rotation = 1.5707964f;
    Trees().RebuildPrototypes();
    ASSERT_EQ(Trees().GetPrototypes()[0].kind, int32_t(PreparedTreePrototype::kLODTree));

    {
        TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
        const dynamic_array<RendererCullNode>& entries = trees.GetLODEntries();
        ASSERT_EQ(entries.size(), 4u) << "two renderers for each of two trees";
        EXPECT_GE(trees.GetLODProviderSlot(), 1);
        struct Expected
        {
            uint8_t levels;
            Vector3f position;
        };
        // The twig sits 1 to the side, twice as far for the wide tree, turned a quarter to -z.
        const Expected expected[] = {{0x1, Vector3f(500, 0, 520)},
                                     {0x3, Vector3f(500, 0, 518)},
                                     {0x1, Vector3f(600, 0, 520)},
                                     {0x3, Vector3f(601, 0, 520)}};
        for (size_t i = 0; i < 4; ++i)
        {
            const RendererCullNode& entry = entries[i];
            EXPECT_EQ(entry.lodMask, expected[i].levels) << i;
            EXPECT_EQ(entry.lodProvider, trees.GetLODProviderSlot());
            EXPECT_EQ(entry.flags & RendererCullNode::kLODGroupIndexMask, uint32_t(1 + i / 2)) << i;
            EXPECT_EQ(entry.renderer->GetMaterial(0), material->GetInstanceID()) << "the source's materials";
            EXPECT_EQ(static_cast<const IntermediateRenderer*>(entry.renderer)->GetMesh(), mesh);
            const Vector3f at = entry.renderer->GetTransformInfo().worldMatrix.GetPosition();
            EXPECT_NEAR(at.x, expected[i].position.x, 1e-4f) << i;
            EXPECT_NEAR(at.z, expected[i].position.z, 1e-4f) << i;
        }
        // World size: the group's size times the largest of the scaled axes.
        EXPECT_EQ(trees.GetLODGroups().GetRecord(1).worldSize, 4.0f);
        EXPECT_EQ(trees.GetLODGroups().GetRecord(2).worldSize, 2.0f);

        // The scene's bias reaches the own set; a new layer reaches every entry.
        GetLODGroupRegistry().SetLODBias(3.0f);
        trees.SetLODBiasMultiplier(0.5f);
        trees.Render(*m_Camera, nullptr, 0, 50, 9, 200, 50, 5);
        GetLODGroupRegistry().SetLODBias(1.0f);
        EXPECT_EQ(trees.GetLODGroups().GetLODBias(), 1.5f);
        EXPECT_EQ(trees.GetLODEntries()[3].layer, 9u);
        EXPECT_EQ(trees.GetLODEntries()[3].renderer->GetLayer(), 9);

        // They join every culling input, after the near trees.
        trees.CollectRenderers(m_Collected, m_CollectedBounds);
        ASSERT_EQ(m_Collected.size(), 4u);
        EXPECT_EQ(m_Collected[2].renderer, entries[2].renderer);

        // Baked probes of the first tree only: the range holds one.
        trees.SetLightProbeRange(10, 1);
        for (size_t i = 0; i < 4; ++i)
        {
            const BaseRenderer& renderer = *entries[i].renderer;
            EXPECT_EQ((renderer.GetFlags() & BaseRenderer::kFixedLightProbeBit) != 0, i < 2) << i;
            EXPECT_EQ(renderer.GetLightProbeIndex(), i < 2 ? 10 : -1) << i;
        }
        trees.SetLightProbeRange(-1, 0);
        EXPECT_EQ(entries[0].renderer->GetLightProbeIndex(), -1);
    }
    TreeDatabase::SetLODGroupLookup(nullptr);
}

TEST_F(TerrainTreeRendererTest, BatchMeshesLiveWhileTheirLeafStaysFar)
{
    AddMeshTreePrototype();
    for (int i = 0; i < 3; ++i)
        AddTree(500 + 2.0f * i, 900);
    Trees().RebuildPrototypes();
    TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
    PlaceCamera(Vector3f(501, 1, 500));

    RenderFrame(trees, 1000, 100, 0);
    ASSERT_EQ(trees.GetBillboardNodes().size(), 1u);
    TreeCullNode& leaf = *trees.GetBillboardNodes()[0];
    ASSERT_NE(leaf.batchMesh, nullptr);
    EXPECT_EQ(leaf.batchMesh->GetVertexCount(), 12u);
    EXPECT_EQ(leaf.lastSortedCell, 7) << "camera south of the leaf, inside its x range";
    const int32_t firstMesh = leaf.batchMesh->GetInstanceID();

    RenderFrame(trees, 1000, 100, 0);
    EXPECT_EQ(leaf.batchMesh->GetInstanceID(), firstMesh) << "kept while drawn every frame";

    // A change of colour space remakes it: the tints are baked.
    SetActiveColorSpaceQuery([] { return 1; });
    RenderFrame(trees, 1000, 100, 0);
    ASSERT_NE(leaf.batchMesh, nullptr);
    EXPECT_NE(leaf.batchMesh->GetInstanceID(), firstMesh);

    // The camera walks up to the trees: the leaf is no longer a batch and its mesh goes at once.
    PlaceCamera(Vector3f(501, 1, 880));
    RenderFrame(trees, 1000, 100, 0);
    EXPECT_TRUE(trees.GetBillboardNodes().empty());
    EXPECT_EQ(leaf.batchMesh, nullptr);
    EXPECT_EQ(leaf.batchState, 0);
    EXPECT_EQ(trees.GetNearList().size(), 3u);
}
} // namespace

#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Terrain/Trees/TreeImposter.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Render textures get surfaces on a recording device.
class TreeImposterTest : public TerrainTreeRendererTest
{
protected:
    void SetUp() override
    {
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        ASSERT_NE(CreateGfxDevice(0), nullptr);
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxRenderTargetSize = 4096;
        GetGraphicsCaps().maxTextureSize = 4096;
        TerrainTreeRendererTest::SetUp();
    }
    void TearDown() override
    {
        TerrainTreeRendererTest::TearDown();
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    GraphicsCaps m_SavedCaps;
};

TEST_F(TreeImposterTest, ItRerendersOnlyPastATenthOfADegreeAndSettlesOnMipmaps)
{
    AddMeshTreePrototype();
    AddTree(500, 900);
    Trees().RebuildPrototypes();
    TreeImposter imposter(Trees());
    // One prototype of aspect 0.475: 122.6 texels, nearest power of two 128.
    EXPECT_EQ(imposter.GetLayout().width, 128);
    RenderTexture* plain = nullptr;
    ASSERT_NE(imposter.GetTexture(), nullptr);
    RenderTexture* mipmapped = imposter.GetTexture();
    EXPECT_TRUE(imposter.IsMipmapped());
    EXPECT_EQ(std::string(mipmapped->GetName()), "Tree Imposter Texture");
    EXPECT_EQ(mipmapped->GetHideFlags(), 61u);
    const Camera& eye = *imposter.GetImposterCamera();
    EXPECT_TRUE(eye.GetOrthographic());
    EXPECT_EQ(eye.GetCullingMask(), 0u);
    EXPECT_EQ(eye.GetClearFlags(), uint32_t(Camera::kClearSolidColor));
    EXPECT_FALSE(eye.GetEnabled());
    EXPECT_EQ(std::string(eye.GetGameObject().GetName()), "Imposter Camera");

    const float deg = 3.14159265f / 180.0f;
    Transform& view = *m_CameraObject->QueryComponent<Transform>();
    const auto look = [&](float pitch, float yaw)
    { view.SetRotation(EulerToQuaternion(Vector3f(pitch * deg, yaw * deg, 0), kDefaultRotationOrder)); };
    look(30, 45);
    EXPECT_TRUE(imposter.Refresh(*m_Camera));
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    EXPECT_FALSE(imposter.IsMipmapped()) << "while the view turns the plain texture is used";
    plain = imposter.GetTexture();
    EXPECT_NE(plain, mipmapped);
    // Turned as the camera, without its roll; camera space looks down its -z, so pitching down tips the
    // third column up.
    EXPECT_NEAR(imposter.GetCameraMatrix().Get(1, 2), std::sin(30 * deg), 1e-4f);
    EXPECT_NEAR(imposter.GetCameraMatrix().Get(1, 0), 0.0f, 1e-5f);

    for (int frame = 0; frame < TreeImposter::kStableFramesForMipmaps; ++frame)
    {
        look(30, 45.05f); // under a tenth of a degree from the picture
        EXPECT_FALSE(imposter.Refresh(*m_Camera)) << frame;
    }
    EXPECT_EQ(imposter.GetRenderCount(), 1);
    EXPECT_TRUE(imposter.Refresh(*m_Camera)) << "after 16 stable frames: mipmaps, rendered once";
    EXPECT_TRUE(imposter.IsMipmapped());
    EXPECT_EQ(imposter.GetTexture(), mipmapped);
    EXPECT_EQ(imposter.GetRenderCount(), 2);

    // A slow turn: compared with the last picture, not the last frame.
    look(30, 45.12f);
    EXPECT_FALSE(imposter.Refresh(*m_Camera));
    look(30, 45.2f);
    EXPECT_TRUE(imposter.Refresh(*m_Camera));
    EXPECT_EQ(imposter.GetTexture(), plain);
    EXPECT_EQ(imposter.GetRenderCount(), 3);
}
} // namespace

#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"

namespace
{
// Made while the world plays, the pictures' camera joins the scene that outlives scene loads; made in a
// still world it stays where new objects go.
TEST_F(TreeImposterTest, ItsCameraOutlivesSceneLoadsWhenMadeWhileTheWorldPlays)
{
    AddMeshTreePrototype();
    AddTree(500, 900);
    Trees().RebuildPrototypes();
    const PlimoScene* kept = &GetSceneManager().GetDontDestroyOnLoadScene();
    const auto sceneOf = [](const TreeImposter& imposter)
    { return imposter.GetImposterCamera()->GetGameObject().QueryComponent<Transform>()->GetScene(); };
    {
        // A scene load takes the camera of a still world's imposter: the imposter draws no more and ends
        // without it.
        TreeImposter still(Trees());
        EXPECT_NE(sceneOf(still), kept);
        DestroyGameObjectHierarchy(still.GetImposterCamera()->GetGameObject());
        EXPECT_FALSE(still.Refresh(*m_Camera));
    }
    SetTerrainWorldPlayingQuery([] { return true; });
    TreeImposter playing(Trees());
    SetTerrainWorldPlayingQuery(nullptr);
    EXPECT_EQ(sceneOf(playing), kept);
}
} // namespace

#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/WindModel.h"

#include <algorithm>
#include <memory>

namespace
{
// The billboard renderer, billboard asset and wind asset components a level-of-detail tree's group names,
// as their provider would answer for them.
struct TreeComponentsUnderTest
{
    int32_t card = 0;  // the billboard renderer
    int32_t trunk = 0; // the mesh renderer whose object holds the wind asset
    BillboardRenderData* data = nullptr;
    int32_t material = 0;
    const WindModel* wind = nullptr;
};
TreeComponentsUnderTest s_ComponentsUnderTest;
const int32_t kCardAsset = 901, kWindAsset = 902;

TreeComponentLookups TreeComponentsOfTest()
{
    TreeComponentLookups lookups;
    lookups.billboardRenderer = [](int32_t renderer, TreeBillboardRendererInfo& info)
    {
        if (renderer != s_ComponentsUnderTest.card)
            return false;
        info.asset = kCardAsset;
        info.shadowCastingMode = 0;
        info.receiveShadows = false;
        info.lightProbeUsage = 1;
        return true;
    };
    lookups.billboardAsset = [](int32_t asset, BillboardRenderData*& data, int32_t& material)
    {
        data = s_ComponentsUnderTest.data;
        material = s_ComponentsUnderTest.material;
        return asset == kCardAsset && data != nullptr;
    };
    lookups.windAssetHolder = [](int32_t renderer, int32_t& asset)
    {
        asset = kWindAsset;
        return renderer == s_ComponentsUnderTest.trunk;
    };
    lookups.windModel = [](int32_t asset)
    { return asset == kWindAsset ? s_ComponentsUnderTest.wind : nullptr; };
    return lookups;
}

// A level-of-detail tree whose last level is a billboard gets a billboard renderer besides its mesh
// renderers, and a wind record when a component of its group holds a wind asset; a billboard in another
// level makes the prototype unusable. Each frame the assets are looked up again: the renderers and records
// follow what they resolve to, and an asset that appears makes the renderers anew.
TEST_F(TerrainTreeRendererTest, LevelOfDetailTreesTakeTheirBillboardAndWindAndFollowTheirAssets)
{
    m_Prefab = NewGameObjectWithComponents("Fir", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Mesh* mesh = Keep<Mesh>();
    mesh->AssignBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
    Material* bark = Keep<Material>();
    bark->SetFloat(FastPropertyName::IDFromString("_WindQuality"), 3);
    m_Prefab->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
    m_Prefab->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    m_Prefab->QueryComponent<MeshRenderer>()->SetMaterial(bark->GetInstanceID(), 0);
    Material* cardMaterial = Keep<Material>();
    cardMaterial->SetFloat(FastPropertyName::IDFromString("_WindQuality"), 1);
    WindModel wind;
    wind.SetDefaults();
    std::unique_ptr<BillboardRenderData, void (*)(BillboardRenderData*)> card(
        PLIMO_NEW(BillboardRenderData, kMemTerrain)(kMemTerrain),
        [](BillboardRenderData* d) { d->Release(); });
    card->width = 2;
    card->height = 4;
    card->bottom = -1;
    std::unique_ptr<BillboardRenderData, void (*)(BillboardRenderData*)> other(
        PLIMO_NEW(BillboardRenderData, kMemTerrain)(kMemTerrain),
        [](BillboardRenderData* d) { d->Release(); });
    s_ComponentsUnderTest = TreeComponentsUnderTest();
    s_ComponentsUnderTest.card = Keep<Material>()->GetInstanceID(); // stands in for the billboard renderer
    s_ComponentsUnderTest.trunk = m_Prefab->QueryComponent<MeshRenderer>()->GetInstanceID();
    s_ComponentsUnderTest.data = card.get();
    s_ComponentsUnderTest.material = cardMaterial->GetInstanceID();
    s_ComponentsUnderTest.wind = &wind;
    const TreeComponentLookups lookups = TreeComponentsOfTest();
    SetTreeComponentLookups(&lookups);

    const int32_t trunkLevel[] = {s_ComponentsUnderTest.trunk};
    const int32_t cardLevel[] = {s_ComponentsUnderTest.card};
    LODGroupLevel levels[2];
    levels[0].rendererCount = levels[1].rendererCount = 1;
    levels[0].renderers = cardLevel; // the billboard first: refused
    levels[1].renderers = trunkLevel;
    LODGroupDescription group;
    group.levels = levels;
    group.levelCount = 2;
    group.size = 2;
    group.transform = m_Prefab->QueryComponent<Transform>();
    s_TreeGroup = &group;
    TreeDatabase::SetLODGroupLookup([](GameObject&) { return s_TreeGroup; });
    TreePrototype prototype;
    prototype.prefab.SetInstanceID(m_Prefab->GetInstanceID());
    Trees().GetTreePrototypes().push_back(prototype);
    AddTree(500, 520);
    Trees().GetInstances()[0].widthScale = 2;
    Trees().GetInstances()[0].heightScale = 3;
    Trees().GetInstances()[0].rotation = 0.5f;
    {
        LogCapture log;
        Trees().RebuildPrototypes();
        EXPECT_EQ(
            1, log.Count(
                   "The tree Fir couldn't be instanced because billboard can only appear as the last LOD."));
        EXPECT_EQ(Trees().GetPrototypes()[0].kind, int32_t(PreparedTreePrototype::kUnusable));
    }
    levels[0].renderers = trunkLevel;
    levels[1].renderers = cardLevel;
    Trees().RebuildPrototypes();
    ASSERT_EQ(Trees().GetPrototypes()[0].kind, int32_t(PreparedTreePrototype::kLODTree));
    EXPECT_EQ(Trees().GetPrototypes()[0].billboardRenderer, s_ComponentsUnderTest.card);

    {
        TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
        ASSERT_EQ(trees.GetLODEntries().size(), 2u) << "the trunk, then the billboard";
        const RendererCullNode& trunk = trees.GetLODEntries()[0];
        const RendererCullNode& billboard = trees.GetLODEntries()[1];
        EXPECT_EQ(trunk.lodMask, 0x1);
        EXPECT_EQ(billboard.lodMask, 0x2) << "the last level only";
        EXPECT_EQ(billboard.flags >> 30, 0u) << "the billboard renderer's shadow casting";
        const auto& card0 = *static_cast<const BillboardTreeInstanceRenderer*>(billboard.renderer);
        EXPECT_EQ(card0.GetKind(), int32_t(TreeIntermediateRenderer::kLODBillboard));
        EXPECT_EQ(card0.GetMaterial(0), cardMaterial->GetInstanceID()) << "the asset's material";
        EXPECT_FALSE(card0.GetReceiveShadows());
        EXPECT_EQ(card0.GetLightProbeUsage(), 1);
        // The asset's box (centre (0, 1, 0), extent (1, 2, 1)) scaled by (2, 3, 2) at the tree, not turned.
        const AABB& box = card0.GetTransformInfo().worldAABB;
        EXPECT_NEAR(box.m_Center.y, 3.0f, 1e-4f);
        EXPECT_NEAR(box.m_Extent.x, 2.0f, 1e-4f);
        EXPECT_NEAR(box.m_Extent.y, 6.0f, 1e-4f);
        EXPECT_NEAR(box.m_Center.x, 500.0f, 1e-3f);

        // One wind record for the tree, with both layouts, shared by its renderers.
        TreeWindRecords& records = trees.GetWindRecords();
        ASSERT_EQ(records.GetCount(), 1u);
        EXPECT_EQ(records.GetEntry(0).asset, &wind);
        EXPECT_NE(records.GetEntry(0).fullSheet, nullptr);
        EXPECT_NE(records.GetEntry(0).billboardSheet, nullptr);
        EXPECT_EQ(static_cast<const LODTreeInstanceRenderer*>(trunk.renderer)->GetWindRecord(), 0);
        EXPECT_EQ(card0.GetWindRecord(), 0);
        // Seen by a camera, each draws with its layout's sheet of the record; a billboard material without
        // "_WindQuality" takes none.
        {
            const CullingRendererSource source{trees.GetLODBounds().data(), trees.GetLODEntries().data(), 2};
            int32_t seen[] = {0, 1};
            VisibleIndexList visible;
            visible.indices = seen;
            visible.size = visible.capacity = 2;
            uint8_t processed[2] = {};
            UpdateVisibleTreeWind(visible, source, processed, 2, true);
            EXPECT_EQ(trunk.renderer->GetCustomProperties(), records.GetEntry(0).fullSheet);
            EXPECT_EQ(card0.GetCustomProperties(), records.GetEntry(0).billboardSheet);
            EXPECT_FALSE(card0.IsWindOff());
            cardMaterial->ClearProperties();
            processed[1] = 0;
            UpdateVisibleTreeWind(visible, source, processed, 2, true);
            EXPECT_TRUE(card0.IsWindOff());
            EXPECT_EQ(card0.GetCustomProperties(), nullptr);
        }

        // Its render node carries the draw record, holding the asset's data.
        RegisterRenderNodeCallbacks(IntermediateRenderer::kRendererType, &BuildIntermediateRendererNodes,
                                    nullptr, nullptr, nullptr);
        SetIntermediateNodeFinisher(kIntermediateNodeTreeBillboard,
                                    &BillboardTreeInstanceRenderer::FinishNode);
        {
            RenderNodeQueue queue;
            const int32_t visible[] = {1};
            ASSERT_EQ(PrepareRenderNodes(queue, trees.GetLODEntries().data(), visible, 1, 0), 1u);
            const RenderNode& node = queue.nodes[0];
            EXPECT_EQ(node.batchKind, uint32_t(kRenderNodeBatchable));
            EXPECT_EQ(node.drawCallback, &DrawBillboardNode);
            EXPECT_EQ(node.drawManyCallback, &DrawBillboardNodes);
            const auto* record = static_cast<const BillboardNodeData*>(node.typeData);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->data, card.get());
            EXPECT_EQ(card->GetRefCount(), 2);
            EXPECT_EQ(record->instance[0], 2.0f);
            EXPECT_EQ(record->instance[1], 3.0f);
            EXPECT_EQ(record->instance[2], 0.5f);
        }
        EXPECT_EQ(card->GetRefCount(), 1) << "the node's clean-up gives its reference back";

        // Another data record and material: the same renderer draws them. No data: no node.
        s_ComponentsUnderTest.data = other.get();
        s_ComponentsUnderTest.material = bark->GetInstanceID();
        trees.Render(*m_Camera, nullptr, 0, 50, 0, 200, 50, 5);
        ASSERT_EQ(trees.GetLODEntries()[1].renderer, &card0);
        EXPECT_EQ(card0.GetBillboardData(), other.get());
        EXPECT_EQ(card0.GetMaterial(0), bark->GetInstanceID());
        s_ComponentsUnderTest.data = nullptr;
        trees.Render(*m_Camera, nullptr, 0, 50, 0, 200, 50, 5);
        EXPECT_EQ(card0.GetBillboardData(), nullptr);
        {
            RenderNodeQueue queue;
            const int32_t visible[] = {1};
            EXPECT_EQ(PrepareRenderNodes(queue, trees.GetLODEntries().data(), visible, 1, 0), 0u);
        }
        SetIntermediateNodeFinisher(kIntermediateNodeTreeBillboard, nullptr);
        ClearRenderNodeCallbacks();

        // The wind asset gone: the record has no model and the tree no wind.
        s_ComponentsUnderTest.wind = nullptr;
        trees.Render(*m_Camera, nullptr, 0, 50, 0, 200, 50, 5);
        EXPECT_EQ(trees.GetLODEntries()[0].renderer, trunk.renderer);
        EXPECT_EQ(records.GetEntry(0).asset, nullptr);
        EXPECT_FALSE(records.Update(0, kWindLayoutFull).hasWind);

        // The billboard data back, then the wind: renderers and records are made again.
        s_ComponentsUnderTest.data = card.get();
        s_ComponentsUnderTest.wind = &wind;
        trees.Render(*m_Camera, nullptr, 0, 50, 0, 200, 50, 5);
        ASSERT_EQ(trees.GetLODEntries().size(), 2u);
        ASSERT_EQ(records.GetCount(), 1u);
        EXPECT_EQ(records.GetEntry(0).asset, &wind);
        EXPECT_EQ(static_cast<const BillboardTreeInstanceRenderer*>(trees.GetLODEntries()[1].renderer)
                      ->GetBillboardData(),
                  card.get());
    }
    SetTreeComponentLookups(nullptr);
    TreeDatabase::SetLODGroupLookup(nullptr);
}

// A mesh tree whose mesh goes away keeps its renderer, which draws nothing, and the frames go on.
TEST_F(TerrainTreeRendererTest, AMeshTreeWhoseMeshGoesAwayDrawsNothing)
{
    AddMeshTreePrototype();
    AddTree(500, 520);
    Trees().RebuildPrototypes();
    TerrainTreeRenderer trees(Trees(), m_Data->GetHeightmap().GetSize(), Vector3f(0, 0, 0));
    PlaceCamera(Vector3f(500, 1, 500));
    EXPECT_EQ(RenderFrame(trees, 200, 50, 5), 1u);
    const LegacyTreeInstanceRenderer* renderer = trees.GetMeshTreeRenderer(0);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetMesh(), nullptr);
    Object* mesh = renderer->GetMesh();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), mesh));
    Object::DestroyAndFree(mesh);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_EQ(RenderFrame(trees, 200, 50, 5), 1u);
    EXPECT_EQ(trees.GetMeshTreeRenderer(0), renderer) << "the same renderer";
    EXPECT_EQ(renderer->GetMesh(), nullptr);
}
} // namespace
