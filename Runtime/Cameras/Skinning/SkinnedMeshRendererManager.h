#pragma once

#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
class SkinnedMeshRenderer;
class SkinnedMeshRendererManager;
struct BoneHierarchyRecord;
struct SkinJob;
struct TransformRef;
struct SkinnedVertexBuffer;
struct AABB;

// The job data of a bounds update of skinned renderers through the renderer update manager. Workers
// update the renderers with records and note which they did; the rest wait in the main-thread list.
struct SkinnedBoundsJobData
{
    RendererBoundsJobData common = {nullptr, -1};
    // Null when no skinned renderer manager exists: nothing is updated.
    SkinnedMeshRendererManager* manager = nullptr;
    // One set per collection job, doneStride words each; the first word says whether the job has
    // cleared its set in this batch. Null when no renderer is pending.
    uint32_t* doneSets = nullptr;
    uint32_t doneStride = 0;
    SkinnedMeshRenderer** mainThread = nullptr;
    std::atomic<int32_t> mainThreadCount{0};
    int32_t mainThreadCapacity = 0;
    // One renderer asked for outside the batch: it is updated even when it is not in the scene.
    bool single = false;
};

// A CPU skinning write in flight: the buffer is mapped and a worker deforms into it until the write is
// completed through its handle.
struct PendingSkinWrite
{
    SkinJob* job = nullptr;
    SkinnedVertexBuffer* holder = nullptr;
    JobDoneFence fence;
    uint32_t size = 0;
    // Upper 8 bits of a handle; a freed entry bumps it so stale handles miss.
    uint8_t version = 1;
    bool inUse = false;
};

// Every skinned renderer in the scene, by slot: which are visible and which must have their bounds
// refreshed each frame, and the once-a-frame pass that skins the visible ones before the cameras draw.
class SkinnedMeshRendererManager
{
public:
    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();

    void AddRenderer(SkinnedMeshRenderer& renderer);
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(SkinnedMeshRenderer& renderer, bool visible);
    // After a load or a settings change: the offscreen and tracked bits follow the renderer.
    void RefreshState(SkinnedMeshRenderer& renderer);

    int32_t GetRendererCount() const { return m_Count; }
    SkinnedMeshRenderer* GetRenderer(int32_t slot) const { return m_Renderers[size_t(slot)]; }
    bool IsVisible(int32_t slot) const { return Test(m_Visible, slot); }
    bool IsTracked(int32_t slot) const { return Test(m_Tracked, slot); }
    int32_t GetVisibleCount() const { return m_VisibleCount; }
    int32_t GetTrackedCount() const { return m_TrackedCount; }

    // Bone hierarchy records: built on the main thread, read by workers to refresh bounds without
    // Transform lookups; dropped on mesh or setting changes and on hierarchy changes of the renderer's
    // Transform or of the bones' common ancestor (the record's key).
    void MarkRecordDirty(SkinnedMeshRenderer& renderer);
    // Builds the slot's record when it is dirty; true when the slot has a record afterwards.
    bool RebuildRecord(int32_t slot);
    const BoneHierarchyRecord* GetRecord(int32_t slot) const { return m_Records[size_t(slot)]; }
    bool IsRecordDirty(int32_t slot) const { return Test(m_RecordDirty, slot); }
    // Worker-safe: the renderer's transform info and bounds from its record alone, and its scene box.
    void UpdateTransformInfoFromRecord(int32_t slot, int32_t frame, AABB* sceneBounds = nullptr);
    // The renderer's stored bounds were recomputed: its record's copy follows.
    void RefreshRecordBounds(SkinnedMeshRenderer& renderer);
    // Drops every record of the key (the common ancestor's GameObject instance ID).
    void DropRecordsWithKey(int32_t key);

    // The frame's skinning: one job per visible renderer, handed to the device or to workers.
    void SkinVisibleRenderers();
    // The player's frame: the bounds of the tracked renderers, then the skinning.
    void RunFrame();
    // Frame begin for the bounds update: every tracked renderer is pending until updated.
    void BeginFrame();
    // The renderers whose bounds must be refreshed this frame although their Transform did not change:
    // those with records in parallel jobs, the others on the main thread meanwhile; returns how many were.
    int32_t UpdatePendingBounds(int32_t frame, AABB* sceneBounds = nullptr);
    // Records remember whether several bones move a vertex; those the quality level decides are dropped
    // when its blend weights change.
    void DropRecordsOnBlendWeightChange();

    // The renderer update manager's callbacks for skinned renderers (renderer type 2): frame begin, the
    // batch's and one renderer's job data, the workers' update of changed Transforms and the finish.
    void BeginBoundsFrame(int32_t frame);
    SkinnedBoundsJobData* PrepareBoundsBatch(AABB* sceneBounds);
    SkinnedBoundsJobData* PrepareSingleBounds(AABB* sceneBounds, SkinnedMeshRenderer& renderer);
    void UpdateChangedBounds(SkinnedBoundsJobData& data, int32_t job, const TransformRef* changed, uint32_t count);
    void FinishBounds(SkinnedBoundsJobData& data);

