// Trails in a camera's frame: the per-view build into the dynamic buffer, their render nodes and draws.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/RenderLoops/RenderNodes/DynamicChunkNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/Sprites/Trails/TrailGeometry.h"
#include "Runtime/Sprites/Trails/TrailPoints.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Set by the factory in SetUp so that the tests reach the recording device by its own type;
// TearDown clears it once the device is destroyed.
DrawRecordingDevice* s_TrailFrameDevice = nullptr;
// The clock lambda captures nothing and reads this global, so a test moves game time by assigning
// to it.
double s_TrailFrameNow = 0.0;

// A recording device made current as the player makes it, a camera 10 units back looking at the
// origin, and trails made on request. The game clock is the case's.
class TrailFrameTest : public ::testing::Test
{
protected:
    // The job queue is made once for the whole suite, because the geometry and node-building jobs
    // of the tests run on it.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_TrailFrameDevice = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
                return s_TrailFrameDevice;
            });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        ASSERT_NE(s_TrailFrameDevice, nullptr);
        // Chunks count as current for one frame, so a new frame keeps a build from an earlier test
        // from being taken for this one's.
        DynamicVBO::AdvanceFrame();
        // The class was initialised before the device and dispatch existed: once more with them.
        m_OwnsDispatch = TransformChangeDispatch::Get() == nullptr;
        // Another fixture may have left a dispatch in place. It is created here only when there is
        // none, and TearDown destroys it only in that case.
        if (m_OwnsDispatch)
            TransformChangeDispatch::CreateInstance();
        TrailRenderer::UnregisterClassCallbacks();
        TrailRenderer::RegisterClassCallbacks();
        s_TrailFrameNow = 0.0;
        GameTimeSource clock;
        clock.currentTime = [] { return s_TrailFrameNow; };
        SetGameTimeSource(clock);
        m_Delayed = static_cast<DelayedCallManager*>(
            Object::CreateObjectOfType(DelayedCallManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kDelayedCallManager, m_Delayed);
        m_Eye = NewEye();
    }
    void TearDown() override
    {
        // Geometry jobs read the trails' point records, so they must finish before the objects
        // below are destroyed.
        s_TrailFrameDevice->SyncAllGeometryJobs();
        // Objects are kept by instance ID, not by pointer: a trail that destroyed itself during a
        // test then looks up as null and is skipped instead of being destroyed twice.
        for (int32_t id : m_ObjectIDs)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(static_cast<GameObject*>(object), true);
        if (GetDelayedCallManager() != nullptr)
            Object::DestroyAndFree(m_Delayed);
        SetGameTimeSource(GameTimeSource());
        // A test may fail between switching play mode off and on again, so it is put back here for
        // the tests that follow.
        SetPlayModeActive(true);
        TrailRenderer::UnregisterClassCallbacks();
        if (m_OwnsDispatch)
            TransformChangeDispatch::DestroyInstance();
        // The device goes after the trails and cameras, and the pointer and factory are cleared
        // after it so that nothing reaches a dead device.
        DestroyGfxDevice();
        s_TrailFrameDevice = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }

    Camera* NewEye()
    {
        GameObject* eye = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
        m_ObjectIDs.push_back(eye->GetInstanceID());
        // Every camera made here stands at the same place, so two of them have equal view
        // matrices.
        eye->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        return eye->QueryComponent<Camera>();
    }
    // A trail of `points` points along x, recorded at time 0 and living 100 seconds.
    TrailRenderer* NewTrail(int points, int corners = 0, int caps = 0, bool lit = false)
    {
        GameObject* host = NewGameObjectWithComponents("Trail", "Transform", "TrailRenderer", nullptr);
        m_ObjectIDs.push_back(host->GetInstanceID());
        TrailRenderer* trail = host->QueryComponent<TrailRenderer>();
        trail->SetTime(100.0f);
        // With no minimum distance the points are not thinned out, and a trail holds as many as
        // the caller asked for.
        trail->SetMinVertexDistance(0.0f);
        LineParameters& parameters = trail->GetWritableParameters();
        parameters.numCornerVertices = corners;
        parameters.numCapVertices = caps;
        parameters.generateLightingData = lit;
        for (int k = 0; k < points; ++k)
            trail->AddPoint(Vector3f(float(k), 0, 0), 0.0f);
        return trail;
    }
    void Prepare(std::vector<TrailRenderer*> trails, Camera* camera, const Matrix4x4f& worldToView)
    {
        // The callback takes an array of base pointers. Building a new vector converts each
        // pointer properly, which reinterpreting the array of derived pointers would not
        // guarantee.
        std::vector<BaseRenderer*> list(trails.begin(), trails.end());
        EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererTrail].Invoke(
            list.data(), int(list.size()), camera, worldToView);
        // The callback only schedules the geometry. Waiting here lets the tests read the chunk's
        // bytes as soon as Prepare returns.
        s_TrailFrameDevice->SyncPendingDynamicVBOJob();
    }
    void Prepare(std::vector<TrailRenderer*> trails)
    {
        Prepare(trails, m_Eye, m_Eye->GetWorldToCameraMatrix());
    }
    // The nodes of the trails as a camera's queue builds them, main thread and jobs alike.
    static uint32_t BuildNodes(RenderNodeQueue& queue, const std::vector<TrailRenderer*>& trails)
    {
        std::vector<RendererCullNode> entries(trails.size());
        std::vector<int32_t> visible(trails.size());
        for (size_t i = 0; i < trails.size(); ++i)
        {
            // The visible list names every entry in order, so nothing is culled and a missing node
            // means the trail itself declined.
            entries[i].renderer = trails[i];
            visible[i] = int32_t(i);
        }
        return PrepareRenderNodes(queue, entries.data(), visible.data(), uint32_t(trails.size()), 0);
    }
    static const TrailRenderNodeData& DataOf(const RenderNodeQueue& queue, size_t index)
    {
        // The payload is untyped, so this cast is right only for nodes that trails made.
        return *static_cast<const TrailRenderNodeData*>(queue.nodes[index].typeData);
    }
    RecordingDynamicVBO& Vbo() { return s_TrailFrameDevice->Vbo(); }

    DelayedCallManager* m_Delayed = nullptr;
    Camera* m_Eye = nullptr;
    std::vector<int32_t> m_ObjectIDs;
    bool m_OwnsDispatch = false;
};
} // namespace

