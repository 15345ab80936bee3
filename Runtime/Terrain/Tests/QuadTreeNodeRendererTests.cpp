/*
 * Follows terrain patches from a patch tree to recorded draw calls, on a device that keeps its
 * draws for inspection. One test walks the path by hand: it cuts a tree for a camera position,
 * creates renderers for the chosen node, lets FinishRenderNode fill queue entries and runs a draw
 * callback, whose result appears in s_PatchDevice. The other enters through the terrain manager
 * and reads the camera's renderer list. The fixture destroys what the tests register with it, so a
 * test that destroys a registered object itself must first take it off the list.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"
#include "Runtime/Terrain/Patches/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Patches/TerrainPatchBuffer.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Refers to the device without owning it. It is set when the factory runs and nulled once
// DestroyGfxDevice has ended the device.
DrawRecordingDevice* s_PatchDevice = nullptr;

// Patch renderers over the recording device made the current one, as the player makes its device.
class PatchRendererTest : public testing::Test
{
protected:
    // The factory and the API choice must be in place before CreateGfxDevice, which obtains the
    // device through them. The terrain module starts last, when there is a device.
    void SetUp() override
    {
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_PatchDevice = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
                return s_PatchDevice;
            });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        InitializeTerrainModule();
    }
    // Users go before what they use: terrain components before the TerrainData they refer to, and
    // trees, whose patch buffers hold device buffers, before the device.
    void TearDown() override
    {
        ClearIntermediateRendererList(GetSceneRendererList().GetIntermediateRenderers());
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        m_Trees.clear();
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        CleanupTerrainModule();
        DestroyGfxDevice();
        s_PatchDevice = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }
    // 33 x 33 hilly samples over 64 units, so that coarse patches have an error.
    TerrainData& NewHills()
    {
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(data);
        Heightmap& map = data->GetHeightmap();
        map.Reset(1, Vector3f(2, 100, 2));
        // Raw heights run from 0 to 8000, well within int16_t, and jump between neighbours: (0, 0)
        // gives 0, (1, 0) gives 7 % 5 = 2 and so 4000, (0, 1) gives 13 % 5 = 3 and so 6000.
        for (int32_t x = 0; x < map.GetWidth(); ++x)
            for (int32_t z = 0; z < map.GetHeight(); ++z)
                map.SetRawHeight(x, z, int16_t(((x * 7 + z * 13) % 5) * 2000));
        // Has to follow the loop and span the whole map, since it works from the heights just
        // written.
        map.RecomputeLODData(0, 0, map.GetWidth(), map.GetHeight(), false);
        return *data;
    }
    // The tree's cut for a camera at position.
    std::vector<TerrainPatchNode*> Cut(TerrainPatchTree& tree, const Vector3f& position)
    {
        // The order matters: levels are selected for the position, then restricted between
        // neighbours, and only then is the cut reported. The returned pointers refer to the tree's
        // own nodes and must not be used after the tree is gone.
        tree.SelectLOD(position, TerrainPatchTree::ComputeLODFactor(0.3f, 60, 600, 5), 0, 1000);
        tree.RestrictNeighbours();
        std::vector<TerrainPatchNode*> cut;
        tree.UpdateCut([&](TerrainPatchNode& node) { cut.push_back(&node); });
        return cut;
    }
    // Appends an entry and assigns a default RenderNode, so that FinishRenderNode starts from
    // known fields. The tests pass the reference straight on and do not hold it while the queue
    // grows.
    static RenderNode& AddNode(RenderNodeQueue& queue)
    {
        RenderNode& node = *queue.nodes.emplace_back();
        node = RenderNode();
        return node;
    }
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
    std::vector<std::unique_ptr<TerrainPatchTree>> m_Trees;
};
} // namespace

// A patch node draws its 289 vertices with the index list of its edge mask from buffers uploaded once, and
// keeps both readable after its tree is gone until the node is cleaned up. Without its data there is no
// node.
TEST_F(PatchRendererTest, NodesDrawUploadedBuffersThatOutliveTheTree)
{
    TerrainData& data = NewHills();
    m_Trees.push_back(std::make_unique<TerrainPatchTree>(data.GetInstanceID(), Vector3f(10, 0, 20)));
    TerrainPatchTree& tree = *m_Trees.back();
    // From a million units away the root alone makes up the cut. One patch is 17 x 17 = 289
    // vertices and 16 x 16 x 2 = 512 triangles, hence the 512 * 3 indices expected below.
    const std::vector<TerrainPatchNode*> cut = Cut(tree, Vector3f(1e6f, 0, 1e6f));
    ASSERT_EQ(1u, cut.size());
    TerrainPatchNode& root = *cut[0];
    TerrainPatchRendererSettings settings;
    // Two renderers for the same node show that its vertex buffer is shared and not duplicated.
    QuadTreeNodeRenderer* first = QuadTreeNodeRenderer::Create(tree, root, nullptr, settings);
    QuadTreeNodeRenderer* second = QuadTreeNodeRenderer::Create(tree, root, nullptr, settings);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(kIntermediateNodeTerrainPatch, first->GetNodeKind());
    // Placed at the terrain, its bounds local to it.
    EXPECT_EQ(10.0f, first->GetTransformInfo().worldMatrix.GetPosition().x);

    RenderNodeQueue queue;
    ASSERT_TRUE(first->FinishRenderNode(AddNode(queue), queue.payload));
    ASSERT_TRUE(second->FinishRenderNode(AddNode(queue), queue.payload));
    const TerrainPatchNodeData& record = *static_cast<const TerrainPatchNodeData*>(queue.nodes[0].typeData);
    EXPECT_EQ(3, record.vertices->GetRefCount()) << "the tree and both nodes";
    EXPECT_EQ(512u * 3, record.indexCount);
    EXPECT_EQ(record.vertices, static_cast<const TerrainPatchNodeData*>(queue.nodes[1].typeData)->vertices);
    // Remembered before the tree goes, so that the later draw can be shown to use this very
    // upload.
    GfxBuffer* uploaded = record.vertices->GetDeviceBuffer();
    ASSERT_NE(nullptr, uploaded);
    EXPECT_EQ(record.vertices->GetSize(), static_cast<DrawRecordingDevice::Buffer*>(uploaded)->bytes.size());

    // Dropping the tree gives back one of the three references; the two nodes hold the others,
    // which keeps the buffer alive for the draw.
    m_Trees.clear();
    EXPECT_EQ(2, record.vertices->GetRefCount());
    queue.nodes[1].drawCallback(queue, 1, ~0u, 0);
    ASSERT_EQ(1u, s_PatchDevice->draws.size());
    const DrawRecordingDevice::Draw& draw = s_PatchDevice->draws[0];
    ASSERT_EQ(1u, draw.streams.size());
    EXPECT_EQ(uploaded, draw.streams[0].buffer);
    EXPECT_EQ(TerrainPatchTree::kVertexStride, draw.streams[0].stride);
    EXPECT_EQ(record.indices->GetDeviceBuffer(), draw.indexBuffer);
    ASSERT_EQ(1u, draw.ranges.size());
    EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
    EXPECT_EQ(289u, draw.ranges[0].vertexCount);
    EXPECT_EQ(512u * 3, draw.ranges[0].indexCount);
    // Position, normal and both coordinate sets at most.
    EXPECT_EQ(0x1Bu, draw.channelMask);
    // Copied out first, because record is reached through the queue and must not be read after
    // ReleaseRenderNodes.
    TerrainPatchBuffer* sharedIndices = record.indices;
    ReleaseRenderNodes(queue);
    // Letting the device's resources go takes the device copies of the index buffers every tree shares.
    GetTerrainManager()->ReleaseGPUResources();
    EXPECT_EQ(nullptr, sharedIndices->GetDeviceBuffer());

    TerrainData& gone = NewHills();
    m_Trees.push_back(std::make_unique<TerrainPatchTree>(gone.GetInstanceID(), Vector3f(0, 0, 0)));
    TerrainPatchTree& orphan = *m_Trees.back();
    TerrainPatchNode& orphanRoot = *Cut(orphan, Vector3f(1e6f, 0, 1e6f))[0];
    QuadTreeNodeRenderer* lost = QuadTreeNodeRenderer::Create(orphan, orphanRoot, nullptr, settings);
    // The newest entry is the data made by the last NewHills call. It leaves the list before being
    // destroyed, or TearDown would destroy it a second time.
    m_Objects.pop_back();
    Object::DestroyAndFree(&gone);
    RenderNodeQueue none;
    // The tree was given only the instance ID of its data, so the loss shows up here as a refused
    // node.
    EXPECT_FALSE(lost->FinishRenderNode(AddNode(none), none.payload));
    none.nodes.clear();
}

// Each cull lists one renderer per drawn patch in the camera's list: far patches draw once with the base
// map; a terrain that does not draw its heightmap lists none.
TEST_F(PatchRendererTest, CullingListsARendererPerDrawnPatch)
{
    TerrainData& data = NewHills();
    GameObject* gameObject = NewGameObjectWithComponents("Ground", "Transform", "Terrain", nullptr);
    m_GameObjects.push_back(gameObject);
    Terrain& terrain = *gameObject->QueryComponent<Terrain>();
    terrain.SetTerrainData(&data);
    Camera* camera =
        static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Objects.push_back(camera);
    IntermediateRendererList& list = camera->GetIntermediateRenderers();

    // The terrain spans 64 units from the origin, so its nearest corner is about 4936 x 1.414 =
    // 6980 units away, far past the default splat map distance of 1000.
    GetTerrainManager()->CullTerrainsAt(*camera, ~0u, ~0ull, Vector3f(5000, 0, 5000), 0.3f, 60, 600);
    ASSERT_EQ(1u, list.nodes.size()) << "the root, beyond the base-map distance";
    const BaseRenderer& renderer = *list.nodes[0].renderer;
    const Material* baseMap = terrain.GetSplatMaterials()->GetBaseMapMaterial();
    // A renderer without a material reports ID 0, so the check holds whether or not a base-map
    // material exists.
    EXPECT_EQ(baseMap != nullptr ? baseMap->GetInstanceID() : 0, renderer.GetMaterial(0));
    EXPECT_EQ(gameObject->GetLayer(), renderer.GetLayer());
    // Emptied so that the zero expected after the next cull cannot be upset by the renderer listed
    // here.
    ClearIntermediateRendererList(list);

    terrain.SetDrawHeightmap(false);
    GetTerrainManager()->CullTerrainsAt(*camera, ~0u, ~0ull, Vector3f(5000, 0, 5000), 0.3f, 60, 600);
    EXPECT_EQ(0u, list.nodes.size());
}
