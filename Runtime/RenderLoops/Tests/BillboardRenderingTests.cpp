// Billboards: the per-camera values that turn them, and their render nodes drawn alone or in runs filled
// by geometry jobs on the recording device.
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/RenderLoops/Effects/BillboardRendering.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

namespace
{
constexpr float kBillboardTestPi = 3.14159265f;

// Keeps the vertex counts of every geometry job group it is given.
class JobRecordingDevice : public DrawRecordingDevice
{
public:
    // Records each call as one group with one vertex count per job, then forwards everything, so
    // the recorded draws stay those of the base device. In jobGroups[1][0], 1 is the second
    // scheduled draw and 0 its first job.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc, GeometryJobCleanupFunc cleanup,
                                        GeometryJobFenceFunc onScheduled, void* jobBlock, uint32_t count,
                                        GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override
    {
        std::vector<uint32_t>& group = jobGroups.emplace_back();
        // The counts are copied out before the base call, which is handed the block together with
        // its cleanup function; the block is not read again after that.
        const GeometryJobData* jobs = static_cast<GeometryJobBlockHeader*>(jobBlock)->jobs;
        for (uint32_t i = 0; i < count; ++i)
            group.push_back(jobs[i].vertexCount);
        DrawRecordingDevice::ScheduleDynamicVBOGeometryJobs(jobFunc, cleanup, onScheduled, jobBlock, count,
                                                            topology, outChunk);
    }
    std::vector<std::vector<uint32_t>> jobGroups;
};

// Written by the factory in SetUp and not owned here: the device goes with DestroyGfxDevice, so
// the pointer is for use between SetUp and TearDown.
JobRecordingDevice* s_BillboardDevice = nullptr;

// Resolves the name to its built-in index and reads what the device holds at that moment, so a
// check after a scope has ended sees the restored value.
Vector4f BillboardBuiltin(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    const BuiltinVector& v = s_BillboardDevice->GetBuiltinVector(index);
    return Vector4f(v.x, v.y, v.z, v.w);
}

// Fills only the right axis (row 0) and the view axis (row 2). The middle row is zeroed and the
// translation stays 0 from the identity, so a case depends on nothing but its two vectors.
Matrix4x4f ViewWithRows(const Vector3f& row0, const Vector3f& row2)
{
    Matrix4x4f m;
    m.SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        m.Get(0, c) = (&row0.x)[c];
        m.Get(1, c) = 0.0f;
        m.Get(2, c) = (&row2.x)[c];
    }
    return m;
}