// Vertex counts, strides and keys as the node carries them and the draw submits them.
TEST_F(TrailFrameTest, EachTrailIsBuiltAndDrawnWithItsCountStrideAndKey)
{
    struct Case
    {
        const char* what;
        int points, corners, caps;
        bool lit;
        // Without corners or caps the count is two for each recorded point plus two more: 1 point
        // gives 4 and 3 points give 8. Ten points give 22 that way, and the corners and caps add
        // the other 70 to reach 92. A single point has no bend, so its corner setting changes
        // nothing.
        int32_t vertices;
        uint32_t stride, key;
    };
    const Case cases[] = {
        {"one point", 1, 0, 0, false, 4, 24, kTrailBatchKey},
        {"one point, corners add nothing", 1, 5, 0, false, 4, 24, kTrailBatchKey},
        {"ten points, 3 corner and 2 cap vertices", 10, 3, 2, false, 92, 24, kTrailBatchKey},
        {"lighting data", 3, 0, 0, true, 8, 52, kTrailLitBatchKey},
    };
    for (const Case& c : cases)
    {
        TrailRenderer* trail = NewTrail(c.points, c.corners, c.caps, c.lit);
        Prepare({trail});
        ASSERT_TRUE(Vbo().IsHandleValid(trail->GetGeometryChunk())) << c.what;
        EXPECT_EQ(trail->GetBuiltVertexCount(), c.vertices) << c.what;
        // Each pass prepares its trail alone, so the trail starts a chunk of its own at byte 0.
        EXPECT_EQ(trail->GetVertexByteOffset(), 0) << c.what;
        const RecordingDynamicVBO::Chunk chunk = Vbo().ChunkCopy(trail->GetGeometryChunk().id);
        EXPECT_EQ(chunk.record.topology, kPrimitiveTriangleStrip) << c.what;
        // Total bytes are compared rather than stride and count apart, since one chunk can hold
        // trails of both strides. Ten points come to 92 * 24 = 2208 bytes, the lit trail to 8 * 52
        // = 416.
        EXPECT_EQ(size_t(chunk.record.stride) * chunk.endedVertices, size_t(c.vertices) * c.stride) << c.what;
        // The job wrote the ribbon the trail builds for this view, byte for byte.
        std::vector<uint8_t> expected(size_t(c.vertices) * c.stride + 64);
        uint8_t* out = expected.data();
        // The builder moves the pointer along as it writes, so its distance from the start
        // afterwards is the size really written. The 64 spare bytes give a small overrun room to
        // show up in the next check.
        BuildTrailGeometry(out, trail->GetGeometryInput(m_Eye->GetWorldToCameraMatrix()));
        ASSERT_EQ(size_t(out - expected.data()), size_t(c.vertices) * c.stride) << c.what;
        // Checked before the comparison so that memcmp cannot read past the recorded bytes.
        ASSERT_GE(chunk.vertices.size(), size_t(c.vertices) * c.stride) << c.what;
        EXPECT_EQ(std::memcmp(chunk.vertices.data(), expected.data(), size_t(c.vertices) * c.stride), 0)
            << c.what;

        RenderNodeQueue queue;
        ASSERT_EQ(BuildNodes(queue, {trail}), 1u) << c.what;
        const RenderNode& node = queue.nodes[0];
        EXPECT_EQ(node.batchKey, c.key) << c.what;
        EXPECT_EQ(node.batchKind, uint32_t(kRenderNodeBatchable)) << c.what;
        EXPECT_EQ(node.drawCallback, &DrawDynamicChunkNode) << c.what;
        EXPECT_EQ(node.drawManyCallback, &DrawDynamicChunkNodes) << c.what;
        EXPECT_EQ(DataOf(queue, 0).vertexCount, c.vertices) << c.what;
        EXPECT_EQ(DataOf(queue, 0).lightingData, c.lit ? 1 : 0) << c.what;

        // The device keeps the draws of earlier cases, so the test looks for exactly one more than
        // before.
        const size_t before = Vbo().Draws().size();
        // Emptied first, so that a matrix found after the draw must have been set by this draw.
        s_TrailFrameDevice->worldMatrices.clear();
        node.drawCallback(queue, 0, 0x7, 0);
        const std::vector<RecordingDynamicVBO::Draw> draws = Vbo().Draws();
        ASSERT_EQ(draws.size(), before + 1) << c.what;
        EXPECT_EQ(draws.back().chunkId, trail->GetGeometryChunk().id) << c.what;
        EXPECT_EQ(draws.back().availableChannels, c.lit ? kDynamicChunkLitChannels : kDynamicChunkChannels)
            << c.what;
        ASSERT_EQ(draws.back().ranges.size(), 1u) << c.what;
        EXPECT_EQ(draws.back().ranges[0].vertexCount, uint32_t(c.vertices)) << c.what;
        ASSERT_FALSE(s_TrailFrameDevice->worldMatrices.empty()) << c.what;
        Matrix4x4f identity;
        identity.SetIdentity();
        // The vertices already carry world positions; any other world matrix would move the ribbon
        // a second time.
        EXPECT_EQ(std::memcmp(s_TrailFrameDevice->worldMatrices.back().m_Data, identity.m_Data,
                              sizeof(identity.m_Data)),
                  0)
            << c.what << ": world-space vertices";
    }
}

