/*
 * Builds particle vertices and indices for one camera in device-scheduled jobs.
 * PrepareParticleGeometry skips renderers whose camera state is unchanged, fills one job entry for
 * each remaining one with something to draw, and hands the block to the device; trails follow in a
 * second block. Each job entry holds a share of its system's particle buffer, which the job
 * releases when it has run and the block's clean-up releases if it has not. Offsets, counts and
 * the chunk handle go into the renderer's geometry record on the calling thread, before the
 * vertices need exist. SyncParticleGeometryJobs waits until no handed-over block is left.
 */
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
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Particles/Rendering/MeshParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleQuadChunks.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/Rendering/ParticleTrailGeometry.h"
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
    // Non-null means this entry holds a share still to be released. Null marks an unused entry,
    // one that already ran, or the shared quad index entry.
    ParticleBuffer* buffer = nullptr;
    // Released together with the buffer, so it stays usable for as long as the entry holds its
    // share.
    ParticleSystemModules* modules = nullptr;
    ParticleRenderData data;
    ParticleWriterSettings settings;
    // Particle space to view space; the sort uses it, both in the job and in PlanMeshBatches.
    Matrix4x4f modelView;
    // The count when the entry was planned, which sized the vertex range. The job takes the
    // smaller of this and the buffer's own count.
    uint32_t particleCount = 0;
    uint16_t sortMode = 0;
    // True for the modes WriteParticleQuads handles. An entry with neither this nor meshes set
    // gets zeroed vertices.
    bool quads = false;
    bool needsFrames = false;
    // The job's copy of the sheet's sprites: the main thread may rebuild the module's list for the next
    // camera while this job runs.
    SpriteUVRecord* sprites = nullptr;
    // Mesh particles: the meshes (geometry referenced, indices copied for the job), the batches and the
    // draw order sorted before the job, so that the batches follow it.
    bool meshes = false;
    bool alignToDirection = false;
    int meshCount = 0;
    ParticleMeshEntry meshEntries[MeshParticleBatchTable::kMaxMeshes];
    uint16_t* meshIndices[MeshParticleBatchTable::kMaxMeshes] = {};
    // Cut before the job is scheduled; its last boundary gives the vertex and index counts
    // reserved for the job, so the job must write by this same table.
    MeshParticleBatchTable batches;
    ParticleSortRecord* meshOrder = nullptr;
};

// What the job owns beyond the shared buffer: freed when it ran, or instead of running.
void FreeJobOwned(ParticleGeometryJobData& job)
{
    // The sprite copy has two pointers to it, the one here and the one in the render data; both
    // are cleared so that neither dangles.
    FreeWithLabel(job.sprites, kMemTempJobAlloc);
    job.sprites = nullptr;
    job.data.sprites = nullptr;
    // Resetting each slot and then the count makes a second call harmless. That matters because
    // the job calls this after running and the block's clean-up calls it again for the same entry.
    for (int m = 0; m < job.meshCount; ++m)
    {
        if (job.meshEntries[m].geometry != nullptr)
            job.meshEntries[m].geometry->Release();
        job.meshEntries[m] = ParticleMeshEntry();
        FreeWithLabel(job.meshIndices[m], kMemTempJobAlloc);
        job.meshIndices[m] = nullptr;
    }
    job.meshCount = 0;
    FreeWithLabel(job.meshOrder, kMemTempJobAlloc);
    job.meshOrder = nullptr;
}

// Header, device entries and job entries share one allocation: the two arrays are placed right
// behind this struct, so freeing the block's address frees them too. Entry i of one array belongs
// to entry i of the other.
struct ParticleGeometryJobBlock
{
    GeometryJobBlockHeader header;
    ParticleGeometryJobData* entries;
    uint32_t count;
};

// A threaded device schedules the jobs, and reports their fence, only when its render thread replays the
// call: until then the fence is unknown, so the blocks handed over are also counted until their clean-up.
std::mutex g_GeometryMutex;
// Signalled under g_GeometryMutex whenever a block's clean-up lowers the count.
std::condition_variable g_GeometryBlocksDone;
// Holds just the latest fence reported. Quads and trails report separately, so one may replace the
// other; the block count covers the one that was replaced.
JobDoneFence g_GeometryFence;
// Guarded by g_GeometryMutex. Raised before a block is handed to the device and lowered after that
// block has been freed.
uint32_t g_OutstandingBlocks = 0;

// Passed to the device as a callback, which may come from a thread other than the one that waits,
// hence the lock.
void RecordGeometryFence(const JobDoneFence& fence)
{
    std::lock_guard<std::mutex> lock(g_GeometryMutex);
    g_GeometryFence = fence;
}

