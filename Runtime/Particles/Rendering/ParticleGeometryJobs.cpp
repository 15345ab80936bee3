#include "Runtime/Particles/Rendering/ParticleGeometryJobs.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs/GeometryJobTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleQuadChunks.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
// One system's job for one camera; the job reads only this, the buffer and the modules.
struct ParticleGeometryJobData
{
    ParticleBuffer* buffer = nullptr;
    ParticleSystemModules* modules = nullptr;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    Matrix4x4f modelView;
    uint32_t particleCount = 0;
    uint16_t sortMode = 0;
    // Only the fast billboard writer exists yet; other renderers get their vertices zeroed.
    bool fastBillboards = false;
};

struct ParticleGeometryJobBlock
{
    GeometryJobBlockHeader header;
    ParticleGeometryJobData* entries;
    uint32_t count;
};

// A threaded device schedules the jobs, and reports their fence, only when its render thread replays the
// call: until then the fence is unknown, so the blocks handed over are also counted until their clean-up.
std::mutex g_GeometryMutex;
std::condition_variable g_GeometryBlocksDone;
JobDoneFence g_GeometryFence;
uint32_t g_OutstandingBlocks = 0;

void RecordGeometryFence(const JobDoneFence& fence)
{
    std::lock_guard<std::mutex> lock(g_GeometryMutex);
    g_GeometryFence = fence;
}

void ParticleGeometryJob(void* jobBlock, unsigned index)
{
    ParticleGeometryJobBlock& block = *static_cast<ParticleGeometryJobBlock*>(jobBlock);
    GeometryJobData& out = block.header.jobs[index];
    ParticleGeometryJobData& job = block.entries[index];
    if (job.buffer == nullptr)
    {
        if (out.indexData != nullptr)
            WriteParticleQuadIndices(out.indexData, out.indexCount / 6);
        return;
    }
    if (out.vertexData != nullptr)
    {
        const ParticleBuffer& buffer = *job.buffer;
        const size_t count = std::min<size_t>(job.particleCount, buffer.GetParticleCount());
        const size_t rounded = (count + 3) & ~size_t(3);
        uint8_t* vertices = static_cast<uint8_t*>(out.vertexData);
        ParticleRenderScratch scratch;
        ParticleSortRecord* order = nullptr;
        ColorRGBA8* tinted = nullptr;
        bool written = false;
        if (job.fastBillboards && count != 0)
        {
            // The particles' own colours, or a copy the colour modules tint.
            scratch.colors = buffer.color.data();
            const ParticleSystemModules* modules = job.modules;
            if (modules != nullptr && (modules->color.enabled || modules->colorBySpeed.enabled))
            {
                tinted = static_cast<ColorRGBA8*>(
                    AllocateWithLabel(rounded * sizeof(ColorRGBA8), 16, kMemTempJobAlloc));
                if (tinted != nullptr)
                {
                    TintParticleColors(*modules, buffer, tinted);
                    scratch.colors = tinted;
                }
            }
            if (job.sortMode != kParticleSortNone)
            {
                order = static_cast<ParticleSortRecord*>(
                    AllocateWithLabel(rounded * sizeof(ParticleSortRecord), 16, kMemTempJobAlloc));
                if (order != nullptr)
                {
                    SortParticlesForDrawing(order, buffer, job.sortMode, job.modelView);
                    scratch.order = order;
                }
            }
            written = WriteFastBillboards(vertices, job.data, job.settings, buffer, scratch, count);
            FreeWithLabel(order, kMemTempJobAlloc);
            FreeWithLabel(tinted, kMemTempJobAlloc);
        }
        // Quads past the particles (padding) or with no writer yet collapse to nothing.
        const size_t writtenBytes = written ? count * 4 * out.vertexStride : 0;
        const size_t totalBytes = size_t(out.vertexCount) * out.vertexStride;
        if (totalBytes > writtenBytes)
            std::memset(vertices + writtenBytes, 0, totalBytes - writtenBytes);
    }
    // The last holder frees the buffer and modules of a system destroyed meanwhile.
    ParticleSystem::ReleaseSharedData(job.buffer, job.modules, kMemParticles);
    job.buffer = nullptr;
}

void FreeGeometryJobBlock(void* jobBlock)
{
    ParticleGeometryJobBlock& block = *static_cast<ParticleGeometryJobBlock*>(jobBlock);
    // Jobs that never ran (no device ran them) still hold their buffers.
    for (uint32_t i = 0; i < block.count; ++i)
    {
        ParticleGeometryJobData& entry = block.entries[i];
        if (entry.buffer != nullptr)
            ParticleSystem::ReleaseSharedData(entry.buffer, entry.modules, kMemParticles);
        entry.~ParticleGeometryJobData();
    }
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
}