// Lit then plain in one view: one chunk, the second starting at the next multiple of its own stride, and
// their different keys keep the batcher from running them together. Two plain trails draw as one call.
TEST_F(TrailFrameTest, TrailsOfOneViewShareAChunkEachOnItsOwnStride)
{
    // One recorded point gives 4 vertices, so this trail fills 4 * 52 = 208 bytes ahead of the
    // plain ones.
    TrailRenderer* lit = NewTrail(1, 0, 0, true);
    TrailRenderer* plain = NewTrail(1);
    TrailRenderer* plainToo = NewTrail(2);
    Prepare({lit, plain, plainToo});
    EXPECT_EQ(lit->GetGeometryChunk().id, plain->GetGeometryChunk().id);
    EXPECT_EQ(lit->GetVertexByteOffset(), 0);
    // 4 lit vertices end at 208, which 24 does not divide.
    EXPECT_EQ(plain->GetVertexByteOffset(), 216);
    // The plain trail's 4 * 24 = 96 bytes end at 312, already a multiple of 24, so no padding
    // comes in between.
    EXPECT_EQ(plainToo->GetVertexByteOffset(), 216 + 4 * 24);

    RenderNodeQueue queue;
    ASSERT_EQ(BuildNodes(queue, {lit, plain, plainToo}), 3u);
    EXPECT_NE(queue.nodes[0].batchKey, queue.nodes[1].batchKey);
    EXPECT_EQ(queue.nodes[1].batchKey, queue.nodes[2].batchKey);

    // The run names nodes 1 and 2, the two plain trails, and leaves out the lit node.
    const BatchItem items[2] = {{1, 0}, {2, 0}};
    BatchRun run;
    run.items = items;
    run.count = 2;
    const size_t before = Vbo().Draws().size();
    queue.nodes[1].drawManyCallback(queue, run, 0x7);
    const std::vector<RecordingDynamicVBO::Draw> draws = Vbo().Draws();
    ASSERT_EQ(draws.size(), before + 1);
    ASSERT_EQ(draws.back().ranges.size(), 2u);
    // Ranges count in vertices from the start of the chunk, which is why an offset must divide by
    // the stride: 216 / 24 = 9, and the next range starts at 13.
    EXPECT_EQ(draws.back().ranges[0].firstVertex, 216u / 24u);
    EXPECT_EQ(draws.back().ranges[0].vertexCount, 4u);
    EXPECT_EQ(draws.back().ranges[1].firstVertex, 216u / 24u + 4u);
    EXPECT_EQ(draws.back().ranges[1].vertexCount, 6u);
}