// Runs one entry. Entries touch separate output ranges and separate job data; what they can have
// in common is a system's buffer and modules, which they hold by share. Scratch arrays are
// allocated here and freed before the share is given up.
void ParticleGeometryJob(void* jobBlock, unsigned index)
{
    ParticleGeometryJobBlock& block = *static_cast<ParticleGeometryJobBlock*>(jobBlock);
    GeometryJobData& out = block.header.jobs[index];
    ParticleGeometryJobData& job = block.entries[index];
    if (job.buffer == nullptr)
    {
        // Six indices make one quad, two triangles, so 48 indices give 8 quads. The pattern is the
        // same for all quad renderers, which is why one entry serves them.
        if (out.indexData != nullptr)
            WriteParticleQuadIndices(out.indexData, out.indexCount / 6);
        return;
    }
    if (job.meshes && out.vertexData != nullptr && out.indexData != nullptr)
    {
        const ParticleBuffer& buffer = *job.buffer;
        // Rounded up to a multiple of four, so 5 particles get room for 8 values. The rounded size
        // is for the scratch arrays; the particle count itself stays unrounded.
        const size_t rounded = (buffer.GetParticleCount() + 3) & ~size_t(3);
        ParticleRenderScratch scratch;
        scratch.colors = buffer.color.data();
        // Must be the order the batches were cut from. It is null when the particles are unsorted,
        // and the batches were then cut in buffer order.
        scratch.order = job.meshOrder;
        float* frames = nullptr;
        if (job.needsFrames)
        {
            frames = static_cast<float*>(AllocateWithLabel(rounded * sizeof(float), 16, kMemTempJobAlloc));
            // When the allocation fails, the scratch keeps no frames and the particles are still
            // written.
            if (frames != nullptr)
            {
                job.modules->uv.ComputeFrames(buffer, frames, buffer.GetParticleCount());
                scratch.animationFrames = frames;
            }
        }
        const bool written = WriteMeshParticles(static_cast<uint8_t*>(out.vertexData), out.indexData, job.data,
                                                job.settings, job.meshEntries, job.meshCount, job.batches,
                                                buffer, scratch, job.alignToDirection);
        FreeWithLabel(frames, kMemTempJobAlloc);
        // Without vertices every index may stay: degenerate triangles at vertex 0.
        if (!written)
        {
            // The counts were promised to the draw before this ran, so the whole reserved range
            // has to hold defined data even when nothing was written.
            std::memset(out.vertexData, 0, size_t(out.vertexCount) * out.vertexStride);
            std::memset(out.indexData, 0, size_t(out.indexCount) * sizeof(uint16_t));
        }
    }
    else if (!job.meshes && out.vertexData != nullptr)
    {
        const ParticleBuffer& buffer = *job.buffer;
        // The vertex range was sized from the planned count, so a larger buffer count must not
        // widen the write; a smaller one must not read past the particles.
        const size_t count = std::min<size_t>(job.particleCount, buffer.GetParticleCount());
        const size_t rounded = (count + 3) & ~size_t(3);
        uint8_t* vertices = static_cast<uint8_t*>(out.vertexData);
        ParticleRenderScratch scratch;
        ParticleSortRecord* order = nullptr;
        ColorRGBA8* tinted = nullptr;
        bool written = false;
        float* frames = nullptr;
        if (job.quads && count != 0)
        {
            // The particles' own colours, or a copy the colour modules tint.
            scratch.colors = buffer.color.data();
            if (job.needsFrames)
            {
                frames = static_cast<float*>(AllocateWithLabel(rounded * sizeof(float), 16, kMemTempJobAlloc));
                if (frames != nullptr)
                {
                    job.modules->uv.ComputeFrames(buffer, frames, count);
                    scratch.animationFrames = frames;
                }
            }
            const ParticleSystemModules* modules = job.modules;
            // Tinting goes to a copy because the buffer is shared and its colours are the
            // particles' own. If the copy cannot be allocated, the untinted colours are drawn.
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
            // Sorting happens here for quads, unlike meshes, because their vertex and index counts
            // do not depend on the order. A failed allocation leaves buffer order.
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
            written = WriteParticleQuads(vertices, job.data, job.settings, buffer, scratch, count);
            // The writer has finished with the scratch arrays at this point; the scratch struct
            // merely pointed at them.
            FreeWithLabel(order, kMemTempJobAlloc);
            FreeWithLabel(frames, kMemTempJobAlloc);
            FreeWithLabel(tinted, kMemTempJobAlloc);
        }
        // Quads past the particles (padding) or with no writer yet collapse to nothing.
        const size_t writtenBytes = written ? count * 4 * out.vertexStride : 0;
        // With 5 particles and a 36-byte stride, 8 quads are reserved: 32 vertices or 1152 bytes.
        // The writer fills 5 * 4 * 36 = 720, and the last 432 are zeroed.
        const size_t totalBytes = size_t(out.vertexCount) * out.vertexStride;
        if (totalBytes > writtenBytes)
            std::memset(vertices + writtenBytes, 0, totalBytes - writtenBytes);
    }
    // Comes before the share is released and also runs when the device gave no memory, so an entry
    // that ran leaves nothing for the clean-up but its destructor.
    FreeJobOwned(job);
    // The last holder frees the buffer and modules of a system destroyed meanwhile.
    ParticleSystem::ReleaseSharedData(job.buffer, job.modules, kMemParticles);
    // Tells FreeGeometryJobBlock that the share is already gone; without this the block's clean-up
    // would release it a second time.
    job.buffer = nullptr;
}

