#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"

#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/BoneHierarchyRecord.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinJob.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <atomic>

namespace
{
constexpr uint32_t kHandleIndexBits = 24;
constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;

void ReleaseDeviceReference(void* owner)
{
    ReleaseSkinJob(static_cast<SkinJob*>(owner));
}

// At most this many jobs refresh recorded bounds, each over at least one renderer.
constexpr unsigned kMaxBoundsJobs = 16;

struct BoundsJobData
{
    SkinnedMeshRendererManager* manager;
    const int32_t* slots;
    unsigned count;
    unsigned jobs;
    int32_t frame;
    AABB* sceneBounds;
};

void RunBoundsJob(void* userData, unsigned index)
{
    const BoundsJobData& data = *static_cast<const BoundsJobData*>(userData);
    const unsigned begin = unsigned(uint64_t(data.count) * index / data.jobs);
    const unsigned end = unsigned(uint64_t(data.count) * (index + 1) / data.jobs);
    for (unsigned i = begin; i < end; ++i)
        data.manager->UpdateTransformInfoFromRecord(data.slots[i], data.frame, data.sceneBounds);
}

// The Transform of a record key, null when its GameObject is gone.
Transform* KeyTransform(int32_t key)
{
    GameObject* owner = PPtr<GameObject>(key);
    return owner != nullptr ? owner->QueryComponent<Transform>() : nullptr;
}

void SetInterest(Transform* transform, int32_t system, bool interested)
{
    if (transform == nullptr || system == -1)
        return;
    const TransformRef ref = transform->GetTransformAccess();
    TransformHierarchyChangeDispatch::SetSystemInterested(*ref.hierarchy, ref.index, system, interested);
}

Transform* RendererTransform(SkinnedMeshRenderer& renderer)
{
    return renderer.IsAttached() ? renderer.GetGameObject().QueryComponent<Transform>() : nullptr;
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
    m_RecordDirty.set_memory_label(kMemRenderer);
    m_Records.set_memory_label(kMemRenderer);
    m_ChainNext.set_memory_label(kMemRenderer);
    m_BoundsSlots.set_memory_label(kMemRenderer);
    m_MainThreadSlots.set_memory_label(kMemRenderer);
    m_DoneWords.set_memory_label(kMemRenderer);
    m_MainThreadRenderers.set_memory_label(kMemRenderer);
    std::fill(m_Buckets, m_Buckets + kKeyBuckets, -1);
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        m_RendererTransformSystem = dispatch->RegisterSystem(kHierarchyChangeStorageMoved, &OnRendererTransformChanged);
        m_KeySystem = dispatch->RegisterSystem(kHierarchyChangeStorageMoved | kHierarchyChangeChildren |
                                                   kHierarchyChangeReparentedInPlace | kHierarchyChangeWillDestroy,
                                               &OnKeyTransformChanged);
    }
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    if (!m_PassFence.IsEmpty())
        WaitForJobFence(m_PassFence);
    for (uint32_t i = 0; i < m_Writes.size(); ++i)
        if (m_Writes[i].inUse)
            CompletePendingWrite((uint32_t(m_Writes[i].version) << kHandleIndexBits) | (i + 1));
    for (size_t slot = 0; slot < m_Records.size(); ++slot)
        if (m_Records[slot] != nullptr)
            DestroyRecord(int32_t(slot));
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        dispatch->UnregisterSystem(m_RendererTransformSystem);
        dispatch->UnregisterSystem(m_KeySystem);
    }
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
    m_Records.push_back(nullptr);
    m_ChainNext.push_back(-1);
    const size_t words = (m_Renderers.size() + 31) / 32;
    for (dynamic_array<uint32_t>* bits : {&m_Visible, &m_UpdateOffscreen, &m_Tracked, &m_PendingUpdate, &m_RecordDirty})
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
    DestroyRecord(slot);
    Assign(m_RecordDirty, m_RecordDirtyCount, slot, false);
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
    MarkRecordDirty(renderer);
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
    DropRecordsOnBlendWeightChange();
    for (size_t i = 0; i < m_Tracked.size(); ++i)
        m_PendingUpdate[i] |= m_Tracked[i];
    m_PendingUpdateCount = 0;
    for (uint32_t word : m_PendingUpdate)
        m_PendingUpdateCount += __builtin_popcount(word);
}