// Two cameras with the same matrices share one build; a shadow-caster view (another matrix) builds again,
// and nodes made afterwards draw from the newer chunk. A new frame builds anew.
TEST_F(TrailFrameTest, ATrailIsBuiltOncePerDistinctViewOfAFrame)
{
    TrailRenderer* trail = NewTrail(3);
    // The twin stands where the first camera does, so its matrix is equal although the camera is
    // another object.
    Camera* twin = NewEye();
    const size_t chunksBefore = Vbo().ChunkCount();
    Prepare({trail});
    const DynamicVBOChunkHandle first = trail->GetGeometryChunk();
    Prepare({trail}, twin, twin->GetWorldToCameraMatrix());
    EXPECT_EQ(Vbo().ChunkCount(), chunksBefore + 1) << "the twin camera reuses the build";
    EXPECT_EQ(trail->GetGeometryChunk().id, first.id);

    Matrix4x4f lightView;
    lightView.SetIdentity();
    // The identity moved by -20 along z: enough to differ from the camera's matrix and count as
    // another view.
    lightView.Get(2, 3) = -20.0f;
    Prepare({trail}, m_Eye, lightView);
    EXPECT_EQ(Vbo().ChunkCount(), chunksBefore + 2);
    EXPECT_NE(trail->GetGeometryChunk().id, first.id);
    // Nodes take the trail's latest build, so a view's nodes have to be made before the trail is
    // prepared for the next view.
    RenderNodeQueue queue;
    ASSERT_EQ(BuildNodes(queue, {trail}), 1u);
    EXPECT_EQ(DataOf(queue, 0).chunk.id, trail->GetGeometryChunk().id);
    EXPECT_TRUE(
        std::memcmp(DataOf(queue, 0).worldToView.m_Data, lightView.m_Data, sizeof(lightView.m_Data)) == 0);

    // The matrix stays the same as in the last build, so the change of frame alone must cause the
    // new chunk.
    DynamicVBO::AdvanceFrame();
    Prepare({trail}, m_Eye, lightView);
    EXPECT_EQ(Vbo().ChunkCount(), chunksBefore + 3) << "last frame's chunk is stale";
}

// Every point expired: no entry, no node; an armed trail set to destroy itself goes at the next pass of
// delayed calls during play, and only then.
TEST_F(TrailFrameTest, AnExpiredTrailGivesNothingAndAnArmedOneDestroysItself)
{
    // Destruction needs both flags: the first case has them, and each of the others lacks one.
    struct Case
    {
        const char* what;
        bool autodestruct, playing, destroyed;
    };
    const Case cases[] = {
        {"armed, set to destroy, playing", true, true, true},
        {"outside play", true, false, false},
        {"not set to destroy", false, true, false},
    };
    for (const Case& c : cases)
    {
        // The previous case left the clock at 1.5, so it goes back to the time at which the points
        // are recorded.
        s_TrailFrameNow = 0.0;
        DynamicVBO::AdvanceFrame();
        TrailRenderer* trail = NewTrail(2);
        trail->SetTime(1.0f);
        trail->SetAutodestruct(c.autodestruct);
        // Taken now, because the trail pointer may dangle after the delayed calls; the ID can
        // still be looked up.
        const int32_t hostID = trail->GetGameObject().GetInstanceID();
        // This pass runs while the points are alive and leaves the trail armed, which the next
        // line confirms before time moves on.
        Prepare({trail});
        ASSERT_TRUE(trail->IsArmed()) << c.what;
        // Without a new frame, the second Prepare with the same camera could be answered by the
        // first build.
        DynamicVBO::AdvanceFrame();
        SetPlayModeActive(c.playing);
        // Points recorded at 0 with a life of 1 second have expired at 1.5.
        s_TrailFrameNow = 1.5;
        const size_t chunksBefore = Vbo().ChunkCount();
        Prepare({trail});
        // Play mode is back on before the delayed calls run, so the case outside play shows that
        // the choice to destroy is made during Prepare.
        SetPlayModeActive(true);
        EXPECT_EQ(trail->GetPointCount(), 0) << c.what;
        EXPECT_EQ(Vbo().ChunkCount(), chunksBefore) << c.what << ": nothing scheduled";
        RenderNodeQueue queue;
        EXPECT_EQ(BuildNodes(queue, {trail}), 0u) << c.what;
        // The single-node route must decline as well, and reports it with -1 instead of an index.
        EXPECT_EQ(trail->BuildRenderNode(queue, queue.payload), -1) << c.what;
        EXPECT_NE(Object::IDToPointer(hostID), nullptr) << c.what << ": not before the delayed calls";
        // The object is destroyed in this pass and not inside Prepare, where the renderer list is
        // still in use.
        m_Delayed->Update(kRunDynamicFrameRate);
        EXPECT_EQ(Object::IDToPointer(hostID) == nullptr, c.destroyed) << c.what;
    }
}