// Takes a block in any state: jobs all run, some run, or none scheduled. It does not touch the
// outstanding count, so a block that was never handed over can be freed here directly.
void FreeGeometryJobBlock(void* jobBlock)
{
    ParticleGeometryJobBlock& block = *static_cast<ParticleGeometryJobBlock*>(jobBlock);
    // Jobs that never ran (no device ran them) still hold their buffers.
    for (uint32_t i = 0; i < block.count; ++i)
    {
        ParticleGeometryJobData& entry = block.entries[i];
        FreeJobOwned(entry);
        if (entry.buffer != nullptr)
            ParticleSystem::ReleaseSharedData(entry.buffer, entry.modules, kMemParticles);
        // The entries were built with placement new inside the block, so their destructors have to
        // be called by hand before the memory goes.
        entry.~ParticleGeometryJobData();
    }
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
}

// The device's clean-up of a block it was handed: after its jobs ran, or instead of them.
void ParticleGeometryJobCleanup(void* jobBlock)
{
    // The block is freed before the count drops, so a waiter that sees zero knows the buffer
    // shares and mesh references have been given back as well.
    FreeGeometryJobBlock(jobBlock);
    std::lock_guard<std::mutex> lock(g_GeometryMutex);
    --g_OutstandingBlocks;
    g_GeometryBlocksDone.notify_all();
}

// Laid out like the quad block, in one allocation, but count covers the filled entries, not the
// renderers considered.
struct ParticleTrailJobBlock
{
    GeometryJobBlockHeader header;
    ParticleTrailJobData* entries;
    uint32_t count;
};

// Writes one renderer's strip vertices; trails have no indices. The share is released even when
// there is no memory to write to.
void ParticleTrailJob(void* jobBlock, unsigned index)
{
    ParticleTrailJobBlock& block = *static_cast<ParticleTrailJobBlock*>(jobBlock);
    GeometryJobData& out = block.header.jobs[index];
    ParticleTrailJobData& job = block.entries[index];
    if (job.buffer == nullptr)
        return;
    if (out.vertexData != nullptr)
    {
        const uint64_t written = WriteParticleTrails(job, static_cast<uint8_t*>(out.vertexData));
        // The count was the buffer's own; anything short collapses onto the origin rather than stale bytes.
        const size_t stride = ParticleTrailStride(job.lightingData);
        // If 100 vertices were reserved and 90 written, the last 10 are cleared, starting at byte
        // 90 * stride.
        if (written < out.vertexCount)
            std::memset(static_cast<uint8_t*>(out.vertexData) + written * stride, 0,
                        (out.vertexCount - written) * stride);
    }
    // The job sees the modules as const while writing, but giving back the share may free them,
    // which needs the non-const pointer.
    ParticleSystem::ReleaseSharedData(job.buffer, const_cast<ParticleSystemModules*>(job.modules), kMemParticles);
    job.buffer = nullptr;
}

// An entry whose job ran has a null buffer, so a share is released here only for jobs that did not
// run.
void FreeTrailJobBlock(void* jobBlock)
{
    ParticleTrailJobBlock& block = *static_cast<ParticleTrailJobBlock*>(jobBlock);
    for (uint32_t i = 0; i < block.count; ++i)
    {
        ParticleTrailJobData& entry = block.entries[i];
        if (entry.buffer != nullptr)
            ParticleSystem::ReleaseSharedData(entry.buffer, const_cast<ParticleSystemModules*>(entry.modules),
                                              kMemParticles);
        entry.~ParticleTrailJobData();
    }
    FreeWithLabel(jobBlock, kMemTempJobAlloc);
}

// The same order as the quad clean-up: free first, then count down and notify under the lock.
void ParticleTrailJobCleanup(void* jobBlock)
{
    FreeTrailJobBlock(jobBlock);
    std::lock_guard<std::mutex> lock(g_GeometryMutex);
    --g_OutstandingBlocks;
    g_GeometryBlocksDone.notify_all();
}

// Both casts are unchecked, so the caller must pass a renderer of the particle type.
ParticleSystemRenderer& AsParticleRenderer(BaseRenderer* renderer)
{
    // The list of the particle renderer type holds nothing else.
    return static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(renderer));
}

// Gives the first particle system found on the renderer's own game object. Null is a normal
// result, for a renderer without an owner or without a system, and callers have to handle it.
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