    // CPU writes: a mapped buffer a worker deforms into, completed before the renderer draws.
    // Maps the buffer for the job and runs it there now, or leaves it to the frame's worker group; 0 when
    // the device maps nothing, and the job is then still the caller's.
    uint32_t BeginPendingWrite(SkinJob* job, SkinnedVertexBuffer* holder, GfxDevice& device, bool runNow);
    void CompletePendingWrite(uint32_t handle);
    bool IsPendingWrite(uint32_t handle) const;

    // True the first time a mesh is named: its layout refusal is reported once.
    bool FirstReportOfMesh(int32_t meshInstanceID);

private:
    int32_t AllocateSlot();
    static bool Test(const dynamic_array<uint32_t>& bits, int32_t slot)
    {
        return (bits[size_t(slot) >> 5] >> (uint32_t(slot) & 31)) & 1u;
    }
    static void Assign(dynamic_array<uint32_t>& bits, int32_t& count, int32_t slot, bool value);
    void UpdateTracked(SkinnedMeshRenderer& renderer);
    // A record a worker can update from: built and not of an animator's skeleton.
    bool HasWorkerRecord(int32_t slot) const;
    // One renderer's update for a changed Transform, with the previous frame's data kept on its first
    // update of the frame.
    void UpdateChangedRenderer(SkinnedMeshRenderer& renderer, int32_t frame, AABB* sceneBounds, bool fromRecord);
    // The renderer's entry of the scene's boxes, when it has one.
    static void WriteSceneBounds(const SkinnedMeshRenderer& renderer, AABB* sceneBounds);
    void DestroyRecord(int32_t slot);
    bool BucketHoldsKey(int32_t key) const;
    static void OnRendererTransformChanged(const TransformRef* nodes, int32_t count);
    static void OnKeyTransformChanged(const TransformRef* nodes, int32_t count);

    dynamic_array<SkinnedMeshRenderer*> m_Renderers;
    dynamic_array<int32_t> m_FreeSlots;
    dynamic_array<uint32_t> m_Visible;
    dynamic_array<uint32_t> m_UpdateOffscreen;
    dynamic_array<uint32_t> m_Tracked;
    dynamic_array<uint32_t> m_PendingUpdate;
    dynamic_array<uint32_t> m_RecordDirty;
    dynamic_array<BoneHierarchyRecord*> m_Records;
    dynamic_array<int32_t> m_ChainNext;
    static constexpr int kKeyBuckets = 1024;
    int32_t m_Buckets[kKeyBuckets];
    int32_t m_RecordDirtyCount = 0;
    // Hierarchy-change systems: the renderer's own Transform moved storage; the key's subtree changed.
    int32_t m_RendererTransformSystem = -1;
    int32_t m_KeySystem = -1;
    int32_t m_VisibleCount = 0;
    int32_t m_UpdateOffscreenCount = 0;
    int32_t m_TrackedCount = 0;
    int32_t m_PendingUpdateCount = 0;
    int32_t m_Count = 0;
    int32_t m_Frame = 0;
    dynamic_array<PendingSkinWrite> m_Writes;
    dynamic_array<uint32_t> m_FreeWrites;
    // The pass's own lists, kept between frames so a steady frame allocates nothing.
    dynamic_array<SkinnedMeshRenderer*> m_PassRenderers;
    dynamic_array<SkinJob*> m_PassJobs;
    dynamic_array<SkinJob*> m_PassCpuJobs;
    dynamic_array<uint32_t> m_PassWrites;
    JobDoneFence m_PassFence;
    dynamic_array<int32_t> m_ReportedMeshes;
    // Renderers of the frame's bounds update, with records and without; kept between frames.
    dynamic_array<int32_t> m_BoundsSlots;
    dynamic_array<int32_t> m_MainThreadSlots;
    JobDoneFence m_BoundsFence;
    // The renderer update manager's job data, kept between frames.
    SkinnedBoundsJobData m_BatchBounds;
    SkinnedBoundsJobData m_SingleBounds;
    dynamic_array<uint32_t> m_DoneWords;
    dynamic_array<SkinnedMeshRenderer*> m_MainThreadRenderers;
    SkinnedMeshRenderer* m_SingleMainThread = nullptr;
    // Set by the renderer update manager's frame begin, so the skinning stage does not begin the frame again.
    bool m_BoundsFrameBegun = false;
    int32_t m_BoundsFrame = 0;
    // The quality level's blend weights the records were last checked against; -1 before the first check.
    int32_t m_QualityBlendWeights = -1;
};

// Registers the skinned renderers' bounds update with the renderer update manager; a second call keeps
// the first registration.
void RegisterSkinnedRendererBoundsUpdate();

// Null before the skinned renderer class is initialised.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManager();
// The player-loop stage: skins the visible renderers when rendering is on and the device can render.
void SkinnedMeshRenderersSkinVisible();