// A node made outside a queue build carries the same payload and goes after the queue's nodes.
TEST_F(TrailFrameTest, ASingleTrailNodeIsAddedAfterTheQueuesNodes)
{
    TrailRenderer* first = NewTrail(2);
    TrailRenderer* second = NewTrail(4, 0, 1);
    Prepare({first, second});
    RenderNodeQueue queue;
    ASSERT_EQ(BuildNodes(queue, {first}), 1u);
    // The queue already holds node 0, so the new node gets index 1, which the call returns.
    EXPECT_EQ(second->BuildRenderNode(queue, queue.payload), 1);
    EXPECT_EQ(queue.rendererNodeCount, 2u);
    // Four recorded points count as five here, the same extra point that turns one recorded point
    // into 4 vertices.
    EXPECT_EQ(DataOf(queue, 1).vertexCount, TrailVertexCount(5, 0, 1));
    EXPECT_EQ(DataOf(queue, 1).vertexByteOffset, second->GetVertexByteOffset());
    EXPECT_EQ(queue.nodes[1].batchKey, kTrailBatchKey);
}

// Enough trails for several node-building jobs and many geometry jobs: each node draws its own trail's
// range, the ranges follow one another, and every job let go of the records it held.
TEST_F(TrailFrameTest, ManyTrailsBuildAndBecomeNodesOnJobWorkers)
{
    std::vector<TrailRenderer*> trails;
    // The remainders mix 1 to 7 points, 0 to 2 corners and 0 or 1 cap vertices, with every fifth
    // trail lit, so both strides alternate in the chunk and padding is needed again and again.
    for (int i = 0; i < 300; ++i)
        trails.push_back(NewTrail(1 + i % 7, i % 3, i % 2, i % 5 == 0));
    Prepare(trails);
    RenderNodeQueue queue;
    ASSERT_EQ(BuildNodes(queue, trails), 300u);
    // The byte just past the previous trail. Trail 0 is lit with one point and ends at 4 * 52 =
    // 208, so trail 1, which is plain, has to start at 216.
    int32_t end = 0;
    for (size_t i = 0; i < trails.size(); ++i)
    {
        const int32_t stride = TrailVertexStride(trails[i]->GetParameters().generateLightingData);
        EXPECT_EQ(trails[i]->GetVertexByteOffset(), AlignTrailVertexOffset(end, stride)) << i;
        end = trails[i]->GetVertexByteOffset() + stride * trails[i]->GetVertexCount();
        // A count of one means the trail alone holds its points; a job that kept its reference
        // would leave a higher number.
        EXPECT_EQ(trails[i]->GetPointBuffer().GetRefCount(), 1) << i;
    }
    for (size_t n = 0; n < 300; ++n)
    {
        // The trail is taken from the node rather than from the same position in the list, so the
        // check does not depend on the order in which the jobs' nodes end up.
        const TrailRenderer& trail =
            *static_cast<const TrailRenderer*>(static_cast<const Renderer*>(queue.nodes[n].renderer));
        const TrailRenderNodeData& data = DataOf(queue, n);
        EXPECT_EQ(data.vertexByteOffset, trail.GetVertexByteOffset()) << n;
        EXPECT_EQ(data.vertexCount, trail.GetVertexCount()) << n;
        // All 300 trails were prepared in one call, so they share a single chunk.
        EXPECT_EQ(data.chunk.id, trails[0]->GetGeometryChunk().id) << n;
    }
}