// True when the geometry already built can be drawn again. The matrices are compared bit for bit,
// so the slightest camera change causes a rebuild; the handle check comes first because old
// geometry is useless once its chunk is gone.
bool SameCameraState(const ParticleRendererGeometry& geometry, const DynamicVBO& vbo, uint32_t cullingMask,
                     const Matrix4x4f& view, const Matrix4x4f& viewProjection)
{
    return vbo.IsHandleValid(geometry.chunk) && geometry.cullingMask == cullingMask &&
           std::memcmp(geometry.cameraMatrix.m_Data, view.m_Data, sizeof(view.m_Data)) == 0 &&
           std::memcmp(geometry.viewProjection.m_Data, viewProjection.m_Data, sizeof(view.m_Data)) == 0;
}

// The sheet module's part of the render data: tiles, channel mask, flips, frames and the sprites.
void FillSheetData(const UVModule& uv, ParticleGeometryJobData& job)
{
    ParticleRenderData& data = job.data;
    const bool on = uv.enabled;
    // Clamped to 1..4095 so that each count fits its 12 bits below and the tile size never divides
    // by zero. A disabled module counts as one tile.
    const uint32_t tilesX = on ? uint32_t(std::clamp(uv.tilesX, 1, 0xFFF)) : 1u;
    const uint32_t tilesY = on ? uint32_t(std::clamp(uv.tilesY, 1, 0xFFF)) : 1u;
    const uint32_t mask = on ? uint32_t(uv.uvChannelMask) & 0x3Fu : 0u;
    job.needsFrames = uv.NeedsFrames();
    // Bits 0-11 hold the columns, 12-23 the rows and 24-29 the channel mask. A 4 x 2 sheet with
    // mask 1 gives 4 + 8192 + 16777216 = 0x01002004. Bits 30 and 31 are the frame and flip flags
    // set below, and stay clear when the mask is empty.
    data.textureSheetBits = tilesX | (tilesY << 12) | (mask << 24);
    if (mask != 0 && job.needsFrames)
        data.textureSheetBits |= 1u << 30;
    if (mask != 0 && on && (uv.flipU > 0.0f || uv.flipV > 0.0f))
        data.textureSheetBits |= 1u << 31;
    data.tileSize[0] = 1.0f / float(tilesX);
    data.tileSize[1] = 1.0f / float(tilesY);
    data.uvMode = on ? uv.mode : 0;
    data.flipU = uv.flipU;
    data.flipV = uv.flipV;
    // The largest product, 4095 * 4095, is below 2^24, so the float holds it exactly.
    data.frameCount = float(tilesX * tilesY);
    // With sprite records, the frame count becomes the number of records instead of tiles. If the
    // copy cannot be allocated, mode 0 is used and the tile count set above stays.
    if (on && uv.mode == 1 && uv.GetSpriteRecordCount() != 0)
    {
        const size_t n = uv.GetSpriteRecordCount();
        job.sprites = static_cast<SpriteUVRecord*>(
            AllocateWithLabel(n * sizeof(SpriteUVRecord), 16, kMemTempJobAlloc));
        if (job.sprites != nullptr)
        {
            std::memcpy(job.sprites, uv.GetSpriteRecords(), n * sizeof(SpriteUVRecord));
            data.sprites = job.sprites;
            data.spriteCount = uint32_t(n);
            data.frameCount = float(n);
        }
        else
            data.uvMode = 0;
    }
}