// The job system lives for the whole suite, while each case gets its own device, queue and assets.
// Nodes point into payloads and hold references to assets, so the queue has to end before either.
class Billboards : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // The factory has to be in place before CreateGfxDevice below, and it is also where
        // s_BillboardDevice learns of the new device.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_BillboardDevice = PLIMO_NEW(JobRecordingDevice, kMemGfxDevice)();
                return s_BillboardDevice;
            });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        DynamicVBO::AdvanceFrame();
        // Cases that ran before in this process may have torn the keyword registry down with their runtime.
        if (!ShaderKeywords::GetTable().Exists())
        {
            ShaderKeywords::Initialize();
            // Remembered so that TearDown cleans up only a registry this case created; one that
            // already existed stays for its owner.
            ownsKeywords = true;
        }
        keyword = ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS");
    }
    void TearDown() override
    {
        // Nodes took an asset reference in Node and give it back through their cleanup callback,
        // so the queue must be gone before the counts are compared with 1.
        queue.reset();
        for (BillboardRenderData* data : assets)
        {
            // The one reference left is the one from the creation in Asset, released on the next
            // line. A higher count means that a node or a job kept its own.
            EXPECT_EQ(data->GetRefCount(), 1) << "every node and job gave its reference back";
            data->Release();
        }
        DestroyGfxDevice();
        // Factory and API choice are process-wide, so they are put back for the cases that follow.
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        if (ownsKeywords)
            ShaderKeywords::Cleanup();
    }

    // A shape of `vertices` points fanned into triangles, with two images.
    BillboardRenderData* Asset(int vertices)
    {
        BillboardRenderData* data = PLIMO_NEW(BillboardRenderData, kMemRenderer)(kMemRenderer);
        data->width = 2;
        data->height = 3;
        data->bottom = 0.5f;
        // The x of each point is its own number, which lets a case tell which asset vertex a drawn
        // vertex came from.
        for (int i = 0; i < vertices; ++i)
            data->vertices.push_back(Vector2f(float(i), 0.5f));
        // Every triangle shares point 0. Four points give 0 1 2 and 0 2 3, six indices; eight
        // points give six triangles, 18 indices; fewer than three give none.
        for (int i = 1; i + 1 < vertices; ++i)
            for (int index : {0, i, i + 1})
                data->indices.push_back(uint16_t(index));
        data->imageTexCoords.push_back(Vector4f(0, 0, 0.5f, 1));
        data->imageTexCoords.push_back(Vector4f(0.5f, 0, 0.5f, 1));
        assets.push_back(data);
        return data;
    }
    // Appends a node and returns its index in the queue. The position goes into the world matrix;
    // x is the first instance value, which cases set to 0 or below to hide the node.
    int Node(BillboardRenderData* data, const Vector3f& at, float x = 1.0f)
    {
        // The node keeps a pointer to this payload. A deque does not move its elements when it
        // grows at the end, so earlier nodes stay valid; a vector could reallocate under them.
        BillboardNodeData& payload = payloads.emplace_back();
        payload.data = BillboardAssetAcquireData(*data);
        payload.instance[0] = x;
        payload.instance[1] = 2.0f;
        payload.instance[2] = 3.0f;
        payload.instance[3] = 4.0f;
        RenderNode& node = *queue->nodes.emplace_back();
        node.worldMatrix.SetTranslate(at);
        node.typeData = &payload;
        node.drawCallback = &DrawBillboardNode;
        node.drawManyCallback = &DrawBillboardNodes;
        node.cleanupCallback = &ReleaseBillboardNode;
        return int(queue->nodes.size() - 1);
    }
    void DrawAll()
    {
        // Puts all nodes into one run in queue order, whatever their asset, so that grouping and
        // splitting are left entirely to DrawBillboardNodes.
        std::vector<BatchItem> items;
        for (size_t i = 0; i < queue->nodes.size(); ++i)
            items.push_back(BatchItem{int32_t(i), 0});
        BatchRun run;
        run.items = items.data();
        run.count = items.size();
        DrawBillboardNodes(*queue, run, 0x1F);
    }
    // Instances per draw, from the vertex counts drawn.
    std::vector<uint32_t> DrawnInstances(uint32_t assetVertices)
    {
        // Divides the vertices of each draw's first range by those of one asset: 32 vertices of an
        // 8-point asset are 4 instances. This holds only when the drawn assets have the same
        // number of points.
        std::vector<uint32_t> instances;
        for (const RecordingDynamicVBO::Draw& draw : s_BillboardDevice->Vbo().Draws())
            instances.push_back(draw.ranges.at(0).vertexCount / assetVertices);
        return instances;
    }

    int keyword = -1;
    bool ownsKeywords = false;
    // Reset by hand in TearDown, and replaced by the large-run case when it needs an empty queue.
    std::unique_ptr<RenderNodeQueue> queue = std::make_unique<RenderNodeQueue>();
    std::deque<BillboardNodeData> payloads;
    std::vector<BillboardRenderData*> assets;
};
} // namespace

// The expected tangent is (-normal.z, 0, normal.x) in each case, and the angle is that of the
// normal in the xz plane, counted from +x within 0 to 2 pi: (0, 0, 1) gives pi / 2 and (0, 0, -1)
// gives 3 pi / 2.
TEST_F(Billboards, CameraValuesFollowTheViewAxis)
{
    struct
    {
        const char* what;
        Vector3f right, view;
        Vector3f tangent, normal;
        float angle;
    } cases[] = {
        {"view axis +z", Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), kBillboardTestPi / 2},
        {"view axis +x", Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), 0.0f},
        // Straight down: the right axis stands in for the tangent.
        {"straight down", Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1),
         3 * kBillboardTestPi / 2},
    };
    for (const auto& c : cases)
    {
        ShaderKeywordSet keywords;
        const float angle = SetBillboardCameraParams(keywords, *s_BillboardDevice, true, ViewWithRows(c.right, c.view),
                                                     Vector3f(7, 8, 9));
        EXPECT_NEAR(angle, c.angle, 1e-5f) << c.what;
        const Vector4f t = BillboardBuiltin("plimo_BillboardTangent"), n = BillboardBuiltin("plimo_BillboardNormal");
        const Vector4f p = BillboardBuiltin("plimo_BillboardCameraParams");
        EXPECT_NEAR(t.x, c.tangent.x, 1e-6f) << c.what;
        EXPECT_NEAR(t.z, c.tangent.z, 1e-6f) << c.what;
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.what;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.what;
        EXPECT_EQ(n.w, 0.0f);
        // The camera position fills x to z of the parameters, and w carries the same angle that
        // the call returned.
        EXPECT_EQ(p.x, 7.0f);
        EXPECT_EQ(p.z, 9.0f);
        EXPECT_NEAR(p.w, c.angle, 1e-5f) << c.what;
        EXPECT_TRUE(keywords.IsEnabled(keyword)) << c.what;
    }
}

