#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Trees/TreeWindRecords.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A wind asset's model registered as a global wind, kept moving by a steady target.
struct GlobalWind
{
    GlobalWind()
    {
        model.SetDefaults();
        for (int i = 0; i < 10; ++i)
            model.parameters.words[WindParameters::kPhaseSpeedCurves + i] = 2.0f; // channel 0: speed 2
        // Easing so slowly from 0.5 that it never comes to rest here: trees keep asking for it.
        model.parameters.words[WindParameters::kStrengthResponse] = 1e6f;
        model.currentStrength = model.targetStrength = 0.5f;
        model.lastUpdateTime = 100.0;
        GetTreeWindRegistry().AddGlobalWind(&model, &needsUpdate);
    }
    ~GlobalWind() { GetTreeWindRegistry().RemoveGlobalWind(&model); }
    WindModel model;
    uint8_t needsUpdate = 0;
};

TEST(TreeWindRecords, PhasesAddUpAcrossFramesAndRestartAfterASkippedFrame)
{
    GlobalWind wind;
    TreeWindRecords records;
    const int32_t index = records.Add(0, WindBoundsKey(), &wind.model, true, true);
    TreeWindRegistry& registry = GetTreeWindRegistry();
    float now = 100.0f;
    const auto frame = [&](bool seen)
    {
        TreeWindRecords::Result result;
        if (seen)
            result = records.Update(index, kWindLayoutFull);
        records.EndFrame();
        now += 0.5f;
        registry.UpdateWinds(now); // the next frame's stage 39
        return result;
    };

    TreeWindRecords::Result first = frame(true); // frame n: restarts from the model
    ASSERT_TRUE(first.hasWind);
    ASSERT_NE(first.sheet, nullptr);
    EXPECT_EQ(first.sheet, records.GetEntry(index).fullSheet);
    const float startPhase = records.GetEntry(index).record.phases[0];
    EXPECT_EQ(startPhase, wind.model.phases[0] - wind.model.phaseDeltas[0])
        << "the model's phases of this frame";

    frame(true); // frame n + 1 adds that frame's delta
    EXPECT_FLOAT_EQ(records.GetEntry(index).record.phases[0], startPhase + 1.0f);

    frame(false); // frame n + 2: not seen, and the model is not asked for either
    frame(true);  // frame n + 3 restarts from the model's phases
    EXPECT_FLOAT_EQ(records.GetEntry(index).record.phases[0],
                    wind.model.phases[0] - wind.model.phaseDeltas[0]);
    EXPECT_GT(records.GetEntry(index).record.phases[0], startPhase + 1.0f);

    // Two cameras in one frame: evaluated once.
    records.Update(index, kWindLayoutFull);
    const float before = records.GetEntry(index).record.phases[0];
    EXPECT_EQ(records.Update(index, kWindLayoutBillboard).sheet, records.GetEntry(index).billboardSheet);
    EXPECT_EQ(records.GetEntry(index).record.phases[0], before);
    EXPECT_EQ(records.Update(-1, kWindLayoutFull).sheet, nullptr);
}

Material* WindMaterial(float quality)
{
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    material->ResetDefaults();
    if (quality >= 0)
        material->SetFloat(FastPropertyName::IDFromString("_WindQuality"), quality);
    return material;
}

// A tree renderer without usable prototypes: the owner of wind records the tests add.
struct WindOwner
{
    WindOwner()
        : data(static_cast<TerrainData*>(
              Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject))),
          trees(data->GetTreeDatabase(), Vector3f(1, 1, 1), Vector3f(0, 0, 0))
    {
    }
    ~WindOwner() { Object::DestroyAndFree(data); }
    TerrainData* data;
    TerrainTreeRenderer trees;
};