// Copies what the writers need from the renderer, system and camera into the job, so that the job
// does not read those objects. The caller must have updated the vertex streams and applied the
// sprites first, because both are copied here.
void FillRenderData(ParticleSystemRenderer& renderer, ParticleSystem& system, const Camera& camera,
                    const Matrix4x4f& view, float viewWidth, ParticleGeometryJobData& job)
{
    const ParticleRendererSettings& settings = renderer.GetSettings();
    const ParticleRuntimeState& state = system.GetState();
    ParticleRenderData& data = job.data;
    data.viewMatrix = view;
    InvertMatrix4x4Full(view, data.cameraToWorld);
    // World-simulated particles already have world positions, so their matrix is the identity;
    // others go through the system's transform.
    if (system.GetSettings().moveWithTransform == kWorldSpace)
        data.particleToWorld.SetIdentity();
    else
        data.particleToWorld = state.localToWorld;
    data.systemRotation.SetIdentity();
    // Takes just the 3 x 3 part; the rest stays identity, so no translation gets in.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            data.systemRotation.Get(row, column) = state.emitterRotation.Get(row, column);
    job.modelView = view;
    // View times particle-to-world: a particle is taken to the world first and then to the view.
    // The depth row below is read from this product, so it has to be complete by then.
    job.modelView *= data.particleToWorld;
    data.particleToCamera = job.modelView;
    data.cameraVelocity = view.MultiplyVector3(camera.GetVelocity());
    // The third row of the matrix: its product with a particle position gives the view-space z
    // without a full transform.
    for (int column = 0; column < 4; ++column)
        data.depthRow[column] = job.modelView.Get(2, column);
    SetParticleSizeLimits(data, settings.m_MinParticleSize, settings.m_MaxParticleSize, viewWidth,
                          camera.GetFarClipPlane(), camera.GetOrthographic());
    data.systemScale = state.emitterScale;
    FillSheetData(system.GetModules().uv, job);

    const uint16_t mode = settings.m_RenderMode;
    SetParticleBillboardFrame(data, mode, settings.m_NormalDirection);

    const ParticleVertexStreamState& streams = renderer.GetVertexStreams();
    ParticleWriterSettings& writer = job.settings;
    writer.renderMode = mode;
    writer.renderAlignment = settings.m_RenderAlignment;
    // A shape that aligns particles to their direction overrides the renderer's own alignment
    // setting.
    if (system.GetModules().shape.enabled && system.GetModules().shape.alignToDirection)
        writer.renderAlignment = kParticleAlignLocal;
    writer.pivot = settings.m_Pivot;
    writer.cameraVelocityScale = settings.m_CameraVelocityScale;
    writer.velocityScale = settings.m_VelocityScale;
    writer.lengthScale = settings.m_LengthScale;
    writer.useCustomVertexStreams = streams.activeStreamsCustom;
    std::memcpy(writer.streams, streams.activeStreams, sizeof(writer.streams));
    writer.vertexStride = streams.layout.stride;
    writer.customStride = streams.layout.packedSize;
    job.sortMode = settings.m_SortMode;
    // Relies on the enum order: the quad modes must come up to and including the vertical
    // billboard, with mesh and none after it.
    job.quads = mode <= kParticleRenderVerticalBillboard;
    job.alignToDirection = system.GetModules().shape.enabled && system.GetModules().shape.alignToDirection;
    // The mesh list's coordinate sets: the default list's from the first mesh, else the listed ones.
    writer.uvChannelCount = streams.layout.texCoordSetCount;
    if (streams.activeStreamsCustom)
    {
        // Counts the listed UV streams up to the end marker. A list of position, UV0, UV1 and the
        // marker gives 2. The range test needs UV0 to UV3 to be consecutive values.
        writer.uvChannelCount = 0;
        for (int i = 0; i < kMaxParticleStreams && streams.activeStreams[i] != kParticleStreamListEnd; ++i)
            if (streams.activeStreams[i] >= kParticleStreamUV0 && streams.activeStreams[i] <= kParticleStreamUV3)
                ++writer.uvChannelCount;
    }
}

// The renderer's meshes up to the first unusable one, each with its geometry referenced and its
// triangle list copied for the job.
void CollectJobMeshes(ParticleSystemRenderer& renderer, ParticleGeometryJobData& job)
{
    for (int m = 0; m < renderer.GetResolvedMeshCount() && m < MeshParticleBatchTable::kMaxMeshes; ++m)
    {
        Mesh* mesh = renderer.GetResolvedMesh(m);
        // Stops instead of skipping, so the collected meshes fill slots 0 to meshCount - 1 without
        // gaps.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            break;
        // The reference taken here is given back by FreeJobOwned, or just below if the index copy
        // fails.
        MeshGeometry* geometry = mesh->AcquireSharedMeshData();
        if (geometry == nullptr)
            break;
        const dynamic_array<uint16_t>& converted = renderer.GetConvertedIndices(m);
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* source = converted.data();
        uint32_t count = uint32_t(converted.size());
        // The renderer's converted indices come first. The mesh's own are used only for a triangle
        // list that starts on an even byte, as 16-bit reads need, and ends inside the index
        // buffer; the sum is done in 64 bits so that it cannot wrap.
        if (count == 0 && subMesh.topology == kPrimitiveTriangles && (subMesh.firstByte & 1u) == 0 &&
            uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2u <= geometry->indexBuffer.size())
        {
            source = reinterpret_cast<const uint16_t*>(geometry->indexBuffer.data() + subMesh.firstByte);
            count = subMesh.indexCount;
        }
        uint16_t* copy = count != 0 ? static_cast<uint16_t*>(AllocateWithLabel(count * sizeof(uint16_t), 16,
                                                                                 kMemTempJobAlloc))
                                    : nullptr;
        // An empty index list is no failure: the mesh keeps its slot with zero indices. Only a
        // failed copy ends the collection.
        if (count != 0 && copy == nullptr)
        {
            geometry->Release();
            break;
        }
        if (count != 0)
            std::memcpy(copy, source, count * sizeof(uint16_t));
        job.meshIndices[m] = copy;
        ParticleMeshEntry& entry = job.meshEntries[m];
        entry.indices = copy;
        entry.indexCount = count;
        entry.geometry = geometry;
        entry.vertexCount = geometry->vertexData.GetVertexCount();
        job.batches.meshVertexCount[m] = entry.vertexCount;
        job.batches.meshIndexCount[m] = count;
        // Raised once the slot is complete, because FreeJobOwned releases exactly the slots below
        // this count.
        job.meshCount = m + 1;
    }
    job.batches.meshCount = uint16_t(job.meshCount);
}