int32_t SkinnedMeshRendererManager::UpdatePendingBounds(int32_t frame, AABB* sceneBounds)
{
    int32_t updated = 0;
    m_BoundsSlots.clear();
    m_MainThreadSlots.clear();
    for (size_t w = 0; w < m_PendingUpdate.size(); ++w)
    {
        uint32_t word = m_PendingUpdate[w];
        m_PendingUpdate[w] = 0;
        while (word != 0)
        {
            const int bit = __builtin_ctz(word);
            word &= word - 1;
            const int32_t slot = int32_t(w * 32 + size_t(bit));
            if (m_Renderers[size_t(slot)] == nullptr)
                continue;
            ++updated;
            if (RebuildRecord(slot) && !m_Records[size_t(slot)]->animatorBones)
                m_BoundsSlots.push_back(slot);
            else
                m_MainThreadSlots.push_back(slot);
        }
    }
    m_PendingUpdateCount = 0;
    BoundsJobData data = {this, m_BoundsSlots.data(), unsigned(m_BoundsSlots.size()), 0, frame, sceneBounds};
    if (!m_BoundsSlots.empty())
    {
        data.jobs = std::min(kMaxBoundsJobs, data.count);
        if (GetJobQueue() != nullptr)
            EnqueueJobForEach(&m_BoundsFence, &RunBoundsJob, &data, data.jobs, nullptr, 1);
        else
            for (unsigned j = 0; j < data.jobs; ++j)
                RunBoundsJob(&data, j);
    }
    for (int32_t slot : m_MainThreadSlots)
    {
        m_Renderers[size_t(slot)]->UpdateTransformInfo(frame);
        WriteSceneBounds(*m_Renderers[size_t(slot)], sceneBounds);
    }
    if (!m_BoundsFence.IsEmpty())
        WaitForJobFence(m_BoundsFence);
    return updated;
}

void SkinnedMeshRendererManager::MarkRecordDirty(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetManagerIndex();
    if (slot < 0)
        return;
    Assign(m_RecordDirty, m_RecordDirtyCount, slot, true);
    DestroyRecord(slot);
}

bool SkinnedMeshRendererManager::BucketHoldsKey(int32_t key) const
{
    for (int32_t at = m_Buckets[SkeletonKeyBucket(key)]; at != -1; at = m_ChainNext[size_t(at)])
        if (m_Records[size_t(at)]->key == key)
            return true;
    return false;
}

bool SkinnedMeshRendererManager::RebuildRecord(int32_t slot)
{
    if (!Test(m_RecordDirty, slot))
        return m_Records[size_t(slot)] != nullptr;
    SkinnedMeshRenderer& renderer = *m_Renderers[size_t(slot)];
    BoneHierarchyRecord* record = BuildBoneHierarchyRecord(renderer);
    if (record == nullptr)
        return false;
    const bool keyWatched = BucketHoldsKey(record->key);
    // Workers read the record array.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Records[size_t(slot)] = record;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const uint32_t bucket = SkeletonKeyBucket(record->key);
    m_ChainNext[size_t(slot)] = m_Buckets[bucket];
    m_Buckets[bucket] = slot;
    if (!keyWatched)
        SetInterest(KeyTransform(record->key), m_KeySystem, true);
    SetInterest(RendererTransform(renderer), m_RendererTransformSystem, true);
    Assign(m_RecordDirty, m_RecordDirtyCount, slot, false);
    return true;
}

void SkinnedMeshRendererManager::DestroyRecord(int32_t slot)
{
    BoneHierarchyRecord* record = m_Records[size_t(slot)];
    if (record == nullptr)
        return;
    int32_t* link = &m_Buckets[SkeletonKeyBucket(record->key)];
    while (*link != slot)
        link = &m_ChainNext[size_t(*link)];
    *link = m_ChainNext[size_t(slot)];
    m_ChainNext[size_t(slot)] = -1;
    m_Records[size_t(slot)] = nullptr;
    if (!BucketHoldsKey(record->key))
        SetInterest(KeyTransform(record->key), m_KeySystem, false);
    if (SkinnedMeshRenderer* renderer = m_Renderers[size_t(slot)])
        SetInterest(RendererTransform(*renderer), m_RendererTransformSystem, false);
    FreeBoneHierarchyRecord(record);
}