TEST(TreeInstanceRenderers, AZeroWindQualityMeansNoWindAndPlainNodes)
{
    GlobalWind wind;
    WindOwner owner;
    TreeWindRecords& records = owner.trees.GetWindRecords();
    const int32_t index = records.Add(0, WindBoundsKey(), &wind.model, true, false);
    Material* calm = WindMaterial(0);
    Material* windy = WindMaterial(3);
    EXPECT_TRUE(IsTreeWindOff(nullptr));
    EXPECT_TRUE(IsTreeWindOff(calm));

    LODTreeInstanceRenderer still(&owner.trees, 0, index, calm);
    LODTreeInstanceRenderer moving(&owner.trees, 1, index, windy);
    // The terrain source lists both; the visible list names the moving tree twice and an entry past the
    // flags (a list built after them).
    RendererCullNode nodes[3];
    nodes[0].renderer = &still;
    nodes[1].renderer = &moving;
    nodes[2].renderer = &moving;
    const AABB bounds[3] = {};
    const CullingRendererSource source{bounds, nodes, 3};
    int32_t indices[4] = {0, 1, 1, 2};
    VisibleIndexList visible;
    visible.indices = indices;
    visible.size = visible.capacity = 4;
    uint8_t processed[2] = {};
    UpdateVisibleTreeWind(visible, source, processed, 2, false);
    EXPECT_EQ(processed[0], 0) << "only while the world plays";

    UpdateVisibleTreeWind(visible, source, processed, 2, true);
    EXPECT_EQ(still.GetCustomProperties(), nullptr);
    EXPECT_EQ(still.GetNodeFlags(), 3u);
    EXPECT_FALSE(IsTreeWindOff(windy));
    EXPECT_EQ(moving.GetCustomProperties(), records.GetEntry(index).fullSheet);
    EXPECT_EQ(moving.GetNodeFlags(), 2u);
    EXPECT_EQ(processed[1], 1);

    // Handled once per pass: a second call with the same flags leaves what the first set.
    moving.SetCustomProperties(nullptr);
    UpdateVisibleTreeWind(visible, source, processed, 2, true);
    EXPECT_EQ(moving.GetCustomProperties(), nullptr);
    still.SetCustomProperties(nullptr);
    Object::DestroyAndFree(calm);
    Object::DestroyAndFree(windy);
}

// The terrain module hears every culling's results while it is installed: the visible trees of the terrain
// source take their wind, each entry that CollectTreeCulling sized the flags for once.
TEST(TreeInstanceRenderers, TheTerrainModuleUpdatesVisibleTreesAfterEachCulling)
{
    InitializeTerrainModule();
    GlobalWind wind;
    WindOwner owner;
    const int32_t index = owner.trees.GetWindRecords().Add(0, WindBoundsKey(), &wind.model, true, false);
    Material* windy = WindMaterial(3);
    LODTreeInstanceRenderer tree(&owner.trees, 0, index, windy);
    Camera* camera =
        static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
    dynamic_array<RendererCullNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    RendererCullNode entry;
    entry.renderer = &tree;
    nodes.push_back(entry);
    bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    GetTerrainManager()->CollectTreeCulling(*camera, nodes, bounds);
    ASSERT_EQ(nodes.size(), 1u);

    VisibleIndexList lists[kRendererSourceCount];
    int32_t visible[] = {0};
    lists[kTerrainSource].indices = visible;
    lists[kTerrainSource].size = lists[kTerrainSource].capacity = 1;
    CullingRendererSource sources[kRendererSourceCount];
    sources[kTerrainSource] = CullingRendererSource{bounds.data(), nodes.data(), nodes.size()};
    SetTerrainWorldPlayingQuery([] { return true; });
    EngineCallbackHub::Get().postCulling.Invoke(lists, sources);
    EXPECT_TRUE(tree.HasWind());
    EXPECT_EQ(tree.GetCustomProperties(), owner.trees.GetWindRecords().GetEntry(index).fullSheet);

    // Gone with the module.
    tree.SetCustomProperties(nullptr);
    tree.SetHasWind(false);
    CleanupTerrainModule();
    EngineCallbackHub::Get().postCulling.Invoke(lists, sources);
    EXPECT_FALSE(tree.HasWind());
    SetTerrainWorldPlayingQuery(nullptr);
    Object::DestroyAndFree(camera);
    Object::DestroyAndFree(windy);
}

TEST(TreeInstanceRenderers, BillboardDrawRecordsHoldTheRenderData)
{
    BillboardRenderData* data = PLIMO_NEW(BillboardRenderData, kMemTerrain)(kMemTerrain);
    BillboardTreeInstanceRenderer billboard(nullptr, 4, -1, data, 2.0f, 3.0f, 0.5f);
    billboard.SetWindPhase(1.25f);
    BillboardTreeInstanceRenderer::DrawRecord record;
    ASSERT_TRUE(billboard.FillDrawRecord(record));
    EXPECT_EQ(data->GetRefCount(), 2) << "the node keeps the data alive";
    // The billboard draw's instance floats: width, height, rotation, wind phase.
    EXPECT_EQ(std::vector<float>(record.billboard.instance, record.billboard.instance + 4),
              (std::vector<float>{2.0f, 3.0f, 0.5f, 1.25f}));
    data->Release(); // the asset goes; the record still draws
    EXPECT_EQ(record.billboard.data->width, 0.0f);
    BillboardTreeInstanceRenderer::ReleaseDrawRecord(record);

    BillboardTreeInstanceRenderer empty(nullptr, 5, -1, nullptr, 1, 1, 0);
    EXPECT_FALSE(empty.FillDrawRecord(record)) << "no billboard data: no node";
}