// Sorts (when the renderer sorts) and cuts the particles into batches on this thread, so that the
// draw knows every batch before the job has run.
void PlanMeshBatches(const ParticleBuffer& buffer, ParticleGeometryJobData& job)
{
    // Batches depend on the particles' seeds in draw order, so sorting has to come before cutting,
    // and the job must later reuse the same order.
    const size_t count = buffer.GetParticleCount();
    const size_t rounded = (count + 3) & ~size_t(3);
    const uint32_t* seeds = buffer.particleSeed.data();
    uint32_t* sortedSeeds = nullptr;
    if (job.sortMode != kParticleSortNone)
    {
        job.meshOrder = static_cast<ParticleSortRecord*>(
            AllocateWithLabel(rounded * sizeof(ParticleSortRecord), 16, kMemTempJobAlloc));
        sortedSeeds = static_cast<uint32_t*>(AllocateWithLabel(rounded * sizeof(uint32_t), 16, kMemTempAlloc));
        if (job.meshOrder != nullptr && sortedSeeds != nullptr)
        {
            SortParticlesForDrawing(job.meshOrder, buffer, job.sortMode, job.modelView);
            // If the order is particles 2, 0, 1, the seeds are handed over as seeds[2], seeds[0],
            // seeds[1].
            for (size_t n = 0; n < count; ++n)
                sortedSeeds[n] = seeds[job.meshOrder[n].index];
            seeds = sortedSeeds;
        }
        else
        {
            // Either allocation failing drops the order altogether. Batches cut from unsorted
            // seeds while the job followed a sorted order would pair particles with the wrong
            // meshes.
            FreeWithLabel(job.meshOrder, kMemTempJobAlloc);
            job.meshOrder = nullptr;
        }
    }
    BuildMeshParticleBatches(job.batches, seeds, count);
    // A temporary of this thread, unlike meshOrder, which the job still needs.
    FreeWithLabel(sortedSeeds, kMemTempAlloc);
}
// The trails of the rebuilt renderers: one entry per renderer whose rings hold points, all in one strip
// chunk. Each entry starts where the device places it, on a multiple of its own stride.
void ScheduleParticleTrailJobs(GfxDevice& device, ParticleSystemRenderer* const* rebuilt, uint32_t count,
                               const Matrix4x4f& viewMatrix)
{
    // Done before any early return, so a renderer without trails this time does not keep the count
    // of an earlier camera.
    for (uint32_t i = 0; i < count; ++i)
        rebuilt[i]->GetGeometry().trailVertexCount = 0;
    const size_t bytes = sizeof(ParticleTrailJobBlock) + count * (sizeof(GeometryJobData) + sizeof(ParticleTrailJobData));
    uint8_t* memory = count != 0 ? static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc)) : nullptr;
    if (memory == nullptr)
        return;
    ParticleTrailJobBlock* block = new (memory) ParticleTrailJobBlock();
    uint8_t* at = memory + sizeof(ParticleTrailJobBlock);
    block->header.jobs = new (at) GeometryJobData[count];
    at += count * sizeof(GeometryJobData);
    block->entries = new (at) ParticleTrailJobData[count];
    uint32_t jobs = 0, offset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *rebuilt[i];
        ParticleSystem* system = FindSystem(renderer);
        // Trails need a second material; a renderer with fewer than two gets none.
        if (system == nullptr || system->GetParticleCount() == 0 || renderer.GetMaterialCount() < 2)
            continue;
        const ParticleSystemModules& modules = system->GetModules();
        ParticleBuffer& buffer = system->GetBuffer();
        const uint64_t vertices = buffer.HasTrailHistory() ? buffer.trailHistory.GetVertexCount() : 0;
        // The device entry stores the vertex count in 32 bits, so a larger total is skipped rather
        // than cut short.
        if (!modules.trail.enabled || vertices == 0 || vertices > UINT32_MAX)
            continue;
        const bool worldSimulation = system->GetSettings().moveWithTransform == kWorldSpace;
        // Indexed by jobs, not by i: skipped renderers leave no hole, and the device is told to
        // run entries 0 to jobs - 1.
        ParticleTrailJobData& job = block->entries[jobs];
        const ParticleRuntimeState& state = system->GetState();
        job.worldTrailWithLocalSimulation = modules.trail.worldSpace && !worldSimulation;
        job.toView = viewMatrix;
        // The system's transform is added only when simulation is local and the trail is not in
        // world space; in the other cases the view matrix alone is used.
        if (!worldSimulation && !job.worldTrailWithLocalSimulation)
            job.toView *= state.localToWorld;
        // A view matrix that cannot be inverted falls back to the identity.
        if (!InvertMatrix4x4Full(viewMatrix, job.inverseView))
            job.inverseView.SetIdentity();
        job.localToWorld = state.localToWorld;
        job.emitterScale = state.emitterScale;
        job.sizeAffectsWidth = modules.trail.sizeAffectsWidth;
        job.inheritColor = modules.trail.inheritParticleColor;
        job.meshMode = renderer.GetSettings().m_RenderMode == kParticleRenderMesh;
        job.lightingData = modules.trail.generateLightingData;
        // The share must be taken before the hand-over; it keeps the buffer alive if the system is
        // destroyed before the job runs, and the job or the clean-up gives it back.
        buffer.AddShare();
        job.buffer = &buffer;
        job.modules = &modules;
        GeometryJobData& out = block->header.jobs[jobs];
        out.vertexCount = uint32_t(vertices);
        out.indexCount = 0;
        out.vertexStride = ParticleTrailStride(job.lightingData);
        // Rounds up to a multiple of this entry's stride: offset 100 with stride 24 becomes 123 /
        // 24 * 24 = 120. It must match where the device places the entry, since the renderer draws
        // from this offset.
        offset = (offset + out.vertexStride - 1) / out.vertexStride * out.vertexStride;
        ParticleRendererGeometry& geometry = renderer.GetGeometry();
        geometry.trailVertexByteOffset = offset;
        geometry.trailVertexCount = out.vertexCount;
        geometry.trailLightingData = job.lightingData;
        offset += out.vertexCount * out.vertexStride;
        ++jobs;
    }
    block->count = jobs;
    // Nothing was handed over, so no clean-up callback will come; the block is freed directly and
    // the count left alone.
    if (jobs == 0)
    {
        FreeTrailJobBlock(block);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_GeometryMutex);
        // Raised before scheduling, since the clean-up may run before the call returns and would
        // otherwise lower a count not yet raised.
        ++g_OutstandingBlocks;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&ParticleTrailJob, &ParticleTrailJobCleanup, &RecordGeometryFence, block,
                                          jobs, kPrimitiveTriangleStrip, &chunk);
    // The chunk is known only after scheduling, so it goes in a second pass to the renderers that
    // received a trail entry.
    for (uint32_t i = 0; i < count; ++i)
        if (rebuilt[i]->GetGeometry().trailVertexCount != 0)
            rebuilt[i]->GetGeometry().trailChunk = chunk;
}
} // namespace