void SkinnedMeshRendererManager::DropRecordsWithKey(int32_t key)
{
    int32_t at = m_Buckets[SkeletonKeyBucket(key)];
    while (at != -1)
    {
        const int32_t next = m_ChainNext[size_t(at)];
        if (m_Records[size_t(at)]->key == key)
        {
            Assign(m_RecordDirty, m_RecordDirtyCount, at, true);
            DestroyRecord(at);
        }
        at = next;
    }
}

void SkinnedMeshRendererManager::UpdateTransformInfoFromRecord(int32_t slot, int32_t frame, AABB* sceneBounds)
{
    const BoneHierarchyRecord& record = *m_Records[size_t(slot)];
    SkinnedMeshRenderer& renderer = *m_Renderers[size_t(slot)];
    Matrix4x4f world;
    uint32_t type;
    AABB local;
    CalculateTransformInfoFromRecord(record, world, type, local);
    renderer.SetLocalAABB(local);
    renderer.Renderer::UpdateTransformInfo(world, type, frame);
    WriteSceneBounds(renderer, sceneBounds);
}

void SkinnedMeshRendererManager::WriteSceneBounds(const SkinnedMeshRenderer& renderer, AABB* sceneBounds)
{
    if (sceneBounds != nullptr && renderer.GetSceneHandle() != -1)
        sceneBounds[renderer.GetSceneHandle()] = renderer.GetWorldAABB();
}

bool SkinnedMeshRendererManager::HasWorkerRecord(int32_t slot) const
{
    const BoneHierarchyRecord* record = m_Records[size_t(slot)];
    return record != nullptr && !record->animatorBones;
}

void SkinnedMeshRendererManager::DropRecordsOnBlendWeightChange()
{
    const SkinnedMeshHooks& hooks = GetSkinnedMeshHooks();
    const int32_t weights = hooks.qualityBlendWeights != nullptr ? hooks.qualityBlendWeights() : 4;
    if (weights == m_QualityBlendWeights)
        return;
    m_QualityBlendWeights = weights;
    for (size_t slot = 0; slot < m_Records.size(); ++slot)
    {
        const BoneHierarchyRecord* record = m_Records[slot];
        if (record != nullptr && record->severalBonesPerVertex != (m_Renderers[slot]->GetBonesPerVertex() != 1))
            MarkRecordDirty(*m_Renderers[slot]);
    }
}

void SkinnedMeshRendererManager::RefreshRecordBounds(SkinnedMeshRenderer& renderer)
{
    const int32_t slot = renderer.GetManagerIndex();
    if (slot >= 0 && m_Records[size_t(slot)] != nullptr)
        m_Records[size_t(slot)]->cachedBounds = renderer.GetStoredAABB();
}

void SkinnedMeshRendererManager::OnRendererTransformChanged(const TransformRef* nodes, int32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* transform = nodes[i].hierarchy->transforms[nodes[i].index];
        if (transform == nullptr || !transform->IsAttached())
            continue;
        if (SkinnedMeshRenderer* renderer = transform->GetGameObject().QueryComponent<SkinnedMeshRenderer>())
            manager->MarkRecordDirty(*renderer);
    }
}

void SkinnedMeshRendererManager::OnKeyTransformChanged(const TransformRef* nodes, int32_t count)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* transform = nodes[i].hierarchy->transforms[nodes[i].index];
        if (transform != nullptr && transform->IsAttached())
            manager->DropRecordsWithKey(transform->GetGameObject().GetInstanceID());
        TransformHierarchyChangeDispatch::SetSystemInterested(*nodes[i].hierarchy, nodes[i].index,
                                                              manager->m_KeySystem, false);
    }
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
    // The renderers whose bones may have moved get their bounds before they are skinned. When the
    // renderer update manager began the frame, its update has taken the pending ones already, and what
    // is left belongs to its frame.
    int32_t frame = m_BoundsFrame;
    if (m_BoundsFrameBegun)
        m_BoundsFrameBegun = false;
    else
    {
        BeginFrame();
        frame = m_Frame++;
    }
    if (m_PendingUpdateCount != 0)
        UpdatePendingBounds(frame);
    SkinVisibleRenderers();
}

void SkinnedMeshRenderersSkinVisible()
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->RunFrame();
}
