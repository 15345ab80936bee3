#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"

#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"

namespace
{
constexpr uint32_t kHandleIndexBits = 24;
constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;

void ReleaseDeviceReference(void* owner)
{
    ReleaseSkinJob(static_cast<SkinJob*>(owner));
}

void RunPassSkinJob(void* userData, unsigned index)
{
    RunSkinJob(static_cast<SkinJob**>(userData)[index]);
}

// Hands one prepared job on: to the device's skinning for a GPU job, to a mapped write otherwise. With a
// list the write's job is appended to it for the caller to run; without, it runs here.
void DispatchSkinJob(SkinnedMeshRendererManager& manager, SkinnedMeshRenderer& renderer, SkinJob* job,
                     bool lastGPUJob, GfxDevice& device, dynamic_array<SkinJob*>* cpuJobs)
{
    if (renderer.GetPendingWriteHandle() != 0)
    {
        manager.CompletePendingWrite(renderer.GetPendingWriteHandle());
        renderer.SetPendingWriteHandle(0);
    }
    Mesh& mesh = *renderer.GetCachedMesh();
    SkinnedVertexBuffer* holder = renderer.GetSkinnedVertexBuffer();
    if (job->useGPU)
    {
        SkinMeshInfo& info = job->deviceInfo;
        info.poses = job->palette;
        info.boneCount = job->boneCount;
        info.bonesPerVertex = job->bonesPerVertex;
        info.vertexCount = job->vertexCount;
        info.channelMask = mesh.GetChannelMask();
        info.influences = job->gpuInfluences;
        info.boneJobFence = job->boneJobFence;
        info.release = &ReleaseDeviceReference;
        info.owner = job;
        RetainSkinJob(*job);
        GPUSkinPoseBuffer* pose = renderer.GetPoseBuffer();
        device.UpdateSkinPoseBuffer(pose, info);
        mesh.UploadIfDirty();
        const VertexStreamSource source = mesh.GetDeviceBuffers().vertexStreams[0];
        device.SkinOnGPU(source, info, pose, holder->buffer, lastGPUJob);
        ReleaseSkinJob(job);
        return;
    }
    job->sharedMesh = mesh.AcquireSharedMeshData();
    const uint32_t handle = manager.BeginPendingWrite(job, holder, device, cpuJobs == nullptr);
    renderer.SetPendingWriteHandle(handle);
    if (handle == 0)
        ReleaseSkinJob(job);
    else if (cpuJobs != nullptr)
        cpuJobs->push_back(job);
}
} // namespace

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
    : m_Renderers(kMemRenderer), m_FreeSlots(kMemRenderer), m_Visible(kMemRenderer), m_UpdateOffscreen(kMemRenderer),
      m_Tracked(kMemRenderer), m_PendingUpdate(kMemRenderer), m_Writes(kMemRenderer), m_FreeWrites(kMemRenderer),
      m_PassRenderers(kMemRenderer), m_PassJobs(kMemRenderer), m_PassCpuJobs(kMemRenderer), m_PassWrites(kMemRenderer), m_ReportedMeshes(kMemRenderer)
{
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    if (!m_PassFence.IsEmpty())
        WaitForJobFence(m_PassFence);
    for (uint32_t i = 0; i < m_Writes.size(); ++i)
        if (m_Writes[i].inUse)
            CompletePendingWrite((uint32_t(m_Writes[i].version) << kHandleIndexBits) | (i + 1));
}

void SkinnedMeshRendererManager::Assign(dynamic_array<uint32_t>& bits, int32_t& count, int32_t slot, bool value)
{
    uint32_t& word = bits[size_t(slot) >> 5];
    const uint32_t mask = 1u << (uint32_t(slot) & 31);
    if (((word & mask) != 0) == value)
        return;
    word ^= mask;
    count += value ? 1 : -1;
}