// A shadow pass sets the light's view and the quality setting's keyword; the camera's come back after it.
TEST_F(Billboards, AShadowPassScopePutsTheCameraValuesBack)
{
    ShaderKeywordSet keywords;
    SetBillboardCameraParams(keywords, *s_BillboardDevice, false, ViewWithRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1)),
                             Vector3f(1, 2, 3));
    {
        // The light differs from the camera in keyword, axes and position, so each value checked
        // after the block would show a restore that did not happen.
        BillboardCameraParamsScope light(keywords, *s_BillboardDevice, true,
                                         ViewWithRows(Vector3f(0, 0, -1), Vector3f(1, 0, 0)), Vector3f(5, 5, 5));
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_EQ(BillboardBuiltin("plimo_BillboardCameraParams").x, 5.0f);
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword));
    EXPECT_EQ(BillboardBuiltin("plimo_BillboardCameraParams").x, 1.0f);
    // The camera's +z view gives pi / 2 and a tangent x of -1; the light's +x view would have left
    // 0 for both.
    EXPECT_NEAR(BillboardBuiltin("plimo_BillboardCameraParams").w, kBillboardTestPi / 2, 1e-5f);
    EXPECT_NEAR(BillboardBuiltin("plimo_BillboardTangent").x, -1.0f, 1e-6f);
}

TEST_F(Billboards, ANodeIsDrawnAloneAtItsPositionUnlessItsSizeIsNotPositive)
{
    BillboardRenderData* asset = Asset(4);
    const int hidden = Node(asset, Vector3f(1, 2, 3), 0.0f);
    const int shown = Node(asset, Vector3f(4, 5, 6));
    // The first instance value is 0, so nothing reaches the vertex buffer at all, not even an
    // empty draw.
    DrawBillboardNode(*queue, hidden, 0x1F, 0);
    EXPECT_TRUE(s_BillboardDevice->Vbo().Draws().empty());

    DrawBillboardNode(*queue, shown, 0x1F, 0);
    const std::vector<RecordingDynamicVBO::Draw> draws = s_BillboardDevice->Vbo().Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].stride, 36u);
    EXPECT_EQ(draws[0].ranges[0].vertexCount, 4u);
    EXPECT_EQ(draws[0].ranges[0].indexCount, 6u);
    const std::vector<BillboardVertex> vertices = s_BillboardDevice->Vbo().Vertices<BillboardVertex>(draws[0].chunkId);
    ASSERT_EQ(vertices.size(), 4u);
    // Each vertex combines the node's position (y of (4, 5, 6)), its own asset point (number 2)
    // and the node's four instance values.
    EXPECT_EQ(vertices[2].position.y, 5.0f);
    EXPECT_EQ(vertices[2].assetVertex[0], 2.0f);
    EXPECT_EQ(vertices[2].instance[3], 4.0f);
    // The world matrix is the identity: the position is in the vertices.
    EXPECT_EQ(s_BillboardDevice->worldMatrices.back().Get(0, 3), 0.0f);

    // The asset's values come with the draw.
    const ShaderPropertySheet& sheet = s_BillboardDevice->copiedSheets.back();
    const int info = sheet.FindPropertyIndex(FastPropertyName::IDFromString("plimo_BillboardInfo"),
                                             ShaderPropertySheet::kVector);
    const int size = sheet.FindPropertyIndex(FastPropertyName::IDFromString("plimo_BillboardSize"),
                                             ShaderPropertySheet::kVector);
    ASSERT_GE(info, 0);
    ASSERT_GE(size, 0);
    // x is the number of images and y the images per radian: 2 / (2 pi), so a view angle of pi / 2
    // times y is half an image step.
    EXPECT_EQ(sheet.GetVector(info).x, 2.0f);
    EXPECT_NEAR(sheet.GetVector(info).y, 2.0f / (2 * kBillboardTestPi), 1e-6f);
    // The bottom value that Asset set.
    EXPECT_EQ(sheet.GetVector(size).z, 0.5f);
    EXPECT_GE(sheet.FindPropertyIndex(FastPropertyName::IDFromString("plimo_BillboardImageTexCoords"),
                                      ShaderPropertySheet::kVector),
              0);
}

