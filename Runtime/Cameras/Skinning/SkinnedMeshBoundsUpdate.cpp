// Skinned renderers in the renderer update manager: their bounds follow moved Transforms on workers
// through the bone hierarchy records, and at the finish the renderers whose bones may have moved while
// their own Transform did not are brought up to date as well.
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Cameras/Skinning/BoneHierarchyRecord.h"
#include "Runtime/Cameras/Skinning/SkinnedMeshRendererManager.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
// A change collection runs at most this many jobs, each with its own done set.
constexpr int32_t kBoundsDoneSets = kMaxParallelForRanges;

// Handed out while no skinned renderer manager exists: its manager is null, so nothing is updated.
SkinnedBoundsJobData g_IdleSkinnedBounds;

SkinnedBoundsJobData* IdleSkinnedBounds(AABB* sceneBounds)
{
    g_IdleSkinnedBounds.common = {sceneBounds, -1};
    g_IdleSkinnedBounds.manager = nullptr;
    return &g_IdleSkinnedBounds;
}

void BeginSkinnedBoundsFrame(int32_t frame)
{
    if (SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager())
        manager->BeginBoundsFrame(frame);
}

void* CreateSkinnedBoundsBatch(AABB* sceneBounds)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    return manager != nullptr ? manager->PrepareBoundsBatch(sceneBounds) : IdleSkinnedBounds(sceneBounds);
}

void* CreateSkinnedBoundsSingle(AABB* sceneBounds, Renderer& renderer)
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    // The manager serves this type's slot only, so the renderer is a skinned one.
    return manager != nullptr
               ? manager->PrepareSingleBounds(sceneBounds, static_cast<SkinnedMeshRenderer&>(renderer))
               : IdleSkinnedBounds(sceneBounds);
}

void UpdateSkinnedBounds(void* jobData, int32_t job, const TransformRef* changed, uint32_t count)
{
    SkinnedBoundsJobData& data = *static_cast<SkinnedBoundsJobData*>(jobData);
    if (data.manager != nullptr)
        data.manager->UpdateChangedBounds(data, job, changed, count);
}

void FinishSkinnedBounds(void* jobData, MemLabelIdentifier)
{
    SkinnedBoundsJobData& data = *static_cast<SkinnedBoundsJobData*>(jobData);
    if (data.manager != nullptr)
        data.manager->FinishBounds(data);
}
} // namespace

void RegisterSkinnedRendererBoundsUpdate()
{
    RendererUpdateManager* updates = GetRendererUpdateManager();
    // A second class initialisation in one process must not take a second change system.
    if (updates == nullptr || updates->GetChangeSystem(Renderer::kRendererSkinnedMesh) != -1)
        return;
    updates->RegisterRendererType(Renderer::kRendererSkinnedMesh, &UpdateSkinnedBounds,
                                  &CreateSkinnedBoundsBatch, &CreateSkinnedBoundsSingle,
                                  &FinishSkinnedBounds);
    updates->SetFrameCallback(Renderer::kRendererSkinnedMesh, &BeginSkinnedBoundsFrame);
}

void SkinnedMeshRendererManager::BeginBoundsFrame(int32_t frame)
{
    BeginFrame();
    m_BoundsFrameBegun = true;
    m_BoundsFrame = frame;
}

SkinnedBoundsJobData* SkinnedMeshRendererManager::PrepareBoundsBatch(AABB* sceneBounds)
{
    DropRecordsOnBlendWeightChange();
    // Workers read the records and only the main thread builds them.
    for (size_t w = 0; w < m_RecordDirty.size(); ++w)
    {
        uint32_t word = m_RecordDirty[w];
        while (word != 0)
        {
            const int32_t slot = int32_t(w * 32 + size_t(__builtin_ctz(word)));
            word &= word - 1;
            if (m_Renderers[size_t(slot)] != nullptr)
                RebuildRecord(slot);
        }
    }
    SkinnedBoundsJobData& data = m_BatchBounds;
    data.common = {sceneBounds, -1};
    data.manager = this;
    data.single = false;
    data.doneSets = nullptr;
    data.doneStride = 0;
    if (m_PendingUpdateCount != 0)
    {
        data.doneStride = uint32_t(m_PendingUpdate.size()) + 1;
        m_DoneWords.resize_uninitialized(size_t(kBoundsDoneSets) * data.doneStride);
        for (int32_t job = 0; job < kBoundsDoneSets; ++job)
            m_DoneWords[size_t(job) * data.doneStride] = 0;
        data.doneSets = m_DoneWords.data();
    }
    // Each scene renderer reports at most once, so the list never holds more than all of them.
    m_MainThreadRenderers.resize_uninitialized(std::max<size_t>(size_t(m_Count), 1));
    data.mainThread = m_MainThreadRenderers.data();
    data.mainThreadCapacity = m_Count;
    data.mainThreadCount.store(0, std::memory_order_relaxed);
    return &data;
}