// The device's clean-up of a block it was handed: after its jobs ran, or instead of them.
void ParticleGeometryJobCleanup(void* jobBlock)
{
    FreeGeometryJobBlock(jobBlock);
    std::lock_guard<std::mutex> lock(g_GeometryMutex);
    --g_OutstandingBlocks;
    g_GeometryBlocksDone.notify_all();
}

ParticleSystemRenderer& AsParticleRenderer(BaseRenderer* renderer)
{
    // The list of the particle renderer type holds nothing else.
    return static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(renderer));
}

ParticleSystem* FindSystem(ParticleSystemRenderer& renderer)
{
    GameObject* owner = renderer.GetGameObjectPtr();
    if (owner == nullptr)
        return nullptr;
    for (int i = 0; i < owner->GetComponentCount(); ++i)
    {
        if (ParticleSystem* system = ObjectCast<ParticleSystem>(&owner->GetComponentAtIndex(i)))
            return system;
    }
    return nullptr;
}

bool SameCameraState(const ParticleRendererGeometry& geometry, const DynamicVBO& vbo, uint32_t cullingMask,
                     const Matrix4x4f& view, const Matrix4x4f& viewProjection)
{
    return vbo.IsHandleValid(geometry.chunk) && geometry.cullingMask == cullingMask &&
           std::memcmp(geometry.cameraMatrix.m_Data, view.m_Data, sizeof(view.m_Data)) == 0 &&
           std::memcmp(geometry.viewProjection.m_Data, viewProjection.m_Data, sizeof(view.m_Data)) == 0;
}

void FillRenderData(ParticleSystemRenderer& renderer, ParticleSystem& system, const Camera& camera,
                    const Matrix4x4f& view, float viewWidth, ParticleGeometryJobData& job)
{
    const ParticleRendererSettings& settings = renderer.GetSettings();
    const ParticleRuntimeState& state = system.GetState();
    ParticleRenderData& data = job.data;
    data.viewMatrix = view;
    InvertMatrix4x4Full(view, data.cameraToWorld);
    if (system.GetSettings().moveWithTransform == kWorldSpace)
        data.particleToWorld.SetIdentity();
    else
        data.particleToWorld = state.localToWorld;
    data.systemRotation.SetIdentity();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            data.systemRotation.Get(row, column) = state.emitterRotation.Get(row, column);
    job.modelView = view;
    job.modelView *= data.particleToWorld;
    for (int column = 0; column < 4; ++column)
        data.depthRow[column] = job.modelView.Get(2, column);
    SetParticleSizeLimits(data, settings.m_MinParticleSize, settings.m_MaxParticleSize, viewWidth,
                          camera.GetFarClipPlane(), camera.GetOrthographic());
    data.systemScale = state.emitterScale;
    data.textureSheetBits = (data.textureSheetBits & 0xFF000000u) | 1u | (1u << 12);
    data.frameCount = 1;

    const ParticleVertexStreamState& streams = renderer.GetVertexStreams();
    ParticleWriterSettings& writer = job.settings;
    writer.renderAlignment = settings.m_RenderAlignment;
    if (system.GetModules().shape.enabled && system.GetModules().shape.alignToDirection)
        writer.renderAlignment = kParticleAlignLocal;
    writer.useCustomVertexStreams = streams.activeStreamsCustom;
    std::memcpy(writer.streams, streams.activeStreams, sizeof(writer.streams));
    writer.vertexStride = streams.layout.stride;
    writer.customStride = streams.layout.packedSize;
    job.sortMode = settings.m_SortMode;
    const Vector3f& pivot = settings.m_Pivot;
    job.fastBillboards = settings.m_RenderMode == kParticleRenderBillboard &&
                         writer.renderAlignment <= kParticleAlignLocal &&
                         pivot.x * pivot.x + pivot.y * pivot.y + pivot.z * pivot.z <= 1e-5f &&
                         !system.GetBuffer().Has3DRotation() && !system.GetBuffer().Has3DSize();
}
} // namespace