int32_t SkinnedMeshRendererManager::AllocateSlot()
{
    if (!m_FreeSlots.empty())
    {
        const int32_t slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        return slot;
    }
    const int32_t slot = int32_t(m_Renderers.size());
    m_Renderers.push_back(nullptr);
    const size_t words = (m_Renderers.size() + 31) / 32;
    for (dynamic_array<uint32_t>* bits : {&m_Visible, &m_UpdateOffscreen, &m_Tracked, &m_PendingUpdate})
        if (bits->size() < words)
            bits->push_back(0u);
    return slot;
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = AllocateSlot();
    m_Renderers[size_t(slot)] = &renderer;
    renderer.SetManagerIndex(slot);
    ++m_Count;
    RefreshState(renderer);
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetManagerIndex();
    if (slot < 0)
        return;
    Assign(m_Visible, m_VisibleCount, slot, false);
    Assign(m_UpdateOffscreen, m_UpdateOffscreenCount, slot, false);
    Assign(m_Tracked, m_TrackedCount, slot, false);
    Assign(m_PendingUpdate, m_PendingUpdateCount, slot, false);
    m_Renderers[size_t(slot)] = nullptr;
    m_FreeSlots.push_back(slot);
    renderer.SetManagerIndex(-1);
    --m_Count;
}

void SkinnedMeshRendererManager::SetVisible(SkinnedMeshRenderer& renderer, bool visible)
{
    Assign(m_Visible, m_VisibleCount, renderer.GetManagerIndex(), visible);
    UpdateTracked(renderer);
}

void SkinnedMeshRendererManager::RefreshState(SkinnedMeshRenderer& renderer)
{
    Assign(m_UpdateOffscreen, m_UpdateOffscreenCount, renderer.GetManagerIndex(), renderer.GetUpdateWhenOffscreen());
    UpdateTracked(renderer);
}

void SkinnedMeshRendererManager::UpdateTracked(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetManagerIndex();
    const bool tracked = renderer.GetRootBoneInstanceID() != 0 || Test(m_Visible, slot) ||
                         Test(m_UpdateOffscreen, slot);
    Assign(m_Tracked, m_TrackedCount, slot, tracked);
}

void SkinnedMeshRendererManager::BeginFrame()
{
    for (size_t i = 0; i < m_Tracked.size(); ++i)
        m_PendingUpdate[i] |= m_Tracked[i];
    m_PendingUpdateCount = 0;
    for (uint32_t word : m_PendingUpdate)
        m_PendingUpdateCount += __builtin_popcount(word);
}

int32_t SkinnedMeshRendererManager::UpdatePendingBounds(int32_t frame)
{
    int32_t updated = 0;
    for (size_t w = 0; w < m_PendingUpdate.size(); ++w)
    {
        uint32_t word = m_PendingUpdate[w];
        m_PendingUpdate[w] = 0;
        while (word != 0)
        {
            const int bit = __builtin_ctz(word);
            word &= word - 1;
            if (SkinnedMeshRenderer* renderer = m_Renderers[w * 32 + size_t(bit)])
            {
                renderer->UpdateTransformInfo(frame);
                ++updated;
            }
        }
    }
    m_PendingUpdateCount = 0;
    return updated;
}

uint32_t SkinnedMeshRendererManager::BeginPendingWrite(SkinJob* job, SkinnedVertexBuffer* holder, GfxDevice& device,
                                                       bool runNow)
{
    const uint32_t size = uint32_t(holder->buffer->GetBufferSize());
    void* mapped = device.BeginBufferWrite(holder->buffer, 0, size);
    if (mapped == nullptr)
        return 0;
    uint32_t index;
    if (!m_FreeWrites.empty())
    {
        index = m_FreeWrites.back();
        m_FreeWrites.pop_back();
    }
    else
    {
        index = uint32_t(m_Writes.size());
        m_Writes.push_back(PendingSkinWrite());
    }
    PendingSkinWrite& write = m_Writes[index];
    write.job = job;
    write.holder = holder;
    write.size = size;
    write.inUse = true;
    RetainSkinnedVertexBuffer(holder);
    job->mappedDestination = mapped;
    job->mappedSizes[0] = size;
    if (runNow)
        RunSkinJob(job);
    else
        m_PassWrites.push_back(index);
    return (uint32_t(write.version) << kHandleIndexBits) | (index + 1);
}