SkinnedBoundsJobData* SkinnedMeshRendererManager::PrepareSingleBounds(AABB* sceneBounds,
                                                                      SkinnedMeshRenderer& renderer)
{
    DropRecordsOnBlendWeightChange();
    if (renderer.GetManagerIndex() >= 0)
        RebuildRecord(renderer.GetManagerIndex());
    SkinnedBoundsJobData& data = m_SingleBounds;
    data.common = {sceneBounds, -1};
    data.manager = this;
    data.single = true;
    data.doneSets = nullptr;
    data.doneStride = 0;
    data.mainThread = &m_SingleMainThread;
    data.mainThreadCapacity = 1;
    data.mainThreadCount.store(0, std::memory_order_relaxed);
    return &data;
}

void SkinnedMeshRendererManager::UpdateChangedRenderer(SkinnedMeshRenderer& renderer, int32_t frame,
                                                       AABB* sceneBounds, bool fromRecord)
{
    const int32_t lastFrame = renderer.GetTransformInfo().frameStamp;
    if (fromRecord)
        UpdateTransformInfoFromRecord(renderer.GetManagerIndex(), frame, sceneBounds);
    else
    {
        renderer.UpdateTransformInfo(frame);
        WriteSceneBounds(renderer, sceneBounds);
    }
    // The world matrices keep their previous frame by themselves; the skinned vertices are swapped here.
    if (lastFrame != frame)
        renderer.StorePreviousFrameData();
}

void SkinnedMeshRendererManager::UpdateChangedBounds(SkinnedBoundsJobData& data, int32_t job,
                                                     const TransformRef* changed, uint32_t count)
{
    uint32_t* done = data.doneSets != nullptr && job >= 0 && job < kBoundsDoneSets
                         ? data.doneSets + size_t(job) * data.doneStride
                         : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = changed[i].hierarchy->transforms[changed[i].index];
        SkinnedMeshRenderer* renderer = transform != nullptr && transform->IsAttached()
                                            ? transform->GetGameObject().QueryComponent<SkinnedMeshRenderer>()
                                            : nullptr;
        if (renderer == nullptr)
            continue;
        const int32_t slot = renderer->GetManagerIndex();
        // The batch serves the scene's renderers; one renderer asked for is served wherever it is.
        if (slot < 0 && !data.single)
            continue;
        if (slot >= 0 && HasWorkerRecord(slot))
            UpdateChangedRenderer(*renderer, data.common.frame, data.common.sceneBounds, true);
        else
        {
            const int32_t at = data.mainThreadCount.fetch_add(1, std::memory_order_relaxed);
            if (at < data.mainThreadCapacity)
                data.mainThread[at] = renderer;
        }
        if (done != nullptr && slot >= 0)
        {
            if (done[0] == 0)
            {
                std::memset(done + 1, 0, sizeof(uint32_t) * (data.doneStride - 1));
                done[0] = 1;
            }
            done[1 + (uint32_t(slot) >> 5)] |= 1u << (uint32_t(slot) & 31);
        }
    }
}

void SkinnedMeshRendererManager::FinishBounds(SkinnedBoundsJobData& data)
{
    const int32_t frame = data.common.frame;
    const int32_t listed =
        std::min(data.mainThreadCount.load(std::memory_order_relaxed), data.mainThreadCapacity);
    for (int32_t i = 0; i < listed; ++i)
        UpdateChangedRenderer(*data.mainThread[i], frame, data.common.sceneBounds, false);
    if (data.doneSets == nullptr)
        return;
    // The renderers a job updated are done; the rest of the pending ones may have had their bones move.
    const size_t words = std::min<size_t>(data.doneStride - 1, m_PendingUpdate.size());
    for (int32_t job = 0; job < kBoundsDoneSets; ++job)
    {
        const uint32_t* done = data.doneSets + size_t(job) * data.doneStride;
        if (done[0] == 0)
            continue;
        for (size_t w = 0; w < words; ++w)
            m_PendingUpdate[w] &= ~done[1 + w];
    }
    UpdatePendingBounds(frame, data.common.sceneBounds);
}