void PrepareParticleGeometry(BaseRenderer* const* renderers, int count, Camera* camera,
                             const Matrix4x4f& viewMatrix)
{
    if (count <= 0 || camera == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const Matrix4x4f& viewProjection = camera->GetViewProjectionMatrix();
    const uint32_t cullingMask = camera->GetCullingMask();
    const float viewWidth = camera->GetFarPlaneWidth();

    // One entry per renderer and one for the shared quad indices. The block is the jobs' to free; the
    // list of rebuilt renderers stays here.
    const size_t entries = size_t(count) + 1;
    const size_t bytes = sizeof(ParticleGeometryJobBlock) + entries * sizeof(GeometryJobData) +
                         entries * sizeof(ParticleGeometryJobData);
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc));
    ParticleSystemRenderer** rebuilt = static_cast<ParticleSystemRenderer**>(
        AllocateWithLabel(size_t(count) * sizeof(ParticleSystemRenderer*), 16, kMemTempAlloc));
    if (memory == nullptr || rebuilt == nullptr)
    {
        FreeWithLabel(memory, kMemTempJobAlloc);
        FreeWithLabel(rebuilt, kMemTempAlloc);
        return;
    }
    ParticleGeometryJobBlock* block = new (memory) ParticleGeometryJobBlock();
    uint8_t* at = memory + sizeof(ParticleGeometryJobBlock);
    block->header.jobs = new (at) GeometryJobData[entries];
    at += entries * sizeof(GeometryJobData);
    block->entries = new (at) ParticleGeometryJobData[entries];
    block->count = uint32_t(entries);

    uint32_t jobCount = 0;
    uint32_t rebuiltCount = 0;
    uint32_t vertexBytes = 0;
    uint32_t largestQuads = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = AsParticleRenderer(renderers[i]);
        ParticleRendererGeometry& geometry = renderer.GetGeometry();
        if (SameCameraState(geometry, vbo, cullingMask, viewMatrix, viewProjection))
            continue;
        ParticleSystem* system = FindSystem(renderer);
        if (system != nullptr)
            ParticleSystem::SyncJobs(*system, false);
        const uint32_t particles = system != nullptr ? system->GetParticleCount() : 0;
        geometry.particleCount = int32_t(particles);
        geometry.cameraMatrix = viewMatrix;
        geometry.viewProjection = viewProjection;
        geometry.cullingMask = cullingMask;
        geometry.indexByteOffset = 0;
        renderer.UpdateVertexStreams();
        geometry.stride = renderer.GetVertexStreams().layout.stride;
        rebuilt[rebuiltCount++] = &renderer;
        const uint16_t mode = renderer.GetSettings().m_RenderMode;
        // Mesh particles and trails come with their writers; until then they draw nothing.
        if (particles == 0 || mode == kParticleRenderMesh || mode == kParticleRenderNone ||
            geometry.stride == 0)
        {
            geometry.particleCount = 0;
            continue;
        }
        ParticleGeometryJobData& job = block->entries[jobCount];
        system->GetBuffer().AddShare();
        job.buffer = &system->GetBuffer();
        job.modules = &system->GetModules();
        job.particleCount = particles;
        FillRenderData(renderer, *system, *camera, viewMatrix, viewWidth, job);

        const uint32_t rounded = (particles + 3) & ~3u;
        vertexBytes = (vertexBytes + geometry.stride - 1) / geometry.stride * geometry.stride;
        geometry.vertexByteOffset = int32_t(vertexBytes);
        GeometryJobData& out = block->header.jobs[jobCount];
        out.vertexCount = rounded * 4;
        out.vertexStride = geometry.stride;
        vertexBytes += out.vertexCount * geometry.stride;
        largestQuads = std::max(largestQuads, rounded);
        ++jobCount;
    }

    DynamicVBOChunkHandle chunk;
    if (jobCount != 0)
    {
        // The shared quad indices, after every vertex entry.
        GeometryJobData& indices = block->header.jobs[jobCount];
        indices.indexCount = std::min(largestQuads, kMaxParticleQuadsPerDraw) * 6;
        indices.vertexStride = 1;
        ++jobCount;
        {
            std::lock_guard<std::mutex> lock(g_GeometryMutex);
            ++g_OutstandingBlocks;
        }
        device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJob, &ParticleGeometryJobCleanup,
                                              &RecordGeometryFence, block, jobCount, kPrimitiveTriangles,
                                              &chunk);
    }
    else
        FreeGeometryJobBlock(block);
    for (uint32_t i = 0; i < rebuiltCount; ++i)
        rebuilt[i]->GetGeometry().chunk = chunk;
    FreeWithLabel(rebuilt, kMemTempAlloc);
}

void SyncParticleGeometryJobs()
{
    std::unique_lock<std::mutex> lock(g_GeometryMutex);
    JobDoneFence fence = g_GeometryFence;
    g_GeometryFence = JobDoneFence();
    lock.unlock();
    // The known fence lets this thread help with the jobs; blocks the device has not scheduled yet are
    // waited for through their clean-up.
    WaitForJobFence(fence);
    lock.lock();
    g_GeometryBlocksDone.wait(lock, [] { return g_OutstandingBlocks == 0; });
}

void RegisterParticleGeometryPreparation()
{
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Register(
        &PrepareParticleGeometry);
}

void UnregisterParticleGeometryPreparation()
{
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Unregister(
        &PrepareParticleGeometry);
}
