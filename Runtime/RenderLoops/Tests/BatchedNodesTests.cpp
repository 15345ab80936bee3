/*
 * Checks how runs of render nodes turn into single, static, dynamic and instanced draws, and what
 * the batch jobs write into the dynamic buffers. The fixture's tests build a RenderNodeScene, send
 * its items through DrawBatchedNodes and read back what the recording device took down. The
 * fixture keeps a job queue alive for its suite and puts the global graphics capabilities into a
 * known state around each test. The remaining tests call the limit, channel mask and vertex
 * transform functions directly and need no scene.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Instancing/InstancingLayout.h"
#include "Runtime/Meshes/Rendering/DynamicBatchVertices.h"
#include "Runtime/RenderLoops/Batching/BatchedNodes.h"
#include "Runtime/RenderLoops/Batching/DynamicBatch.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Builds an index list that repeats 0 to modulo - 1, so a mesh can have many indices while all of
// them stay within a few vertices. modulo must not be zero.
std::vector<uint16_t> Sequence(uint32_t count, uint32_t modulo)
{
    std::vector<uint16_t> indices;
    for (uint32_t i = 0; i < count; ++i)
        indices.push_back(uint16_t(i % modulo));
    return indices;
}

class BatchedNodes : public ::testing::Test
{
protected:
    // The queue is shared by the whole suite, because the dynamic batches are written by jobs.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // The capabilities are global, so the full set is saved here and put back in TearDown;
        // otherwise the changes would leak into other tests. With native quads off, quads have to
        // be turned into triangles, which several expected counts rely on.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().hasNativeQuad = false;
        GetGraphicsCaps().dynamicBatchChannelMask = 0;
        DynamicVBO::AdvanceFrame();
    }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }

    // Singles, then static draws with their ranges (first index byte / count), then dynamic draws
    // (vertices / indices), each in order.
    static std::vector<std::string> Summary(RenderNodeScene& scene)
    {
        std::vector<std::string> out = RenderNodeScene::Log();
        for (const DrawRecordingDevice::Draw& draw : scene.device.draws)
        {
            std::string s = "static:";
            // The prefix "static:" is 7 characters long, so a longer string already holds a range
            // and needs a comma. Two ranges read, for example, "static:0/3,12/6".
            for (const DrawBuffersRange& r : draw.ranges)
                s += (s.size() > 7 ? "," : "") + std::to_string(r.firstIndexByte) + "/" +
                     std::to_string(r.indexCount);
            out.push_back(s);
        }
        // Only the first range of a dynamic draw goes into the summary.
        for (const RecordingDynamicVBO::Draw& draw : scene.device.Vbo().Draws())
            out.push_back("dynamic:" + std::to_string(draw.ranges[0].vertexCount) + "/" +
                          std::to_string(draw.ranges[0].indexCount));
        return out;
    }

    GraphicsCaps m_Caps;
};

TEST_F(BatchedNodes, RunsBecomeSingleStaticAndDynamicDraws)
{
    typedef RenderNodeScene::MeshShape Shape;
    struct Case
    {
        const char* name;
        uint32_t channelMask;
        std::function<void(RenderNodeScene&)> build;
        std::vector<std::string> expected;
    };
    // Adds one mesh and count nodes that all share it, which is why static nodes made this way all
    // start at the same index byte.
    auto nodes =
        [](RenderNodeScene& scene, const Shape& shape, int count, bool statically = false, int batchId = 0)
    {
        const int mesh = scene.AddMesh(shape);
        for (int i = 0; i < count; ++i)
        {
            const int node = scene.AddNode(mesh, float(i));
            scene.queue.nodes[size_t(node)].staticallyBatched = statically;
            scene.queue.nodes[size_t(node)].staticBatchId = batchId;
        }
    };
    const Case cases[] = {
        {"one qualifying node is drawn singly",
         0x1,
         [&](RenderNodeScene& s) {
             nodes(s, Shape{3, {0, 1, 2}}, 1);
         },
         {"single:0"}},
        {"301 vertices are never batched",
         0x1,
         [&](RenderNodeScene& s) {
             // The limit lies just below this: 300 vertices with one channel do batch in the
             // index-limit case further down.
             nodes(s, Shape{301, {0, 1, 2}}, 2);
         },
         {"single:0", "single:1"}},
        {"225 vertices with 4 channels make 900 attributes",
         0xF,
         [&](RenderNodeScene& s) {
             // The mask 0xF has four channels, and 225 * 4 = 900 is the most that still batches;
             // 226 * 4 = 904 in the next case does not. Two nodes give 450 vertices and 6 indices.
             nodes(s, Shape{225, {0, 1, 2}}, 2);
         },
         {"dynamic:450/6"}},
        {"226 vertices with 4 channels do not batch",
         0xF,
         [&](RenderNodeScene& s) {
             nodes(s, Shape{226, {0, 1, 2}}, 2);
         },
         {"single:0", "single:1"}},
        {"line strips are drawn singly",
         0x1,
         [&](RenderNodeScene& s) {
             nodes(s, Shape{3, {0, 1, 2}, kPrimitiveLineStrip}, 2);
         },
         {"single:0", "single:1"}},
        {"excluded nodes are drawn singly",
         0x1,
         [&](RenderNodeScene& s)
         {
             nodes(s, Shape{3, {0, 1, 2}}, 2);
             // Excluding node 0 leaves node 1 without a partner, so both end up as single draws.
             s.queue.nodes[0].flags |= kRenderNodeExcludeFromDynamicBatching;
         },
         {"single:0", "single:1"}},
        {"strips join with degenerate indices, odd ones repeat their last",
         0x1,
         [&](RenderNodeScene& s)
         {
             // The ten indices are 4 of the first strip, 2 that join the strips, 3 of the second
             // and 1 repeat because 3 is odd. The first strip has an even count and needs no
             // repeat.
             const int a = s.AddMesh(Shape{4, {0, 1, 2, 3}, kPrimitiveTriangleStrip});
             const int b = s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveTriangleStrip});
             s.AddNode(a);
             s.AddNode(b);
         },
         {"dynamic:7/10"}},
        {"quads become two triangles each",
         0x1,
         [&](RenderNodeScene& s) {
             nodes(s, Shape{4, {0, 1, 2, 3}, kPrimitiveQuads}, 2);
         },
         {"dynamic:8/12"}},
        {"meshes without indices draw nothing",
         0x1,
         [&](RenderNodeScene& s) {
             // The empty result also shows that such nodes do not fall back to single draws.
             nodes(s, Shape{3, {}}, 2);
         },
         {}},
        {"static neighbours with contiguous indices share one range",
         0x1,
         [&](RenderNodeScene& s)
         {
             // Three 16-bit indices take 6 bytes, so the meshes start at bytes 0, 6 and 12 and
             // touch each other. They merge into one range of 9 indices.
             for (uint32_t i = 0; i < 3; ++i)
                 s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveTriangles, 0, 0, 6 * i}));
             for (RenderNode& node : s.queue.nodes)
                 node.staticallyBatched = true;
         },
         {"static:0/9"}},
        {"static batches split by batch, topology and streams",
         0x1,
         [&](RenderNodeScene& s)
         {
             // The byte ranges of all five meshes touch, so a split can come only from the other
             // properties. Node 1 changes the topology, node 2 the streams and node 4 the batch
             // id; nodes 2 and 3 agree in everything and merge into 12/6.
             s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveTriangles, 0, 0, 0}));
             s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveLines, 0, 0, 6}));
             s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveLines, 1, 0, 12}));
             s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveLines, 1, 0, 18}));
             s.AddNode(s.AddMesh(Shape{3, {0, 1, 2}, kPrimitiveLines, 1, 0, 24}));
             for (RenderNode& node : s.queue.nodes)
                 node.staticallyBatched = true;
             s.queue.nodes[4].staticBatchId = 7;
         },
         {"static:0/3", "static:6/3", "static:12/6", "static:24/3"}},
        {"static batches hold at most 393216 indices",
         0x1,
         [&](RenderNodeScene& s) {
             // Together the two nodes would have 400000 indices, so the second starts a new batch.
             // Both ranges begin at byte 0 because the nodes share one mesh.
             nodes(s, Shape{3, Sequence(200000, 3)}, 2, true);
         },
         {"static:0/200000", "static:0/200000"}},
        {"dynamic batches hold at most 32000 indices",
         0x1,
         [&](RenderNodeScene& s) {
             // Ten nodes make 30000 indices and an eleventh would make 33000, so the split is 10
             // and 2 nodes.
             nodes(s, Shape{300, Sequence(3000, 300)}, 12);
         },
         {"dynamic:3000/30000", "dynamic:600/6000"}},
        // 218 nodes fit 65535 vertices; they go in groups of 88.
        {"dynamic batches hold at most 65535 vertices",
         0x1,
         [&](RenderNodeScene& s) {
             // Groups of 88, 88 and 42 nodes make up the first 218, and the last 2 nodes form a
             // batch of their own. 88 * 300 gives the 26400 vertices and 42 * 300 the 12600.
             nodes(s, Shape{300, {0, 1, 2}}, 220);
         },
         {"dynamic:26400/264", "dynamic:26400/264", "dynamic:12600/126", "dynamic:600/6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicVBO::AdvanceFrame();
        RenderNodeScene scene;
        c.build(scene);
        const std::vector<BatchItem> items = scene.Items(0, int(scene.queue.nodes.size()));
        DrawBatchedNodes(scene.device, scene.queue, scene.Run(items), c.channelMask);
        // The jobs must be done before the recorded draws are summed up and the scene is destroyed
        // at the end of the loop body.
        scene.device.SyncPendingDynamicVBOJob();
        EXPECT_EQ(c.expected, Summary(scene));
    }
}

// Compares the index values themselves, where the test above looks at counts only. The second
// mesh's indices are raised by the vertex count of the first.
TEST_F(BatchedNodes, JoinedStripsQuadsAndMovedIndicesLandInTheChunk)
{
    const struct
    {
        GfxPrimitiveType topology;
        std::vector<uint16_t> first;
        std::vector<uint16_t> second;
        std::vector<uint16_t> expected;
    } cases[] = {
        {kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}},
        {kPrimitiveTriangleStrip, {0, 1, 2}, {2, 1, 0}, {0, 1, 2, 2, 2, 5, 5, 4, 3, 3}},
        {kPrimitiveQuads, {0, 1, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 0, 2, 3, 7, 6, 5, 7, 5, 4}},
        {kPrimitiveTriangles, {0, 1, 2}, {2, 0, 1}, {0, 1, 2, 5, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.topology);
        DynamicVBO::AdvanceFrame();
        RenderNodeScene scene;
        const uint32_t vertices = c.topology == kPrimitiveQuads ? 4 : uint32_t(c.first.size());
        scene.AddNode(scene.AddMesh(RenderNodeScene::MeshShape{vertices, c.first, c.topology}));
        scene.AddNode(scene.AddMesh(RenderNodeScene::MeshShape{
            c.topology == kPrimitiveQuads ? 4 : uint32_t(c.second.size()), c.second, c.topology}));
        const std::vector<BatchItem> items = scene.Items(0, 2);
        DrawBatchedNodes(scene.device, scene.queue, scene.Run(items), 0x1);
        const std::vector<RecordingDynamicVBO::Draw> draws = scene.device.Vbo().Draws();
        ASSERT_EQ(1u, draws.size());
        const RecordingDynamicVBO::Chunk chunk = scene.device.Vbo().ChunkCopy(draws[0].chunkId);
        // Only the front of the chunk is compared, since it may hold more than this draw used; the
        // index count is checked on its own below.
        EXPECT_EQ(c.expected, std::vector<uint16_t>(chunk.indices.begin(),
                                                    chunk.indices.begin() + long(c.expected.size())));
        EXPECT_EQ(c.expected.size(), draws[0].ranges[0].indexCount);
    }
}

// Every vertex and index the jobs write equals a plain loop over the same nodes; every reference taken on
// the shared mesh data is given back.
TEST_F(BatchedNodes, DynamicBatchJobsWriteWhatASingleThreadedLoopWrites)
{
    RenderNodeScene scene;
    // The mesh starts at vertex 2 and its indices run from 2 to 6, so the jobs must both skip the
    // leading vertices and bring the indices down to 0. Five indices are an odd count, which also
    // brings in the repeated last index.
    const int strip =
        scene.AddMesh(RenderNodeScene::MeshShape{5, {2, 3, 4, 5, 6}, kPrimitiveTriangleStrip, 0, 2});
    const int count = 150;
    for (int i = 0; i < count; ++i)
    {
        const int node = scene.AddNode(strip, float(i));
        // Some mirrored and rotated, so normals turn.
        if (i % 3 == 0)
            scene.queue.nodes[size_t(node)].worldMatrix.SetScale(Vector3f(-1.0f, 2.0f, 1.0f));
    }
    const std::vector<BatchItem> items = scene.Items(0, count);
    DrawBatchedNodes(scene.device, scene.queue, scene.Run(items), 0x3);
    scene.device.SyncPendingDynamicVBOJob();

    const MeshGeometry& mesh = scene.Geometry(strip);
    // This holds only after the sync above, since a running job may still have its reference; the
    // one left belongs to the scene.
    EXPECT_EQ(1, mesh.GetRefCount());
    const DynamicBatchFormat format = BuildDynamicBatchFormat(mesh.vertexData.GetChannels(), 0x3, 0);
    const std::vector<RecordingDynamicVBO::Draw> draws = scene.device.Vbo().Draws();
    ASSERT_EQ(2u, draws.size());
    // Runs on across the draws, because the second draw continues with the node after the last one
    // of the first.
    int node = 0;
    for (const RecordingDynamicVBO::Draw& draw : draws)
    {
        const RecordingDynamicVBO::Chunk chunk = scene.device.Vbo().ChunkCopy(draw.chunkId);
        // The split is taken from the draw itself, so the test does not fix how many nodes each
        // draw gets; the check after the loop makes sure that all 150 were covered.
        const uint32_t nodes = draw.ranges[0].vertexCount / 5;
        std::vector<uint8_t> vertices(size_t(nodes) * 5 * format.stride);
        std::vector<uint16_t> indices;
        for (uint32_t n = 0; n < nodes; ++n, ++node)
        {
            const RenderNode& rn = scene.queue.nodes[size_t(node)];
            TransformVertices(vertices.data() + n * 5 * format.stride, format, rn.worldMatrix,
                              mesh.vertexData, 2, 5, kTransformNormals);
            // No join comes before the first node of a draw, as each draw starts its own strip.
            // Two nodes give 0 1 2 3 4 4, then the join 4 5, then 5 6 7 8 9 9; in general n nodes
            // give 8n - 2 indices.
            if (n != 0)
            {
                indices.push_back(indices.back());
                indices.push_back(uint16_t(5 * n));
            }
            for (uint16_t k = 0; k < 5; ++k)
                indices.push_back(uint16_t(5 * n + k));
            indices.push_back(indices.back());
        }
        ASSERT_EQ(indices.size(), draw.ranges[0].indexCount);
        EXPECT_EQ(indices,
                  std::vector<uint16_t>(chunk.indices.begin(), chunk.indices.begin() + long(indices.size())));
        // This has to be an ASSERT, because the memcmp below would otherwise read past the end of
        // a chunk that is too short.
        ASSERT_GE(chunk.vertices.size(), vertices.size());
        EXPECT_EQ(0, std::memcmp(vertices.data(), chunk.vertices.data(), vertices.size()));
        EXPECT_EQ(format.stride, chunk.record.stride);
    }
    EXPECT_EQ(count, node);
}

TEST_F(BatchedNodes, InstancedRunsDrawTheirMeshesInstanced)
{
    RenderNodeScene scene;
    const int mesh = scene.AddMesh(RenderNodeScene::MeshShape{4, {0, 1, 2, 3}, kPrimitiveQuads, 3, 0, 0});
    for (int i = 0; i < 3; ++i)
        scene.AddNode(mesh, float(i));
    // The winding recorded for the draw comes out as true with this flag on the first node.
    scene.queue.nodes[0].transformFlags = kRenderNodeOddNegativeScale;
    // The four original 16-bit indices take 8 bytes, so the triangle form is placed right behind
    // them: 6 indices starting at byte 8.
    scene.Geometry(mesh).subMeshes[0].convertedFirstByte = 8;
    scene.Geometry(mesh).subMeshes[0].convertedIndexCount = 6;
    InstancingLayout layout;
    // With room for 10 instances the three nodes fit into one draw.
    layout.maxInstances = 10;
    const std::vector<BatchItem> items = scene.Items(0, 3);
    BatchRun run = scene.Run(items);
    run.instanced = true;
    run.instancing = &layout;
    DrawBatchedNodes(scene.device, scene.queue, run, 0x1);

    EXPECT_TRUE(RenderNodeScene::Log().empty());
    EXPECT_EQ(true, scene.device.windings.at(0));
    ASSERT_EQ(1u, scene.device.draws.size());
    const DrawRecordingDevice::Draw& draw = scene.device.draws[0];
    // The pointer is a made-up value that is compared but not dereferenced here.
    EXPECT_EQ(reinterpret_cast<GfxBuffer*>(0x1003), draw.indexBuffer);
    ASSERT_EQ(1u, draw.ranges.size());
    // Quads are drawn in their triangle form on a device without them.
    EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
    EXPECT_EQ(8u, draw.ranges[0].firstIndexByte);
    EXPECT_EQ(6u, draw.ranges[0].indexCount);
    EXPECT_EQ(3u, draw.ranges[0].instanceCount);
}

TEST(DynamicBatchLimits, JobIndexLimitFollowsTheWorkerCount)
{
    const struct
    {
        unsigned workers;
        // The expected values follow 32000 / workers, rounded down and kept at 4000 or more: 7
        // workers give 4571, while 16 would give 2000 and get 4000. No workers count as one.
        uint32_t limit;
    } cases[] = {{0, 32000}, {1, 32000}, {2, 16000}, {7, 4571}, {8, 4000}, {16, 4000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.limit, GetDynamicBatchJobIndexLimit(c.workers)) << c.workers;
}

TEST(DynamicBatchLimits, ChannelMasksAreCompletedBetweenTheirColourAndCoordinateBits)
{
    const struct
    {
        uint32_t in, out;
    } cases[] = {{0x1, 0x1},   {0x3, 0x3},   {0x41, 0x41},
                 {0x45, 0x7D}, {0x28, 0x38}, {0x80 | 0x24, 0x80 | 0x3C}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, CompleteBatchChannelMask(c.in)) << c.in;
}
} // namespace

// The batch transform gives every vertex what the matrix expressions give it, bit for bit, whether the
// vertex is transformed alone or among others (directions go four at a time, the rest one by one):
// positions moved, normals and tangents turned and normalized (a zero one left as it is), tangent w
// flipped for a mirroring matrix.
TEST(DynamicBatchTransform, EveryVertexGetsTheMatrixExpressionsWhateverTheCount)
{
    // Eleven vertices make two groups of four with three left over, so both the grouped and the
    // one-by-one path are used.
    const uint32_t count = 11;
    VertexData source;
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    const uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
    // All three channels share stream 0 and are interleaved, so they have to be written through
    // the stride of each iterator.
    const uint32_t streamMasks[kMaxVertexStreams] = {channels, 0, 0, 0};
    ASSERT_TRUE(source.Resize(count, channels, 0, streamMasks, formats));
    const StrideIterator position = source.MakeStrideIterator(kVertexChannelPosition);
    const StrideIterator normal = source.MakeStrideIterator(kVertexChannelNormal);
    const StrideIterator tangent = source.MakeStrideIterator(kVertexChannelTangent);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float p[3] = {0.1f * float(i) - 0.3f, 1.7f / float(i + 1), float(i * i) * 0.01f};
        // Vertex 5 has a zero normal, which stays zero.
        const float n[3] = {i == 5 ? 0.0f : 0.3f + float(i), i == 5 ? 0.0f : -0.7f,
                            i == 5 ? 0.0f : 0.2f * float(i)};
        const float t[4] = {float(i % 3) - 1.0f, 0.5f, 2.0f, i % 2 ? 1.0f : -1.0f};
        std::memcpy(position.pointer + i * position.stride, p, sizeof(p));
        std::memcpy(normal.pointer + i * normal.stride, n, sizeof(n));
        std::memcpy(tangent.pointer + i * tangent.stride, t, sizeof(t));
    }
    const DynamicBatchFormat format = BuildDynamicBatchFormat(source.GetChannels(), channels, 0);
    Matrix4x4f matrix;
    // One negative axis mirrors the matrix, which is what kTransformOddNegativeScale states below.
    // The extra terms go beyond a plain scale, so that mixed-up rows or columns would show.
    matrix.SetScale(Vector3f(-1.5f, 0.75f, 2.0f));
    matrix.m_Data[4] = 0.3f;
    matrix.m_Data[9] = -0.2f;
    matrix.m_Data[12] = 4.0f;
    matrix.m_Data[13] = -1.0f;
    const uint32_t flags = kTransformNormals | kTransformTangents | kTransformOddNegativeScale;

    // Both buffers start zeroed, so bytes that the transform does not write cannot make the
    // comparison fail.
    std::vector<uint8_t> together(count * format.stride), alone(count * format.stride);
    TransformVertices(together.data(), format, matrix, source, 0, count, flags);
    for (uint32_t i = 0; i < count; ++i)
        TransformVertices(alone.data() + i * format.stride, format, matrix, source, i, 1, flags);
    EXPECT_EQ(together, alone);

    // Multiplies by the reciprocal instead of dividing, because the two can round differently and
    // the results are compared bit for bit. The length test keeps a zero vector from being divided
    // by zero.
    const auto normalized = [](const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 1e-20f ? v * (1.0f / length) : v;
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* out = together.data() + i * format.stride;
        Vector3f p, n, t;
        std::memcpy(&p, position.pointer + i * position.stride, 12);
        std::memcpy(&n, normal.pointer + i * normal.stride, 12);
        std::memcpy(&t, tangent.pointer + i * tangent.stride, 12);
        float w;
        std::memcpy(&w, tangent.pointer + i * tangent.stride + 12, 4);
        const Vector3f expected[3] = {matrix.MultiplyPoint3(p), normalized(matrix.MultiplyVector3(n)),
                                      normalized(matrix.MultiplyVector3(t))};
        const int channel[3] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTangent};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(0, std::memcmp(out + format.layout.channels[channel[k]].offset, &expected[k], 12))
                << "vertex " << i << " channel " << channel[k];
        float outW;
        std::memcpy(&outW, out + format.layout.channels[kVertexChannelTangent].offset + 12, 4);
        // The input w alternates between -1 and 1, so the flip is checked in both directions.
        EXPECT_EQ(-w, outW);
    }
}
