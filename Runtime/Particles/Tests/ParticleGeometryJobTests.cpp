/*
 * Checks the path from particle buffers through geometry jobs to recorded draws. A case emits
 * particles and prepares the renderer through the engine's callback hub, which schedules jobs that
 * fill dynamic vertex chunks; after a sync it reads the chunk's bytes, or builds render nodes and
 * calls their draw callbacks. The recording device stands in for the graphics device and keeps
 * chunks, draws and stencil states for inspection. Jobs hold a share of the particle buffer while
 * they run, so chunk contents and share counts are read after a sync.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/Lines/LinePoints.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleGeometryJobs.h"
#include "Runtime/Particles/Rendering/ParticleRenderNodes.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemUpdate.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/Particles/Tests/ParticleTestClock.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Records the stencil states asked for and set.
class StencilRecordingDevice : public DrawRecordingDevice
{
public:
    // The returned pointer is a token, not an address: the state's position in the list plus one.
    // It must not be dereferenced, and null stays free to mean the default state.
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        created.push_back(state);
        return reinterpret_cast<const DeviceStencilState*>(created.size());
    }
    // Turns the token back into a state: 0 gives a default-constructed one, 1 the first created.
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        const size_t index = reinterpret_cast<size_t>(state);
        set.push_back({index == 0 ? GfxStencilState{} : created[index - 1], stencilRef});
    }
    // With deferSchedules, geometry jobs are scheduled as a threaded device's render thread schedules them:
    // later, from another thread, into a chunk handle of the device's own.
    void ScheduleDynamicVBOGeometryJobs(GeometryJobForEachFunc jobFunc, GeometryJobCleanupFunc cleanup,
                                        GeometryJobFenceFunc onScheduled, void* jobBlock, uint32_t count,
                                        GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk) override
    {
        if (!deferSchedules)
        {
            DrawRecordingDevice::ScheduleDynamicVBOGeometryJobs(jobFunc, cleanup, onScheduled, jobBlock,
                                                                count, topology, outChunk);
            return;
        }
        *outChunk = GetDynamicVBO().NewChunkHandle();
        // The replay runs after this call has returned, so it writes to a member instead of the
        // caller's handle. The caller already has a handle to the same chunk.
        deferredChunk = *outChunk;
        // Parameters are captured by value because this call's frame is gone when the thread uses
        // them. The block behind jobBlock is not copied and has to live until the jobs are done
        // with it.
        replay = std::thread(
            [=, this]
            {
                // The delay gives a sync that does not wait for the schedule time to return too
                // early and be noticed.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                DrawRecordingDevice::ScheduleDynamicVBOGeometryJobs(jobFunc, cleanup, onScheduled, jobBlock,
                                                                    count, topology, &deferredChunk);
            });
    }
    // May be called more than once, or when nothing was deferred, since joining a thread that is
    // not joinable would throw.
    void JoinReplay()
    {
        if (replay.joinable())
            replay.join();
    }
    bool deferSchedules = false;
    // Holds one replay at a time. Assigning to or destroying a std::thread that is still joinable
    // ends the program, so JoinReplay must come before the next deferred schedule and before the
    // device goes.
    std::thread replay;
    DynamicVBOChunkHandle deferredChunk;
    // Append-only, because the tokens handed out are positions in this list.
    std::vector<GfxStencilState> created;
    // Stencil states with their reference values, in the order they were set.
    std::vector<std::pair<GfxStencilState, int>> set;
};

// The factory lambda below captures nothing, so it passes the new device to the fixture through
// this pointer. TearDown clears it after the device is destroyed.
StencilRecordingDevice* s_GeometryDevice = nullptr;

// A recording device made current as the player makes its device, a camera looking down -z and one
// emitter with its renderer. Particles are emitted at rest at the origin.
class ParticleGeometryJobs : public ::testing::Test
{
protected:
    // The job system is shared by the cases of this suite, while device and objects are made anew
    // for each.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // Must be in place before CreateGfxDevice, which asks it for the device.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_GeometryDevice = PLIMO_NEW(StencilRecordingDevice, kMemGfxDevice)();
                return s_GeometryDevice;
            });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        ASSERT_NE(s_GeometryDevice, nullptr);
        DynamicVBO::AdvanceFrame();

        clock.playing = false;
        cameraObject = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
        emitter = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem", nullptr);
        clock.playing = true;
        camera = cameraObject->QueryComponent<Camera>();
        system = emitter->QueryComponent<ParticleSystem>();
        renderer = emitter->QueryComponent<ParticleSystemRenderer>();
        ASSERT_TRUE(camera && system && renderer);
        system->GetSettings().autoRandomSeed = false;
        system->GetModules().shape.enabled = false;
        // With emission off and a 100 s lifetime, the particle count is what a case emits by hand.
        system->GetModules().emission.enabled = false;
        system->GetModules().initial.startSpeed.Init(kMinMaxCurveConstant, 0.0f);
        system->GetModules().initial.startLifetime.Init(kMinMaxCurveConstant, 100.0f);
        view.SetIdentity();
        // Places the world origin, where particles are born, 10 units in front of the camera.
        view.Get(2, 3) = -10.0f;
    }
    void TearDown() override
    {
        // The order matters: a late replay still schedules into the device, and running jobs still
        // use its chunks. Both have to finish before the objects and then the device are
        // destroyed.
        s_GeometryDevice->JoinReplay();
        SyncParticleGeometryJobs();
        // Null when the case has already destroyed the emitter itself.
        if (emitter != nullptr)
            DestroyObjectImmediateChecked(emitter, true);
        DestroyObjectImmediateChecked(cameraObject, true);
        // A later device may sit at this one's address.
        ReleaseParticleMaskStencilStates();
        DestroyGfxDevice();
        s_GeometryDevice = nullptr;
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }
    // Goes through the hub's entry for particle renderers instead of calling the preparation
    // directly, so a missing registration fails the cases too.
    void Prepare(const Matrix4x4f& matrix)
    {
        BaseRenderer* list[1] = {renderer};
        EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Invoke(
            list, 1, camera, matrix);
    }
    RecordingDynamicVBO& Vbo() { return s_GeometryDevice->Vbo(); }

    ParticleTestClock clock;
    GameObject* cameraObject = nullptr;
    GameObject* emitter = nullptr;
    Camera* camera = nullptr;
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer* renderer = nullptr;
    Matrix4x4f view;
};
} // namespace

TEST_F(ParticleGeometryJobs, OneJobWritesQuadsAndSharedIndicesAndDropsItsBufferHold)
{
    system->Play(false);
    system->Emit(3);
    ASSERT_EQ(system->GetParticleCount(), 3u);
    Prepare(view);
    const ParticleRendererGeometry& geometry = renderer->GetGeometry();
    ASSERT_TRUE(Vbo().IsHandleValid(geometry.chunk)) << "the registry put the preparation on the list";
    EXPECT_EQ(geometry.particleCount, 3);
    EXPECT_EQ(geometry.stride, 36u);
    EXPECT_EQ(geometry.vertexByteOffset, 0);

    // Waits until the job has written its chunk; the share count and the bytes below are not
    // settled before that.
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    // A count of 1 means the system's own share is the last one left.
    EXPECT_EQ(system->GetBuffer().GetShareCount(), 1) << "the job let go of the buffer";
    const RecordingDynamicVBO::Chunk chunk = Vbo().ChunkCopy(geometry.chunk.id);
    // Three particles padded to four quads, and one quad's indices per padded quad.
    EXPECT_EQ(chunk.endedVertices, 16u);
    ASSERT_EQ(chunk.endedIndices, 24u);
    // Two triangles per quad over four corners; the second quad repeats the pattern of the first
    // with 4 added.
    const std::vector<uint16_t> firstTwo(chunk.indices.begin(), chunk.indices.begin() + 12);
    EXPECT_EQ(firstTwo, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    ASSERT_GE(chunk.vertices.size(), 16u * sizeof(ParticleQuadVertex));
    ParticleQuadVertex quads[16];
    std::memcpy(quads, chunk.vertices.data(), sizeof(quads));
    // A real quad around the emitter, the padding quad collapsed.
    EXPECT_NE(quads[0].position[0], quads[1].position[0]);
    // Corners 0 and 2 lie diagonally opposite each other, so around an emitter at x = 0 their x
    // values cancel out.
    EXPECT_NEAR(quads[0].position[0] + quads[2].position[0], 0.0f, 1e-5f);
    for (int v = 12; v < 16; ++v)
        EXPECT_EQ(quads[v].position[0], 0.0f) << v;
}

// Changes one camera input at a time and counts chunks: an unchanged camera adds none, and each
// change adds exactly one.
TEST_F(ParticleGeometryJobs, AnUnchangedCameraReusesTheGeometryAndAnyChangeRebuildsIt)
{
    system->Play(false);
    system->Emit(2);
    Prepare(view);
    const size_t built = Vbo().ChunkCount();
    const DynamicVBOChunkHandle first = renderer->GetGeometry().chunk;
    Prepare(view);
    EXPECT_EQ(Vbo().ChunkCount(), built) << "same camera: no new job";
    EXPECT_EQ(renderer->GetGeometry().chunk.id, first.id);

    Matrix4x4f moved = view;
    // Shifts the view sideways by one unit; the camera object itself is not touched.
    moved.Get(0, 3) = 1.0f;
    Prepare(moved);
    EXPECT_EQ(Vbo().ChunkCount(), built + 1) << "view matrix";
    camera->SetCullingMask(1);
    Prepare(moved);
    EXPECT_EQ(Vbo().ChunkCount(), built + 2) << "culling mask";
    camera->SetFarClipPlane(camera->GetFarClipPlane() * 2);
    Prepare(moved);
    EXPECT_EQ(Vbo().ChunkCount(), built + 3) << "view-projection";
    // The pending job is finished before the frame advances, since its chunk belongs to the frame
    // that ends here.
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    DynamicVBO::AdvanceFrame();
    Prepare(moved);
    EXPECT_EQ(Vbo().ChunkCount(), built + 4) << "last frame's chunk is gone";
}

TEST_F(ParticleGeometryJobs, RenderersWithoutGeometryScheduleNothing)
{
    // No particles, and a mode whose writer is not there yet.
    Prepare(view);
    EXPECT_EQ(Vbo().ChunkCount(), 0u);
    EXPECT_EQ(renderer->GetGeometry().particleCount, 0);
    system->Play(false);
    system->Emit(2);
    renderer->GetSettings().m_RenderMode = kParticleRenderNone;
    // On a new frame there is no earlier geometry that could be reused and hide a schedule.
    DynamicVBO::AdvanceFrame();
    Prepare(view);
    EXPECT_EQ(Vbo().ChunkCount(), 0u);
    EXPECT_EQ(renderer->GetGeometry().particleCount, 0);
    // Skipping a renderer must not leave a share of its buffer behind.
    EXPECT_EQ(system->GetBuffer().GetShareCount(), 1);
}

// The job has its own share of the particle buffer, so destroying the system must not free the
// memory under it. The last holder to let go frees it.
TEST_F(ParticleGeometryJobs, AJobOutlivingItsSystemFreesTheBuffer)
{
    system->Play(false);
    system->Emit(50);
    Prepare(view);
    // The system goes before its job is synced; the job's hold is the last (leak check catches the rest).
    DestroyObjectImmediateChecked(emitter, true);
    // Keeps TearDown from destroying the emitter a second time.
    emitter = nullptr;
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    SyncParticleGeometryJobs();
}

// Geometry jobs of one frame run on the workers while the main thread starts the next update, which
// first waits for them: the steps write the buffers the jobs read.
TEST_F(ParticleGeometryJobs, JobsRunWhileTheNextFrameUpdates)
{
    system->GetModules().emission.enabled = true;
    system->GetModules().initial.startSpeed.Init(kMinMaxCurveConstant, 1.0f);
    system->Play(false);
    system->Emit(500);
    // Twenty frames of 0.02 s make 0.4 s, far below the 100 s lifetime, so there are particles to
    // draw in each frame.
    clock.delta = 0.02f;
    for (int frame = 0; frame < 20; ++frame)
    {
        ParticleSystemFrameUpdate();
        ParticleSystemEndOfFrame();
        Matrix4x4f moving = view;
        // A view that differs from the last frame's keeps the geometry from being reused.
        moving.Get(0, 3) = float(frame);
        Prepare(moving);
        EXPECT_GT(renderer->GetGeometry().particleCount, 0);
        // Synced on frames 4, 9, 14 and 19. On the others, jobs may still be running when the next
        // update starts, which is the overlap this case is about.
        if (frame % 5 == 4)
        {
            s_GeometryDevice->SyncPendingDynamicVBOJob();
            DynamicVBO::AdvanceFrame();
        }
    }
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    SyncParticleGeometryJobs();
    EXPECT_EQ(system->GetBuffer().GetShareCount(), 1);
}

// A renderer's node carries its pass's geometry; its draw splits the quads at the shared index block's
// size and, inside a sprite mask, tests the stencil value with less-or-equal against reference 1.
TEST_F(ParticleGeometryJobs, NodesDrawTheirQuadsInChunksWithTheMaskStencilState)
{
    // More quads than one range can hold: 16384 quads have 65536 vertices, as many as 16-bit
    // indices can address. The remaining 3616 form a second range.
    system->GetModules().initial.maxNumParticles = 20000;
    system->Play(false);
    system->Emit(20000);
    ASSERT_EQ(system->GetParticleCount(), 20000u);
    renderer->GetSettings().m_MaskInteraction = 1;
    renderer->UpdateMaskProperty();
    Prepare(view);
    s_GeometryDevice->SyncPendingDynamicVBOJob();

    RendererCullNode entry;
    entry.renderer = renderer;
    const int32_t visible[1] = {0};
    RenderNodeQueue queue;
    ASSERT_EQ(PrepareRenderNodes(queue, &entry, visible, 1, 0), 1u);
    const RenderNode& node = queue.nodes[0];
    ASSERT_NE(node.typeData, nullptr);
    EXPECT_EQ(node.batchKey, renderer->GetVertexStreams().streamsHash);
    ASSERT_NE(node.drawCallback, nullptr);
    // The last argument picks the material: 0 draws the particles, and 1, used further down, is
    // the trail material.
    node.drawCallback(queue, 0, 0x7, 0);

    const std::vector<RecordingDynamicVBO::Draw> draws = Vbo().Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].ranges.size(), 2u);
    EXPECT_EQ(draws[0].ranges[0].vertexCount, 4u * 16384u);
    EXPECT_EQ(draws[0].ranges[0].indexCount, 6u * 16384u);
    // Both ranges read the same indices starting from 0; the base vertex of 65536 moves the second
    // one on to its own quads.
    EXPECT_EQ(draws[0].ranges[1].baseVertex, 4u * 16384u);
    EXPECT_EQ(draws[0].ranges[1].vertexCount, 4u * 3616u);
    EXPECT_EQ(draws[0].ranges[1].indexCount, 6u * 3616u);
    EXPECT_EQ(draws[0].ranges[1].firstIndexByte, 0u) << "every chunk reads the shared quad indices";

    // Two calls for one draw: the mask state before it and the default state after it, so later
    // draws are not masked.
    ASSERT_EQ(s_GeometryDevice->set.size(), 2u);
    const GfxStencilState& inside = s_GeometryDevice->set[0].first;
    EXPECT_EQ(s_GeometryDevice->set[0].second, 1);
    EXPECT_EQ(inside.enabled, 1);
    EXPECT_EQ(inside.readMask, 255);
    // Particles test the mask but must not change it.
    EXPECT_EQ(inside.writeMask, 0);
    EXPECT_EQ(inside.front.func, 4) << "less-or-equal: reference 1 passes where the mask wrote 1 or more";
    EXPECT_EQ(s_GeometryDevice->set[1].first.enabled, 0) << "the default state after the draw";
    node.drawCallback(queue, 0, 0x7, 1);
    EXPECT_EQ(Vbo().Draws().size(), 1u) << "the trail material draws no particles";
    EXPECT_EQ(s_GeometryDevice->set.size(), 2u) << "and leaves the stencil state alone";
    ReleaseRenderNodes(queue);
}

// The renderer's own entry adds the node the builders make, after the queue's renderer nodes; a queue whose
// callback nodes are already appended takes none.
TEST_F(ParticleGeometryJobs, TheRendererAddsItselfAsTheBuildersNode)
{
    system->Play(false);
    system->Emit(3);
    renderer->GetSettings().m_MaskInteraction = 2;
    renderer->GetSettings().m_SortingFudge = 1.5f;
    renderer->UpdateMaskProperty();
    Prepare(view);
    s_GeometryDevice->SyncPendingDynamicVBOJob();

    RendererCullNode entry;
    entry.renderer = renderer;
    const int32_t visible[1] = {0};
    RenderNodeQueue queue;
    ASSERT_EQ(PrepareRenderNodes(queue, &entry, visible, 1, 0), 1u);
    // The returned value is the index of the new node, which follows the one built above.
    ASSERT_EQ(renderer->AddAsRenderNode(queue, queue.payload), 1);
    ASSERT_EQ(queue.rendererNodeCount, 2u);
    const RenderNode& built = queue.nodes[0];
    const RenderNode& added = queue.nodes[1];
    EXPECT_EQ(added.drawCallback, built.drawCallback) << "the outside-mask billboard family";
    EXPECT_EQ(added.drawManyCallback, built.drawManyCallback);
    EXPECT_EQ(added.batchKey, built.batchKey);
    EXPECT_EQ(added.typeValue, built.typeValue) << "the sorting fudge";
    ASSERT_NE(added.typeData, nullptr);
    // The nodes must not share a payload, so the fields are compared one by one below instead of
    // the pointers.
    ASSERT_NE(added.typeData, built.typeData) << "a payload of its own";
    const auto& a = *static_cast<const ParticleNodeData*>(added.typeData);
    const auto& b = *static_cast<const ParticleNodeData*>(built.typeData);
    EXPECT_EQ(a.geometry.particleCount, 3);
    EXPECT_EQ(a.geometry.chunk.id, b.geometry.chunk.id);
    EXPECT_EQ(a.geometry.vertexByteOffset, b.geometry.vertexByteOffset);
    EXPECT_EQ(a.renderMode, b.renderMode);
    EXPECT_EQ(std::memcmp(&a.channels, &b.channels, sizeof(a.channels)), 0);

    // Imitates a queue that already has a callback node. Renderer nodes come before those, so
    // adding one now is refused with -1 and the count stays at 2.
    queue.callbackNodeCount = 1;
    EXPECT_EQ(renderer->AddAsRenderNode(queue, queue.payload), -1);
    EXPECT_EQ(queue.rendererNodeCount, 2u);
    // No such node exists, so the count is put back before the queue is released.
    queue.callbackNodeCount = 0;
    ReleaseRenderNodes(queue);
}

// A threaded device reports the jobs' fence only when its render thread replays the call: the sync still
// returns only once the jobs have run and let go of the particle buffer the next update writes.
TEST_F(ParticleGeometryJobs, TheSyncWaitsForJobsTheDeviceSchedulesLater)
{
    // Has to be set before Prepare, which makes the schedule call.
    s_GeometryDevice->deferSchedules = true;
    system->Play(false);
    system->Emit(10);
    Prepare(view);
    // Called while the replay thread is still asleep, so at this point the jobs are normally not
    // scheduled yet and there is no fence to wait on.
    SyncParticleGeometryJobs();
    EXPECT_EQ(system->GetBuffer().GetShareCount(), 1) << "the job still holds the buffer";
    // The pending job can be synced once the replay has handed it to the device.
    s_GeometryDevice->JoinReplay();
    s_GeometryDevice->SyncPendingDynamicVBOJob();
}

// The job's vertices carry the colours the colour modules tint; the particles keep their own.
TEST_F(ParticleGeometryJobs, TheColourModulesTintTheVerticesAndNotTheParticles)
{
    ColorModule& color = system->GetModules().color;
    color.enabled = true;
    color.gradient.SetMode(kMinMaxGradientColor);
    // Blue is given as 128 / 255 so that it converts to the byte 128 without a rounding question.
    color.gradient.maxColor = ColorRGBA(1.0f, 0.0f, 128 / 255.0f, 1.0f);
    system->Play(false);
    system->Emit(2);
    Prepare(view);
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    const RecordingDynamicVBO::Chunk chunk = Vbo().ChunkCopy(renderer->GetGeometry().chunk.id);
    // The two real quads; the padding after them is not looked at.
    ParticleQuadVertex quads[8];
    ASSERT_GE(chunk.vertices.size(), sizeof(quads));
    std::memcpy(quads, chunk.vertices.data(), sizeof(quads));
    for (int v = 0; v < 8; ++v)
    {
        SCOPED_TRACE(v);
        ColorRGBA8 c;
        std::memcpy(&c, &quads[v].color, sizeof(c));
        EXPECT_EQ(c, ColorRGBA8(255, 0, 128, 255));
    }
    // The tint is applied to the job's output. Written back to the buffer, it would be multiplied
    // in again with each rebuild.
    EXPECT_EQ(system->GetBuffer().color[0], ColorRGBA8(255, 255, 255, 255));
}

// Two renderers' trails share one strip chunk: the plain trail first, then the lit one at the next
// multiple of its own stride, each written exactly where its renderer records it.
TEST_F(ParticleGeometryJobs, TrailsOfMixedStridesShareOneStripChunk)
{
    GameObject* second = NewGameObjectWithComponents("Second", "Transform", "ParticleSystem", nullptr);
    // A failed ASSERT returns from the case early; the destructor still removes the second object
    // then, and does so before TearDown destroys the device.
    struct Destroy
    {
        GameObject* object;
        ~Destroy() { DestroyObjectImmediateChecked(object, true); }
    } destroySecond{second};
    ParticleSystem* systems[2] = {system, second->QueryComponent<ParticleSystem>()};
    ParticleSystemRenderer* renderers[2] = {renderer, second->QueryComponent<ParticleSystemRenderer>()};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystemModules& m = systems[k]->GetModules();
        systems[k]->GetSettings().autoRandomSeed = false;
        m.shape.enabled = false;
        m.emission.enabled = false;
        m.initial.startSpeed.Init(kMinMaxCurveConstant, 2.0f);
        m.initial.startLifetime.Init(kMinMaxCurveConstant, 100.0f);
        m.trail.enabled = true;
        m.trail.minVertexDistance = 0.0f;
        // The second system writes lit vertices of 52 bytes, the first plain ones of 24, which
        // gives the shared chunk its mixed strides.
        m.trail.generateLightingData = k == 1;
        // The second material is the one trails are drawn with.
        renderers[k]->SetMaterialCount(2);
        systems[k]->Play(false);
        // One particle against two, so the two trails differ in vertex count and cannot be
        // mistaken for each other.
        systems[k]->Emit(k == 0 ? 1 : 2);
    }
    // Steps both systems by hand, twice 0.1 s at 2 units/s, to give the trails some history. The
    // frame is refreshed before the context is set up from the system, and PrepareStep comes
    // before Step.
    for (int step = 0; step < 2; ++step)
        for (ParticleSystem* s : systems)
        {
            ParticleUpdateContext context;
            s->RefreshEmitterFrame();
            context.Init(*s);
            s->PrepareStep(context);
            ParticleSystem::Step(context, 0, 0, 0.1f);
        }
    const uint64_t counts[2] = {systems[0]->GetBuffer().trailHistory.GetVertexCount(),
                                systems[1]->GetBuffer().trailHistory.GetVertexCount()};
    ASSERT_GT(counts[0], 0u);
    ASSERT_GT(counts[1], 0u);

    BaseRenderer* list[2] = {renderers[0], renderers[1]};
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Invoke(list, 2, camera,
                                                                                                 view);
    s_GeometryDevice->SyncPendingDynamicVBOJob();
    const ParticleRendererGeometry& a = renderers[0]->GetGeometry();
    const ParticleRendererGeometry& b = renderers[1]->GetGeometry();
    ASSERT_EQ(a.trailChunk.id, b.trailChunk.id);
    EXPECT_EQ(a.trailVertexByteOffset, 0u);
    EXPECT_EQ(a.trailVertexCount, counts[0]);
    EXPECT_FALSE(a.trailLightingData);
    // Rounds the end of the plain trail up to a multiple of 52. With 4 plain vertices, 96 bytes
    // would become (96 + 51) / 52 = 2 strides, so offset 104.
    EXPECT_EQ(b.trailVertexByteOffset, (uint32_t(counts[0]) * 24u + 51u) / 52u * 52u);
    EXPECT_EQ(b.trailVertexCount, counts[1]);
    const RecordingDynamicVBO::Chunk chunk = Vbo().ChunkCopy(a.trailChunk.id);
    ASSERT_GE(chunk.vertices.size(), size_t(b.trailVertexByteOffset) + size_t(counts[1]) * 52u);
    LitLineVertex lit;
    std::memcpy(&lit, chunk.vertices.data() + b.trailVertexByteOffset, sizeof(lit));
    // Reading a whole lit vertex at the recorded offset finds its tangent sign; with the data
    // written anywhere else, other bytes would be found here.
    EXPECT_EQ(lit.tangent[3], 1.0f) << "the lit trail starts where its renderer says";
    LineVertex plain;
    std::memcpy(&plain, chunk.vertices.data(), sizeof(plain));
    EXPECT_EQ(plain.color, ColorRGBA8(255, 255, 255, 255));
    EXPECT_EQ(systems[1]->GetBuffer().GetShareCount(), 1) << "the trail job let go of the buffer";

    // The second material draws each renderer's strip from its own offset, counted in its own stride.
    RendererCullNode entries[2];
    entries[0].renderer = renderers[0];
    entries[1].renderer = renderers[1];
    const int32_t visible[2] = {0, 1};
    RenderNodeQueue queue;
    ASSERT_EQ(PrepareRenderNodes(queue, entries, visible, 2, 0), 2u);
    // Draws recorded so far are skipped, so the indices below count from the first trail draw.
    const size_t before = Vbo().Draws().size();
    for (int k = 0; k < 2; ++k)
        queue.nodes[size_t(k)].drawCallback(queue, k, 0x7, 1);
    const std::vector<RecordingDynamicVBO::Draw> draws = Vbo().Draws();
    ASSERT_EQ(draws.size(), before + 2);
    for (int k = 0; k < 2; ++k)
    {
        const RecordingDynamicVBO::Draw& draw = draws[before + size_t(k)];
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].vertexCount, counts[k]) << k;
        // A strip is drawn straight from its vertices, without an index range.
        EXPECT_EQ(draw.ranges[0].indexCount, 0u) << k;
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip) << k;
    }
    // Draws address vertices rather than bytes, which works because the offset was rounded to a
    // multiple of the stride and divides evenly.
    EXPECT_EQ(draws[before + 1].ranges[0].firstVertex, b.trailVertexByteOffset / 52u);
    ReleaseRenderNodes(queue);
}