// Runs once per camera over its particle renderers. Everything the draw needs, offsets, counts and
// batches, is settled here; the jobs fill in the bytes. If either list cannot be allocated, it
// returns before touching a renderer.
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
    // Sized for the worst case, in which every renderer needs a rebuild, plus the index entry.
    // Unused entries stay default-built and are destroyed with the block.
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
    uint32_t meshIndexCount = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = AsParticleRenderer(renderers[i]);
        ParticleRendererGeometry& geometry = renderer.GetGeometry();
        // An unchanged renderer keeps its chunk, offsets and trails and takes no entry.
        if (SameCameraState(geometry, vbo, cullingMask, viewMatrix, viewProjection))
            continue;
        ParticleSystem* system = FindSystem(renderer);
        // Has to precede the reads of the particle count, buffer and modules below.
        if (system != nullptr)
            ParticleSystem::SyncJobs(*system, false);
        const uint32_t particles = system != nullptr ? system->GetParticleCount() : 0;
        geometry.particleCount = int32_t(particles);
        geometry.cameraMatrix = viewMatrix;
        geometry.viewProjection = viewProjection;
        geometry.cullingMask = cullingMask;
        geometry.indexByteOffset = 0;
        // The streams are updated before the stride is read, and the sprites applied before
        // FillRenderData copies them.
        renderer.UpdateVertexStreams();
        if (system != nullptr)
            system->GetModules().uv.ApplySprites(renderer);
        geometry.stride = renderer.GetVertexStreams().layout.stride;
        // Listed even if it turns out empty, so its recorded camera state is paired with the new
        // chunk as well.
        rebuilt[rebuiltCount++] = &renderer;
        const uint16_t mode = renderer.GetSettings().m_RenderMode;
        geometry.meshParticles = mode == kParticleRenderMesh;
        geometry.meshBatches = MeshParticleBatchTable();
        if (particles == 0 || mode == kParticleRenderNone || geometry.stride == 0)
        {
            geometry.particleCount = 0;
            continue;
        }
        // The slot is claimed only when jobCount rises at the end of the loop body; a renderer
        // rejected before that leaves it to the next one.
        ParticleGeometryJobData& job = block->entries[jobCount];
        GeometryJobData& out = block->header.jobs[jobCount];
        job.particleCount = particles;
        FillRenderData(renderer, *system, *camera, viewMatrix, viewWidth, job);
        if (geometry.meshParticles)
        {
            job.meshes = true;
            CollectJobMeshes(renderer, job);
            PlanMeshBatches(system->GetBuffer(), job);
            const int last = job.batches.boundaryCount - 1;
            // The last boundary holds the running totals, so zero vertices there means the meshes
            // yield nothing to draw.
            if (job.meshCount == 0 || last < 0 || job.batches.boundaryVertex[last] == 0)
            {
                FreeJobOwned(job);
                // The next renderer may use this same slot, so no sprite, mesh or batch state may
                // stay behind in it.
                job = ParticleGeometryJobData();
                geometry.particleCount = 0;
                continue;
            }
            geometry.meshBatches = job.batches;
            // Two bytes per index: after a first mesh job with 300 indices, the second starts at
            // byte 600.
            geometry.indexByteOffset = int32_t(2 * meshIndexCount);
            out.vertexCount = uint32_t(job.batches.boundaryVertex[last]);
            out.indexCount = uint32_t(job.batches.boundaryIndex[last]);
            meshIndexCount += out.indexCount;
        }
        else
        {
            // Whole groups of four quads: 5 particles reserve 8 quads, 32 vertices. The job zeroes
            // the ones without a particle.
            const uint32_t rounded = (particles + 3) & ~3u;
            out.vertexCount = rounded * 4;
            largestQuads = std::max(largestQuads, rounded);
        }
        // Taken after the last point where the renderer can be rejected, so a rejected one has no
        // share to give back.
        system->GetBuffer().AddShare();
        job.buffer = &system->GetBuffer();
        job.modules = &system->GetModules();
        // Starts each renderer on a multiple of its own stride, so its offset is a whole number of
        // vertices. With 100 bytes used and a stride of 36, it starts at 108.
        vertexBytes = (vertexBytes + geometry.stride - 1) / geometry.stride * geometry.stride;
        geometry.vertexByteOffset = int32_t(vertexBytes);
        out.vertexStride = geometry.stride;
        vertexBytes += out.vertexCount * geometry.stride;
        ++jobCount;
    }

    // The shared quad indices follow every mesh job's own.
    for (uint32_t i = 0; i < rebuiltCount; ++i)
        if (!rebuilt[i]->GetGeometry().meshParticles)
            rebuilt[i]->GetGeometry().indexByteOffset = int32_t(2 * meshIndexCount);
    DynamicVBOChunkHandle chunk;
    if (jobCount != 0)
    {
        // The shared quad indices, after every vertex entry.
        GeometryJobData& indices = block->header.jobs[jobCount];
        // Sized for the largest quad renderer, capped at one draw's worth, since smaller ones use
        // the start of the same list. With mesh jobs only, it is zero.
        indices.indexCount = std::min(largestQuads, kMaxParticleQuadsPerDraw) * 6;
        indices.vertexStride = 1;
        ++jobCount;
        {
            std::lock_guard<std::mutex> lock(g_GeometryMutex);
            // As with trails, the count goes up before the device can run the clean-up. From the
            // call below on, the block belongs to the device.
            ++g_OutstandingBlocks;
        }
        device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJob, &ParticleGeometryJobCleanup,
                                              &RecordGeometryFence, block, jobCount, kPrimitiveTriangles,
                                              &chunk);
    }
    else
        FreeGeometryJobBlock(block);
    // Renderers without particles get the handle too; it is default-built if nothing was
    // scheduled.
    for (uint32_t i = 0; i < rebuiltCount; ++i)
        rebuilt[i]->GetGeometry().chunk = chunk;
    // Needs the rebuilt list, so that list is freed after it. Trails are planned separately
    // because they use their own strip chunk.
    ScheduleParticleTrailJobs(device, rebuilt, rebuiltCount, viewMatrix);
    FreeWithLabel(rebuilt, kMemTempAlloc);
}