DrawRecordingDevice* s_BillboardDevice = nullptr;

// The billboard's node goes through the billboard node draws: the tree's position in every vertex under
// an identity world matrix, the asset's shape and the tree's own floats, left to the billboard shader to
// expand; a tree of no width is not drawn, and the node's clean-up gives the data's reference back.
TEST(TreeInstanceRenderers, BillboardNodesDrawThroughTheBillboardNodeCallbacks)
{
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            s_BillboardDevice = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
            return s_BillboardDevice;
        });
    SetSelectedRenderingAPI(3);
    ASSERT_NE(CreateGfxDevice(0), nullptr);
    {
        BillboardRenderData* data = PLIMO_NEW(BillboardRenderData, kMemTerrain)(kMemTerrain);
        data->width = 2;
        data->height = 4;
        data->bottom = -1;
        for (const Vector2f& corner : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)})
            data->vertices.push_back(corner);
        for (uint16_t index : {0, 1, 2, 2, 1, 3})
            data->indices.push_back(index);
        data->imageTexCoords.push_back(Vector4f(0.5f, 0, 0.5f, 1));
        BillboardTreeInstanceRenderer tree(nullptr, 0, -1, data, 1.5f, 2.5f, 1.5707964f);
        tree.SetWindPhase(0.25f);
        BillboardTreeInstanceRenderer flat(nullptr, 1, -1, data, 0.0f, 2.5f, 0.0f);

        {
            RenderNodeQueue queue;
            for (BillboardTreeInstanceRenderer* renderer : {&tree, &flat})
            {
                RenderNode& node = *queue.nodes.emplace_back();
                node.worldMatrix.SetTranslate(Vector3f(4, 0, 2));
                ASSERT_TRUE(BillboardTreeInstanceRenderer::FinishNode(*renderer, node, queue.payload));
            }
            EXPECT_EQ(data->GetRefCount(), 3);
            queue.nodes[1].drawCallback(queue, 1, ~0u, 0);
            EXPECT_TRUE(s_BillboardDevice->Vbo().Draws().empty()) << "no width: not drawn";

            queue.nodes[0].drawCallback(queue, 0, ~0u, 0);
            const std::vector<RecordingDynamicVBO::Draw> draws = s_BillboardDevice->Vbo().Draws();
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].stride, uint32_t(sizeof(BillboardVertex)));
            const std::vector<BillboardVertex> vertices =
                s_BillboardDevice->Vbo().Vertices<BillboardVertex>(draws[0].chunkId);
            ASSERT_EQ(vertices.size(), 4u);
            for (const BillboardVertex& v : vertices)
            {
                EXPECT_EQ(v.position, Vector3f(4, 0, 2));
                EXPECT_EQ(std::vector<float>(v.instance, v.instance + 4),
                          (std::vector<float>{1.5f, 2.5f, 1.5707964f, 0.25f}));
            }
            EXPECT_EQ(vertices[3].assetVertex[0], 1.0f);
            EXPECT_EQ(vertices[3].assetVertex[1], 1.0f);
            EXPECT_EQ(s_BillboardDevice->worldMatrices.back().Get(0, 3), 0.0f);
            EXPECT_EQ(s_BillboardDevice->Vbo().ChunkCopy(draws[0].chunkId).indices,
                      std::vector<uint16_t>({0, 1, 2, 2, 1, 3}));
        }
        EXPECT_EQ(data->GetRefCount(), 1);
        data->Release();
    }
    DestroyGfxDevice();
    s_BillboardDevice = nullptr;
    SetGfxDeviceFactory(nullptr);
    SetSelectedRenderingAPI(0);
}

TEST(TreeInstanceRenderers, ATreeWhoseGroupDoesNotFitIsNeverDrawn)
{
    LODGroupRegistry set(2); // room for one group besides the empty record
    LODGroupLevel levels[2];
    LODGroupDescription group;
    group.levels = levels;
    group.levelCount = 2;
    LogCapture log;
    const uint32_t first = set.AddLODGroup(group, Vector3f(0, 0, 0), false, 4.0f);
    const uint32_t second = set.AddLODGroup(group, Vector3f(5, 0, 0), false, 4.0f);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(1, log.Count("Reaching maximum allowed number of LODGroups. Skipping."));
    EXPECT_EQ(TreeRendererLevelMask(first, 0x3), 0x3);
    EXPECT_EQ(TreeRendererLevelMask(second, 0x3), 0);
}
} // namespace
