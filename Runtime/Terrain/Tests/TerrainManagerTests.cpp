/*
 * Drives the terrain manager through registration, culling and lookups, and checks what terrains,
 * neighbours, trees and outside callers get from it. The fixture starts the terrain module before
 * a test and shuts it down after, so the manager can be used only in between. A rendering test
 * puts a Terrain with its data on a game object, runs CullTerrainsAt for a camera, and then reads
 * what the cull left in the terrain's entry for that camera, in the collected nodes or in global
 * shader values. Tests that need further global state, such as lightmap settings, a light registry
 * or a pass context, set it up and take it down themselves.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Patches/TerrainIndexPatterns.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
class TerrainManagerTest : public testing::Test
{
protected:
    void SetUp() override { InitializeTerrainModule(); }
    // The order counts. Game objects go first, while the data, meshes and materials their
    // components refer to still exist, and the module goes last, so that the manager is still
    // there when the terrains are destroyed.
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        CleanupTerrainModule();
    }
    TerrainManager& Manager() { return *GetTerrainManager(); }
    // A side has 16 x 2^levels cells of step units: the defaults give 64 cells of 4 units, the 256
    // that several tests reckon with. The vertical scale is 50 whatever the arguments.
    TerrainData& NewData(int32_t levels = 2, float step = 4)
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(data);
        data->GetHeightmap().Reset(levels, Vector3f(step, 50, step));
        return *data;
    }
    // Takes null data too, for tests of settings that need no heightmap. The terrain is enabled
    // and registered with the manager on return.
    Terrain& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The component names are a variable argument list that nullptr ends.
        GameObject* gameObject = NewGameObjectWithComponents("Ground", "Transform", "Terrain", nullptr);
        m_GameObjects.push_back(gameObject);
        static_cast<Transform*>(gameObject->GetTransformComponent())->SetPosition(position);
        Terrain& terrain = *gameObject->QueryComponent<Terrain>();
        terrain.SetTerrainData(data);
        return terrain;
    }
    // A bare camera with no game object or transform. That is enough where the viewing position is
    // passed to the cull separately, or where a test needs some object that is not a terrain data.
    Camera& NewCamera()
    {
        Camera* camera =
            static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(camera);
        return *camera;
    }
    // Drawn patches of one cull: total and how many use the splat materials.
    struct Counts
    {
        int32_t drawn = 0, near = 0;
    };
    // Runs one cull over the registered terrains and counts the patches shown to the visitor. The
    // visitor comes with a context pointer, so the lambda captures nothing and finds the counts
    // through that pointer.
    Counts Cull(Camera& camera, const Vector3f& position)
    {
        Counts counts;
        Manager().SetPatchVisitor(
            [](void* context, Terrain&, Camera&, TerrainPatchNode& node)
            {
                Counts& c = *static_cast<Counts*>(context);
                ++c.drawn;
                c.near += (node.flags & kPatchNear) != 0 ? 1 : 0;
            },
            &counts);
        Manager().CullTerrainsAt(camera, ~0u, ~0ull, position, 0.3f, 60, 600);
        // Taken off before returning, because the context points at a local and a later cull would
        // write into a dead stack frame.
        Manager().SetPatchVisitor(nullptr, nullptr);
        return counts;
    }
    // A mesh-tree prototype (2 high, 1 wide) and one tree of each width, 10 units before the terrain's
    // middle at z 100 (the data is 256 across).
    void AddMeshTrees(TerrainData& data, std::initializer_list<float> widths)
    {
        GameObject* prefab =
            NewGameObjectWithComponents("Pine", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_GameObjects.push_back(prefab);
        Mesh* mesh =
            static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
        mesh->ResetDefaults();
        // Center and half sizes: y runs from 0 to 2 and x from -0.5 to 0.5, so the mesh stands on
        // its origin.
        mesh->AssignBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
        m_Objects.push_back(mesh);
        Material* material = static_cast<Material*>(
            Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
        material->ResetDefaults();
        m_Objects.push_back(material);
        prefab->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
        // The slot has to exist before a material can be put into slot 0.
        prefab->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        prefab->QueryComponent<MeshRenderer>()->SetMaterial(material->GetInstanceID(), 0);
        TreeDatabase& trees = data.GetTreeDatabase();
        TreePrototype prototype;
        prototype.prefab.SetInstanceID(prefab->GetInstanceID());
        trees.GetTreePrototypes().push_back(prototype);
        for (float width : widths)
        {
            TreeInstance tree;
            // Positions are fractions of the terrain: 0.5 x 256 is x 128, and 110 / 256 x 256 is z
            // 110.
            tree.position = Vector3f(0.5f, 0, 110.0f / 256.0f);
            tree.widthScale = width;
            tree.heightScale = 1;
            trees.GetInstances().push_back(tree);
        }
        // Comes after the records are in place, since the prototypes that GetPrototypes returns
        // are built from them.
        trees.RebuildPrototypes();
    }
    // Destroyed by TearDown without a check for life, so a test that destroys these itself has to
    // clear the list.
    std::vector<GameObject*> m_GameObjects;
    // Objects that belong to no game object; they are freed after the game objects that may use
    // them.
    std::vector<Object*> m_Objects;
};
} // namespace

// Enabled terrains are listed once, in order; disabling or unregistering an unknown one is harmless.
TEST_F(TerrainManagerTest, TerrainsRegisterOnceInOrder)
{
    TerrainData& data = NewData();
    Terrain& first = NewTerrain(&data);
    // Shares its data with the first terrain: registration goes by terrain, not by data.
    Terrain& second = NewTerrain(&data);
    EXPECT_TRUE(first.IsAdded());
    EXPECT_EQ(2, Manager().GetTerrainCount());
    // Enabling has already registered it, so this second call must leave the count at 2.
    Manager().RegisterTerrain(&first);
    EXPECT_EQ(2, Manager().GetTerrainCount());
    EXPECT_EQ(&first, Manager().GetFirstTerrain());
    first.SetEnabled(false);
    EXPECT_FALSE(first.IsAdded());
    EXPECT_EQ(&second, Manager().GetFirstTerrain());
    // Disabling has already taken it off the list; a further call must not touch the terrain that
    // remains.
    Manager().UnregisterTerrain(&first);
    EXPECT_EQ(1, Manager().GetTerrainCount());
    // Enabling again appends, so the first terrain now comes after the second.
    first.SetEnabled(true);
    std::vector<Terrain*> order;
    Manager().ForEachTerrain([&](Terrain& t) { order.push_back(&t); });
    EXPECT_EQ((std::vector<Terrain*>{&second, &first}), order);
}

TEST_F(TerrainManagerTest, DrawConditionsFollowFlagsAndDistances)
{
    // Without data, since these answers depend only on the terrain's own settings.
    Terrain& terrain = NewTerrain(nullptr);
    struct Case
    {
        int32_t flags;
        bool heightmap, foliage;
        float treeDistance, detailDistance;
        bool drawsHeightmap, drawsTrees, drawsDetails;
    };
    // Flag 1 lets the heightmap draw, and the bits of 6 let trees and details draw; the two
    // switches can still turn them off. The distances must be above 0.001: at exactly 0.001 trees
    // and details are off, at 0.0011 they are on. The heightmap does not depend on them.
    const Case cases[] = {
        {7, true, true, 5000, 80, true, true, true},
        {1, true, true, 5000, 80, true, false, false},
        {6, true, true, 5000, 80, false, true, true},
        {7, false, false, 5000, 80, false, false, false},
        {7, true, true, 0.001f, 0.001f, true, false, false},
        {7, true, true, 0.0011f, 0.0011f, true, true, true},
    };
    for (const Case& c : cases)
    {
        terrain.SetDrawFlags(c.flags);
        terrain.SetDrawHeightmap(c.heightmap);
        terrain.SetDrawTreesAndFoliage(c.foliage);
        terrain.SetTreeDistance(c.treeDistance);
        terrain.SetDetailObjectDistance(c.detailDistance);
        EXPECT_EQ(c.drawsHeightmap, terrain.DrawsHeightmap()) << c.flags << " " << c.detailDistance;
        EXPECT_EQ(c.drawsTrees, terrain.DrawsTrees()) << c.flags << " " << c.treeDistance;
        EXPECT_EQ(c.drawsDetails, terrain.DrawsDetails()) << c.flags << " " << c.detailDistance;
    }
}

// Heightmap-only terrains use the splat materials at any distance; otherwise the splat distance holds.
TEST_F(TerrainManagerTest, HeightmapOnlyTerrainsAreNearEverywhere)
{
    // 64 cells of 64 units make the terrain 4096 across, so the viewing position at 20000 is far
    // outside it.
    TerrainData& data = NewData(2, 64);
    Terrain& terrain = NewTerrain(&data);
    terrain.SetDetailObjectDistance(0);
    Camera& camera = NewCamera();
    const Vector3f far(20000, 10, 20000);
    terrain.SetDrawFlags(3);
    const Counts splat = Cull(camera, far);
    // Without drawn patches the zero below would hold for the wrong reason.
    ASSERT_GT(splat.drawn, 0);
    EXPECT_EQ(0, splat.near);
    // Same camera and same position: the flags alone turn the drawn patches from none near to all
    // near.
    terrain.SetDrawFlags(1);
    const Counts everywhere = Cull(camera, far);
    EXPECT_EQ(everywhere.drawn, everywhere.near);
}

// Neighbours link only when both have this camera's entry and equal levels; different levels warn once
// per terrain and side and stay unlinked.
TEST_F(TerrainManagerTest, NeighboursLinkWithEqualLevelsOnly)
{
    TerrainData& data = NewData(2);
    // 128 cells of 2 units cover the same 256 units as 64 cells of 4, so the two data differ in
    // level count but not in size.
    TerrainData& finer = NewData(3, 2);
    Terrain& left = NewTerrain(&data);
    // Starts at x 256, exactly where the left terrain ends.
    Terrain& right = NewTerrain(&data, Vector3f(256, 0, 0));
    // The first argument is the left neighbour and the second the right one. Each terrain is told
    // separately, and the links are checked from both ends.
    left.SetNeighbours(nullptr, &right, nullptr, nullptr);
    right.SetNeighbours(&left, nullptr, nullptr, nullptr);
    Camera& camera = NewCamera();
    right.GetGameObject().SetLayer(3);
    // Every layer but 3, so this camera passes over the right terrain, which gets no entry for it.
    // The left one then has no patch tree to link to, although the neighbour itself is set.
    camera.SetCullingMask(~(1u << 3));
    Cull(camera, Vector3f(0, 10, 0));
    EXPECT_EQ(nullptr,
              left.GetCameraRenderers(&camera, false)->patchTree->GetNeighbour(TerrainPatchTree::kRight))
        << "no entry on the right terrain for this camera";
    camera.SetCullingMask(~0u);
    Cull(camera, Vector3f(0, 10, 0));
    TerrainPatchTree* leftTree = left.GetCameraRenderers(&camera, false)->patchTree;
    TerrainPatchTree* rightTree = right.GetCameraRenderers(&camera, false)->patchTree;
    EXPECT_EQ(rightTree, leftTree->GetNeighbour(TerrainPatchTree::kRight));
    EXPECT_EQ(leftTree, rightTree->GetNeighbour(TerrainPatchTree::kLeft));

    // The neighbours stay set while the levels become 2 against 3, so the next cull has to undo a
    // link that was already made.
    right.SetTerrainData(&finer);
    LogCapture log;
    // Three culls but one warning a side, so a warning must be remembered from one frame to the
    // next.
    for (int32_t frame = 0; frame < 3; ++frame)
        Cull(camera, Vector3f(0, 10, 0));
    EXPECT_EQ(
        1,
        log.Count("Right neighbor of the terrain has a different heightmap resolution. Stop neighboring."));
    EXPECT_EQ(
        1, log.Count("Left neighbor of the terrain has a different heightmap resolution. Stop neighboring."));
    // The patch trees are asked for again instead of using the pointers from above, as new data
    // may bring a new tree.
    EXPECT_EQ(nullptr,
              left.GetCameraRenderers(&camera, false)->patchTree->GetNeighbour(TerrainPatchTree::kRight));
    EXPECT_EQ(nullptr,
              right.GetCameraRenderers(&camera, false)->patchTree->GetNeighbour(TerrainPatchTree::kLeft));
}

TEST_F(TerrainManagerTest, LightmapIndexRules)
{
    Terrain& a = NewTerrain(nullptr);
    Terrain& b = NewTerrain(nullptr);
    Terrain& c = NewTerrain(nullptr);
    Terrain& d = NewTerrain(nullptr);
    // The low 16 bits hold the lightmap index and the high 16 bits the dynamic one; 0xFFFF means
    // none.
    a.SetLightmapIndices(3 | (0u << 16));
    b.SetLightmapIndices(5 | (0xFFFFu << 16));
    c.SetLightmapIndices(2 | (7u << 16));
    d.SetLightmapIndices(0xFFFE | (3u << 16));
    // Indices from 3 up move by -1, and dynamic ones from 100 up by 1. So 3 becomes 2, as the
    // threshold itself is included, 5 becomes 4, and 2 stays. 0xFFFE lies above the threshold too
    // but is not shifted, since it is not an ordinary index.
    Manager().ShiftLightmapIndices(3, -1, 100, 1);
    EXPECT_EQ(2, a.GetLightmapIndex());
    EXPECT_EQ(4, b.GetLightmapIndex());
    EXPECT_EQ(2, c.GetLightmapIndex());
    EXPECT_EQ(0xFFFE, d.GetLightmapIndex());
    EXPECT_EQ(7, c.GetLightmapIndexDynamic()) << "below the dynamic threshold";

    a.SetLightmapIndices(0 | (0xFFFFu << 16));
    // Names the terrain both directly and through its game object, and adds a 0 that names
    // nothing. The index must go from 0 to 4 and not to 8.
    const int32_t ids[] = {a.GetInstanceID(), a.GetGameObject().GetInstanceID(), 0};
    Manager().OffsetLightmapIndices(ids, 3, 4, 4);
    EXPECT_EQ(4, a.GetLightmapIndex());
    // An absent dynamic index stays absent; adding 4 to it would have wrapped within 16 bits to 3,
    // a valid index.
    EXPECT_EQ(0xFFFF, a.GetLightmapIndexDynamic());

    Manager().ResetAllTerrainLightmaps();
    // Both halves are back at 0xFFFF.
    EXPECT_EQ(0xFFFFFFFFu, b.GetLightmapIndices());
}

// The far edge (u = 1) reads the last sample; a little beyond, or a heightmap without width, is off.
TEST_F(TerrainManagerTest, HeightAtWorldPositionCoversTheTerrainOnly)
{
    // Level 0 with step 1: 16 cells of one unit, so sample (16, 16) is the far corner.
    TerrainData& data = NewData(0, 1);
    Heightmap& map = data.GetHeightmap();
    map.SetRawHeight(16, 16, 16383);
    const Vector3f position(10, 5, 20);
    float height = 0;
    // World (26, 36) less the position (10, 20) is (16, 16), the far corner. The height there is
    // half of 50 plus the terrain's y: 25 + 5 = 30.
    ASSERT_TRUE(Manager().GetHeightAtWorldPosition(&data, position, Vector3f(26, 0, 36), height));
    EXPECT_NEAR(5 + 50 * 16383.0f / 32766.0f, height, 0.01f);
    EXPECT_FALSE(Manager().GetHeightAtWorldPosition(&data, position, Vector3f(26.0001f, 0, 36), height));
    EXPECT_FALSE(Manager().GetHeightAtWorldPosition(nullptr, position, Vector3f(26, 0, 36), height));
    // The lookup takes objects of other classes too and has to refuse them.
    Camera& notData = NewCamera();
    EXPECT_FALSE(Manager().GetHeightAtWorldPosition(&notData, position, Vector3f(26, 0, 36), height));

    // An x scale of 0 makes the terrain zero wide. The point asked for is at local x 0 as well, so
    // a plain division would come to 0 / 0.
    map.SetScale(Vector3f(0, 50, 1));
    EXPECT_FALSE(Manager().GetHeightAtWorldPosition(&data, position, Vector3f(10, 0, 30), height))
        << "zero width covers nothing";
}

TEST_F(TerrainManagerTest, CreateTerrainGameObjectGivesTheData)
{
    TerrainData& data = NewData();
    // The cast gives both list entries one type. With null data the game object is still made,
    // active and registered.
    for (TerrainData* given : {&data, static_cast<TerrainData*>(nullptr)})
    {
        GameObject* gameObject = Manager().CreateTerrainGameObject(given);
        ASSERT_NE(nullptr, gameObject);
        // Listed as soon as it is known to exist, so that TearDown frees it even if a later ASSERT
        // ends the test.
        m_GameObjects.push_back(gameObject);
        EXPECT_STREQ("Terrain", gameObject->GetName());
        EXPECT_TRUE(gameObject->IsActive());
        EXPECT_NE(nullptr, gameObject->GetTransformComponent());
        Terrain* terrain = gameObject->QueryComponent<Terrain>();
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(given, terrain->GetTerrainData());
        EXPECT_TRUE(terrain->IsAdded());
    }
}

#include "Runtime/Cameras/Renderers/RendererCullNode.h"

// The near trees a camera's terrain pass drew reach that camera's culling input as their own renderers, one
// record each; a tree of no width is listed but never drawn; a camera the terrain has no entry for gets none.
TEST_F(TerrainManagerTest, NearTreesJoinTheCullingInputOfTheirCamera)
{
    TerrainData& data = NewData(); // 256 across
    AddMeshTrees(data, {1.0f, 0.0f});
    TreeDatabase& trees = data.GetTreeDatabase();
    NewTerrain(&data);

    GameObject* eye = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
    m_GameObjects.push_back(eye);
    // The same point is passed to the cull below, 10 units before the trees at z 110.
    static_cast<Transform*>(eye->GetTransformComponent())->SetPosition(Vector3f(128, 1, 100));
    Camera& camera = *eye->QueryComponent<Camera>();
    Manager().CullTerrainsAt(camera, ~0u, ~0ull, Vector3f(128, 1, 100), 0.3f, 60, 600);

    dynamic_array<RendererCullNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    // A second camera that has culled nothing, asked while the first one already has its trees.
    Manager().CollectTreeCulling(NewCamera(), nodes, bounds);
    EXPECT_TRUE(nodes.empty()) << "no entry is made for a camera that did not draw the terrain";

    Manager().CollectTreeCulling(camera, nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(nodes[0].flags, 1u << 30) << "casts shadows, drawn";
    // The tree of width 0 keeps its place in the list but is marked so that it is not drawn.
    EXPECT_EQ(nodes[1].flags & RendererCullNode::kPendingRemoval,
              uint32_t(RendererCullNode::kPendingRemoval));
    // 0.5 x 256 in x and 110 in z; y is the mesh center of 1 above flat ground at 0.
    EXPECT_EQ(bounds[0].m_Center, Vector3f(128, 1, 110));
    EXPECT_EQ(nodes[0].renderer->GetMaterial(0), trees.GetPrototypes()[0].meshMaterials[0]->GetInstanceID())
        << "the prototype's material copy";
    EXPECT_NE(nodes[0].renderer->GetCustomProperties(), nullptr) << "the tree's values";
    // The same renderers, not new ones, on the next frame.
    const BaseRenderer* first = nodes[0].renderer;
    // Emptied so that the sizes below count the second frame alone.
    nodes.clear();
    bounds.clear();
    Manager().CullTerrainsAt(camera, ~0u, ~0ull, Vector3f(128, 1, 100), 0.3f, 60, 600);
    Manager().CollectTreeCulling(camera, nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].renderer, first);
}

#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

// The trees take the probes baked for their terrain: the probe set named by the terrain's baked record,
// while the terrain bakes probes for trees and the scene has probes; else none. The terrain's LOD factor
// reaches its tree renderers.
TEST_F(TerrainManagerTest, TreesTakeTheProbesBakedForTheirTerrainAndItsLODFactor)
{
    TerrainData& data = NewData();
    AddMeshTrees(data, {1.0f, 1.0f});
    Terrain& terrain = NewTerrain(&data);
    terrain.SetTreeLODFactor(0.25f);
    GameObject* eye = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
    m_GameObjects.push_back(eye);
    static_cast<Transform*>(eye->GetTransformComponent())->SetPosition(Vector3f(128, 1, 100));
    Camera& camera = *eye->QueryComponent<Camera>();
    Hash128 hash;
    // This hash is the link between the terrain and its probes: the baked record gives it for the
    // terrain, and the map leads from it to a probe set.
    hash.bytes[3] = 7;

    LightProbes* probes = static_cast<LightProbes*>(
        Object::CreateObjectOfType(LightProbes::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Objects.push_back(probes);
    ProbeSetIndex other, ours;
    // Comes first in the list, so code that took set 0 without looking up the hash would answer
    // {3, 9} instead of {40, 1}.
    other.m_Offset = 3;
    other.m_Size = 9;
    ours.m_Offset = 40;
    ours.m_Size = 1; // one probe: only the first tree has its own
    ours.m_Hash = hash;
    probes->m_ProbeSets.push_back(other);
    probes->m_ProbeSets.push_back(ours);
    // Maps the hash to position 1 in m_ProbeSets, which is the set pushed second.
    probes->m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(hash, 1));
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        Object::CreateObjectOfType(LightmapSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Objects.push_back(settings);
    EnlightenRendererInformation record;
    record.renderer = PPtr<Object>(&terrain);
    record.instanceHash = hash;
    settings->m_EnlightenSceneMapping.m_Renderers.push_back(record);
    // The lookup is built from the records, so it has to follow any change to them.
    settings->m_EnlightenSceneMapping.RebuildRendererLookup();
    // Makes these settings the ones the terrain finds. They belong to the test, so the slot is
    // emptied again at the end, before TearDown frees them.
    SetGameManager(kLightmapSettings, settings);

    struct Case
    {
        const char* what;
        bool sceneProbes;
        bool bake;
        std::pair<int32_t, int32_t> range;
    };
    // The order is of use: the last case follows the one with probes, so an index of 40 left
    // behind on a tree renderer would be noticed.
    const Case cases[] = {
        {"no probes in the scene", false, true, {-1, 0}},
        {"baked for trees", true, true, {40, 1}},
        {"trees not baked", true, false, {-1, 0}},
    };
    for (const Case& c : cases)
    {
        settings->m_LightProbes = c.sceneProbes ? PPtr<LightProbes>(probes) : PPtr<LightProbes>();
        terrain.SetBakeLightProbesForTrees(c.bake);
        // The terrain answers this straight from its settings; the tree renderers below learn of
        // it through the cull.
        EXPECT_EQ(terrain.GetTreeLightProbeRange(), c.range) << c.what;
        Manager().CullTerrainsAt(camera, ~0u, ~0ull, Vector3f(128, 1, 100), 0.3f, 60, 600);
        // Only one camera has culled this terrain, so its entry is the first.
        TerrainTreeRenderer* trees = terrain.GetAllCameraRenderers()[0].treeRenderer;
        ASSERT_NE(trees, nullptr);
        EXPECT_EQ(trees->GetLightProbeFirst(), c.range.first) << c.what;
        const LegacyTreeInstanceRenderer* first = trees->GetMeshTreeRenderer(0);
        const LegacyTreeInstanceRenderer* second = trees->GetMeshTreeRenderer(1);
        ASSERT_TRUE(first != nullptr && second != nullptr);
        // Tree i takes probe first + i while i is below the size. With {40, 1} the first tree gets
        // 40 and the second, which would need 41, gets -1; with {-1, 0} both get -1.
        EXPECT_EQ(first->GetLightProbeIndex(), c.range.first) << c.what;
        // The flag has to follow the index, set with a probe and cleared without one.
        EXPECT_EQ((first->GetFlags() & BaseRenderer::kFixedLightProbeBit) != 0, c.range.first >= 0) << c.what;
        EXPECT_EQ(second->GetLightProbeIndex(), -1) << c.what << ": past the range";
    }

    // A terrain the baked data does not name has no range.
    settings->m_EnlightenSceneMapping.m_Renderers[0].renderer = PPtr<Object>();
    settings->m_EnlightenSceneMapping.RebuildRendererLookup();
    // The last case switched baking off. It is on again here, so that the missing record alone
    // accounts for the empty range.
    terrain.SetBakeLightProbesForTrees(true);
    EXPECT_EQ(terrain.GetTreeLightProbeRange(), std::make_pair(-1, 0));

    // The factor on the scene's bias, for renderers made before and after it changes.
    const float sceneBias = GetLODGroupRegistry().GetLODBias();
    TerrainTreeRenderer* trees = terrain.GetAllCameraRenderers()[0].treeRenderer;
    // The factor of 0.25 was set before the first cull, so the tree renderer was made with it.
    EXPECT_FLOAT_EQ(trees->GetLODGroups().GetLODBias(), sceneBias * 0.25f);
    terrain.SetTreeLODFactor(2.0f);
    // The new factor is checked after another cull, on the same tree renderer as before.
    Manager().CullTerrainsAt(camera, ~0u, ~0ull, Vector3f(128, 1, 100), 0.3f, 60, 600);
    EXPECT_FLOAT_EQ(trees->GetLODGroups().GetLODBias(), sceneBias * 2.0f);
    // Has to happen before TearDown, which frees the settings this slot still points to.
    SetGameManager(kLightmapSettings, nullptr);
}

#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// The four entries of a global vector array.
std::vector<Vector4f> GlobalVectors(const char* name)
{
    // Needs ShaderPassContext::Create to have run. The values are copied out, so the result stays
    // valid after the context is destroyed.
    const ShaderPropertySheet& sheet = GetDefaultPassContext()->properties;
    const int index =
        sheet.FindPropertyIndex(FastPropertyName::IDFromString(name), ShaderPropertySheet::kVector);
    // A name that was never set gives an empty vector, which the callers' size checks then report.
    if (index < 0)
        return {};
    const Vector4f* values = sheet.GetValueAt<Vector4f>(sheet.GetValueOffset(index));
    return std::vector<Vector4f>(values, values + sheet.GetArraySize(index));
}
} // namespace

// The trees are lit by the directional lights that reach the terrain's layer, up to four, in registration
// order: each shines from the negated forward axis of its transform with its colour; the rest stay zero.
TEST_F(TerrainManagerTest, TreesTakeTheDirectionalLightsOfTheirLayer)
{
    // The registry and the pass context come before the lights and the cull, which use them.
    InitializeLightRegistry();
    ShaderPassContext::Create();
    struct Sun
    {
        int32_t type;
        uint32_t mask;
        ColorRGBA color;
    };
    // Only the first and the last qualify: the second is a point light, and the mask of the third
    // leaves out layer 0, where the terrain is. The last must then take slot 1, with no gap for
    // the two passed over.
    const Sun suns[] = {{kLightDirectional, ~0u, ColorRGBA(1, 0.5f, 0.25f, 1)},
                        {kLightPoint, ~0u, ColorRGBA(0, 1, 0, 1)},
                        {kLightDirectional, ~1u, ColorRGBA(0, 0, 1, 1)}, // not on layer 0
                        {kLightDirectional, 1u, ColorRGBA(0.5f, 0.5f, 0.5f, 1)}};
    for (const Sun& sun : suns)
    {
        GameObject* object = NewGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
        m_GameObjects.push_back(object);
        // Pointing down.
        static_cast<Transform*>(object->GetTransformComponent())
            ->SetRotation(Quaternionf(0.7071068f, 0, 0, 0.7071068f));
        Light& light = *object->QueryComponent<Light>();
        SharedLightData& data = light.GetWritableLightData();
        data.m_Type = sun.type;
        data.m_CullingMask = sun.mask;
        light.SetColor(sun.color);
        // Called by hand after the rotation is set, so that the light takes over the new axis
        // before the cull reads it.
        light.ApplyTransformChange();
    }
    TerrainData& data = NewData();
    GameObject* prefab =
        NewGameObjectWithComponents("Pine", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    m_GameObjects.push_back(prefab);
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    mesh->ResetDefaults();
    mesh->AssignBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
    m_Objects.push_back(mesh);
    prefab->QueryComponent<MeshFilter>()->AssignMesh(mesh->GetInstanceID());
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    material->ResetDefaults();
    m_Objects.push_back(material);
    prefab->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    prefab->QueryComponent<MeshRenderer>()->SetMaterial(material->GetInstanceID(), 0);
    TreePrototype prototype;
    prototype.prefab.SetInstanceID(prefab->GetInstanceID());
    data.GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    TreeInstance tree;
    // The middle of the terrain, at x and z 128; one tree gives the cull something to light.
    tree.position = Vector3f(0.5f, 0, 0.5f);
    data.GetTreeDatabase().GetInstances().push_back(tree);
    data.GetTreeDatabase().RebuildPrototypes();
    NewTerrain(&data);
    GameObject* eye = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
    m_GameObjects.push_back(eye);
    Manager().CullTerrainsAt(*eye->QueryComponent<Camera>(), ~0u, ~0ull, Vector3f(0, 1, 0), 0.3f, 60, 600);

    // Read after the cull, which is what fills these arrays.
    const std::vector<Vector4f> directions = GlobalVectors("_TerrainTreeLightDirections");
    const std::vector<Vector4f> colors = GlobalVectors("_TerrainTreeLightColors");
    ASSERT_EQ(directions.size(), 4u);
    ASSERT_EQ(colors.size(), 4u);
    for (int i = 0; i < 2; ++i)
    {
        // The rotation is 90 degrees about x, which turns the forward axis (0, 0, 1) into (0, -1,
        // 0); negated, its y is 1.
        EXPECT_NEAR(directions[size_t(i)].y, 1.0f, 1e-5f) << "shining down, from above: " << i;
        EXPECT_EQ(directions[size_t(i)].w, 0.0f);
    }
    EXPECT_EQ(colors[0], Vector4f(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(colors[1], Vector4f(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(directions[2], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(colors[3], Vector4f(0, 0, 0, 0));
    // Destroyed here and not in TearDown, so that the lights go while their registry still exists.
    // The list is then cleared, or TearDown would destroy the same objects twice.
    for (GameObject* object : m_GameObjects)
        DestroyGameObjectHierarchy(*object);
    m_GameObjects.clear();
    CleanupLightRegistry();
    ShaderPassContext::Destroy();
}

// Outside users get the finest patches of a terrain data: one hidden strip mesh each, named after the data
// and the patch, local to the terrain; or the world ground of the patches a box meets. Other objects are
// refused.
TEST_F(TerrainManagerTest, PatchMeshesAndGeometryForOutsideUsers)
{
    // Two patches a side, each 16 cells of 2 units: 32 units a patch and 64 for the whole.
    TerrainData& data = NewData(1, 2);
    data.SetName("Hill");
    Camera& notTerrain = NewCamera();
    dynamic_array<Mesh*> meshes(kMemTempAlloc);
    EXPECT_FALSE(Manager().BuildTerrainPatchMeshes(&notTerrain, Vector3f(0, 0, 0), meshes));
    // The position at x 100 must not show in the vertices: the second mesh is centered at x 48,
    // not 148.
    ASSERT_TRUE(Manager().BuildTerrainPatchMeshes(&data, Vector3f(100, 0, 0), meshes));
    ASSERT_EQ(4u, meshes.size());
    dynamic_array<uint16_t> strip(kMemTempAlloc);
    // The strip of a patch whose neighbours have its own level, built separately to give the
    // expected index count.
    TerrainIndexPatterns::BuildStrip(TerrainIndexPatterns::kRegularMask, strip);
    ASSERT_FALSE(strip.empty());
    // The caller owns the meshes it gets, so they are handed to the fixture for freeing.
    for (Mesh* mesh : meshes)
        m_Objects.push_back(mesh);
    const Mesh& second = *meshes[1];
    // Index 1 is patch (1, 0), so x runs fastest in the list.
    EXPECT_STREQ("Hill[1][0]", second.GetName());
    EXPECT_EQ(61u, second.GetHideFlags());
    EXPECT_EQ(TerrainPatchTree::kVertexCount, second.GetVertexCount());
    ASSERT_EQ(1, second.GetSubMeshCount());
    EXPECT_EQ(uint32_t(kPrimitiveTriangleStrip), second.GetGeometry().subMeshes[0].topology);
    EXPECT_EQ(strip.size(), second.GetGeometry().subMeshes[0].indexCount);
    // Local to the terrain: patch (1, 0) spans x 32 to 64.
    EXPECT_FLOAT_EQ(48, second.GetBounds().m_Center.x);

    dynamic_array<TerrainPatchGeometry> ground(kMemTempAlloc);
    EXPECT_FALSE(Manager().CollectTerrainGeometry(&notTerrain, Vector3f(0, 0, 0), ground, AABB()));
    // Around world (110, 0, 40): patch (0, 1) of the data placed at x 100.
    ASSERT_TRUE(Manager().CollectTerrainGeometry(&data, Vector3f(100, 0, 0), ground,
                                                 AABB(Vector3f(110, 0, 40), Vector3f(1, 100, 1))));
    ASSERT_EQ(1u, ground.size());
    ASSERT_EQ(TerrainPatchTree::kVertexCount, ground[0].positions.size());
    // World positions this time: the first vertex of patch (0, 1) lies at x 100 + 0 and z 32.
    EXPECT_FLOAT_EQ(100, ground[0].positions[0].x);
    EXPECT_FLOAT_EQ(32, ground[0].positions[0].z);
    EXPECT_EQ(strip.size(), ground[0].strip.size());
    ground.clear();
    // The box ends at x 1 and the terrain begins at 100. Meeting no patch is still a success, with
    // an empty list; false is kept for objects that are not terrain data.
    ASSERT_TRUE(Manager().CollectTerrainGeometry(&data, Vector3f(100, 0, 0), ground,
                                                 AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_TRUE(ground.empty());
}