// Returns once all handed-over blocks, quads and trails alike, have been freed, and with them the
// shares of systems' data that they held.
void SyncParticleGeometryJobs()
{
    std::unique_lock<std::mutex> lock(g_GeometryMutex);
    JobDoneFence fence = g_GeometryFence;
    // The fence is taken out under the lock, so a later call does not wait for it again.
    g_GeometryFence = JobDoneFence();
    // The lock must be open while waiting: the clean-ups and RecordGeometryFence need the same
    // mutex, and holding it would stop the count from ever reaching zero.
    lock.unlock();
    // The known fence lets this thread help with the jobs; blocks the device has not scheduled yet are
    // waited for through their clean-up.
    WaitForJobFence(fence);
    lock.lock();
    // The predicate is checked before sleeping, so blocks already cleaned up cause no wait and a
    // spurious wake-up does no harm.
    g_GeometryBlocksDone.wait(lock, [] { return g_OutstandingBlocks == 0; });
}

// Hooks the preparation into the per-camera callback for the particle renderer type;
// AsParticleRenderer's unchecked casts depend on that slot.
void RegisterParticleGeometryPreparation()
{
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Register(
        &PrepareParticleGeometry);
}

// Must name the same slot and function as the registration.
void UnregisterParticleGeometryPreparation()
{
    EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererParticleSystem].Unregister(
        &PrepareParticleGeometry);
}