bool SkinnedMeshRendererManager::FirstReportOfMesh(int32_t meshInstanceID)
{
    for (int32_t seen : m_ReportedMeshes)
        if (seen == meshInstanceID)
            return false;
    m_ReportedMeshes.push_back(meshInstanceID);
    return true;
}

bool SkinnedMeshRendererManager::IsPendingWrite(uint32_t handle) const
{
    const uint32_t index = (handle & kHandleIndexMask) - 1;
    return handle != 0 && index < m_Writes.size() && m_Writes[index].inUse &&
           m_Writes[index].version == uint8_t(handle >> kHandleIndexBits);
}

void SkinnedMeshRendererManager::CompletePendingWrite(uint32_t handle)
{
    if (!IsPendingWrite(handle))
        return;
    const uint32_t index = (handle & kHandleIndexMask) - 1;
    PendingSkinWrite& write = m_Writes[index];
    if (!write.fence.IsEmpty())
        WaitForJobFence(write.fence);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->EndBufferWrite(write.holder->buffer, write.size);
    ReleaseSkinnedVertexBuffer(write.holder);
    write = PendingSkinWrite{nullptr, nullptr, JobDoneFence(), 0, uint8_t(write.version + 1 == 0 ? 1 : write.version + 1),
                             false};
    m_FreeWrites.push_back(index);
}

void SkinnedMeshRendererManager::SkinVisibleRenderers()
{
    if (m_VisibleCount == 0)
        return;
    // Last frame's workers may still read the job list.
    if (!m_PassFence.IsEmpty())
        WaitForJobFence(m_PassFence);
    m_PassRenderers.clear();
    m_PassJobs.clear();
    m_PassCpuJobs.clear();
    m_PassWrites.clear();
    int32_t lastGPU = -1;
    {
        JobBatchSubmitter boneJobs;
        for (size_t w = 0; w < m_Visible.size(); ++w)
        {
            uint32_t word = m_Visible[w];
            while (word != 0)
            {
                const int bit = __builtin_ctz(word);
                word &= word - 1;
                SkinnedMeshRenderer* renderer = m_Renderers[w * 32 + size_t(bit)];
                SkinJob* job = renderer->PrepareSkinJob(true, &boneJobs);
                if (job == nullptr)
                    continue;
                if (job->useGPU)
                    lastGPU = int32_t(m_PassJobs.size());
                m_PassRenderers.push_back(renderer);
                m_PassJobs.push_back(job);
            }
        }
        boneJobs.KickJobs();
    }
    GfxDevice& device = CurrentGfxDevice();
    for (size_t i = 0; i < m_PassJobs.size(); ++i)
        DispatchSkinJob(*this, *m_PassRenderers[i], m_PassJobs[i], int32_t(i) == lastGPU, device, &m_PassCpuJobs);
    if (m_PassCpuJobs.empty())
        return;
    // One group for every CPU write of the frame; each job waits for its own bone matrices.
    ScheduleJobForEachDepends(&m_PassFence, &RunPassSkinJob, m_PassCpuJobs.data(), unsigned(m_PassCpuJobs.size()),
                              JobDoneFence(), nullptr);
    for (uint32_t index : m_PassWrites)
        m_Writes[index].fence = m_PassFence;
}

bool SkinnedMeshRenderer::SkinImmediately()
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return false;
    SkinJob* job = PrepareSkinJob(true, nullptr);
    if (job == nullptr)
        return false;
    DispatchSkinJob(*manager, *this, job, true, CurrentGfxDevice(), nullptr);
    return true;
}

void SkinnedMeshRendererManager::RunFrame()
{
    // No renderer update system serves skinned renderers yet: the renderers whose bones may have moved
    // get their bounds here, before they are skinned.
    BeginFrame();
    if (m_PendingUpdateCount != 0)
        UpdatePendingBounds(m_Frame);
    ++m_Frame;
    SkinVisibleRenderers();
}

void SkinnedMeshRenderersSkinVisible()
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RunFrame();
}
