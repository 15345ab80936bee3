#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class SkinnedMeshRenderer;
struct SkinJob;
struct SkinnedVertexBuffer;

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

    // The frame's skinning: one job per visible renderer, handed to the device or to workers.
    void SkinVisibleRenderers();
    // The player's frame: the bounds of the tracked renderers, then the skinning.
    void RunFrame();
    // Frame begin for the bounds update: every tracked renderer is pending until updated.
    void BeginFrame();
    // The renderers whose bounds must be refreshed this frame although their Transform did not change,
    // updated on the main thread; returns how many were.
    int32_t UpdatePendingBounds(int32_t frame);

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

    dynamic_array<SkinnedMeshRenderer*> m_Renderers;
    dynamic_array<int32_t> m_FreeSlots;
    dynamic_array<uint32_t> m_Visible;
    dynamic_array<uint32_t> m_UpdateOffscreen;
    dynamic_array<uint32_t> m_Tracked;
    dynamic_array<uint32_t> m_PendingUpdate;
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
};

// Null before the skinned renderer class is initialised.
SkinnedMeshRendererManager* GetSkinnedMeshRendererManager();
// The player-loop stage: skins the visible renderers when rendering is on and the device can render.
void SkinnedMeshRenderersSkinVisible();