// The queue holds a, b, a, a hidden and b. Both assets have four points, so only the asset itself
// can separate them, and the result is two draws of two instances.
TEST_F(Billboards, RunsGatherOneAssetAndSkipHiddenNodes)
{
    BillboardRenderData* a = Asset(4);
    BillboardRenderData* b = Asset(4);
    Node(a, Vector3f(0, 0, 0));
    Node(b, Vector3f(1, 0, 0));
    Node(a, Vector3f(2, 0, 0));
    Node(a, Vector3f(3, 0, 0), -1.0f);
    Node(b, Vector3f(4, 0, 0));
    DrawAll();
    const std::vector<RecordingDynamicVBO::Draw> draws = s_BillboardDevice->Vbo().Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(DrawnInstances(4), (std::vector<uint32_t>{2, 2}));
    const std::vector<BillboardVertex> first = s_BillboardDevice->Vbo().Vertices<BillboardVertex>(draws[0].chunkId);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[0].position.x, 0.0f);
    EXPECT_EQ(first[4].position.x, 2.0f) << "the later node of the same asset moved up";
    const std::vector<BillboardVertex> second = s_BillboardDevice->Vbo().Vertices<BillboardVertex>(draws[1].chunkId);
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(second[4].position.x, 4.0f);
    // The second instance's indices point past the first one's vertices.
    const RecordingDynamicVBO::Chunk chunk = s_BillboardDevice->Vbo().ChunkCopy(draws[0].chunkId);
    ASSERT_GE(chunk.indices.size(), 12u);
    // Six indices per instance: the first uses 0 1 2 0 2 3, so the second starts at entry 6 with 4
    // 5 6.
    EXPECT_EQ(chunk.indices[6], 4);
    EXPECT_EQ(chunk.indices[8], 6);
}

TEST_F(Billboards, LargeRunsAreSplitForSixteenBitIndicesAndFilledByJobs)
{
    // 65535 / 8 rounds down to 8191. That many instances have 65528 vertices, so the highest
    // index, 65527, still fits in sixteen bits.
    EXPECT_EQ(GetBillboardRunLimit(8), 8191u);
    BillboardRenderData* eight = Asset(8);
    for (int i = 0; i < 8191 + 1500; ++i)
        Node(eight, Vector3f(float(i), 0, 0));
    DrawAll();
    EXPECT_EQ(DrawnInstances(8), (std::vector<uint32_t>{8191, 1500}));
    ASSERT_EQ(s_BillboardDevice->jobGroups.size(), 2u);
    EXPECT_EQ(s_BillboardDevice->jobGroups[0].size(), 15u) << "8191 / 512 jobs";
    // 1500 / 512 rounds down to two jobs, which share the instances evenly: 750 each, with 8
    // vertices per instance.
    EXPECT_EQ(s_BillboardDevice->jobGroups[1], (std::vector<uint32_t>{750 * 8, 750 * 8}));
    const std::vector<RecordingDynamicVBO::Draw> draws = s_BillboardDevice->Vbo().Draws();
    const std::vector<BillboardVertex> last = s_BillboardDevice->Vbo().Vertices<BillboardVertex>(draws[1].chunkId);
    ASSERT_EQ(last.size(), 1500u * 8);
    EXPECT_EQ(last.back().position.x, float(8191 + 1499));
    const RecordingDynamicVBO::Chunk chunk = s_BillboardDevice->Vbo().ChunkCopy(draws[1].chunkId);
    // An 8-point fan has 18 indices, so instance 1499 begins at entry 1499 * 18, and its first
    // index is its first vertex, 1499 * 8 = 11992.
    EXPECT_EQ(chunk.indices[1499 * 18], 1499 * 8) << "the second job's indices start after the first's vertices";

    s_BillboardDevice->jobGroups.clear();
    // A fresh queue, so that only the nodes added next are drawn. The device keeps its earlier
    // draws, which is why just the cleared job groups are compared.
    queue = std::make_unique<RenderNodeQueue>();
    for (int i = 0; i < 400; ++i)
        Node(eight, Vector3f(float(i), 0, 0));
    DrawAll();
    // 400 / 512 rounds down to 0, yet one job must still fill the whole run.
    EXPECT_EQ(s_BillboardDevice->jobGroups, (std::vector<std::vector<uint32_t>>{{400 * 8}}));
}
