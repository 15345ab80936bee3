#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"

#include <cstdint>

// The state of one light-probe proxy volume that the manager refreshes.
struct ProbeVolume
{
    // 0 automatic (refresh on change), 1 every frame, other values only when flagged.
    int32_t refreshMode = 0;
    int16_t index = -1;
    bool dirty = true;
    ProbeVolumeValues renderData;
};

// Grid cells along an axis of `size` units at `density` cells per unit (clamped to 0.01..1): the nearer of
// the next power of two and its half (the higher on ties), 1 below 2, at most 32.
int32_t ProbeVolumeAutomaticResolution(float size, float density);

// The registered light-probe proxy volumes and the per-frame list of what the render loops bind for each.
// Nothing registers volumes yet, so renderers asking for one fall back to blended probes.
class ProbeVolumeManager
{
public:
    int GetVolumeCount() const { return int(m_Volumes.size()); }
    const dynamic_array<ProbeVolume*>& GetVolumes() const { return m_Volumes; }
    dynamic_array<ProbeVolumeValues>& GetFrameRenderData() { return m_FrameRenderData; }

    // Once per frame: with no volume the frame's list stays as the render loops left it; otherwise it is
    // rebuilt in volume order.
    void Update(bool volumesSupported);
    // New light probes: volumes that refresh on change need a refresh.
    void MarkAutomaticVolumesDirty();

private:
    dynamic_array<ProbeVolume*> m_Volumes = dynamic_array<ProbeVolume*>(kMemDynamicArray);
    dynamic_array<ProbeVolumeValues> m_FrameRenderData = dynamic_array<ProbeVolumeValues>(kMemRenderer);
    bool m_Supported = false;
};

// Made and freed by the render settings' class hooks; the manager listens for light-probe changes.
void InitializeProbeVolumeManager();
void CleanupProbeVolumeManager();
ProbeVolumeManager* GetProbeVolumeManager();
