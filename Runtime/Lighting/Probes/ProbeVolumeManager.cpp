#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
ProbeVolumeManager* s_VolumeManager = nullptr;

void OnLightProbesChanged()
{
    if (s_VolumeManager != nullptr)
        s_VolumeManager->MarkAutomaticVolumesDirty();
}
} // namespace

int32_t ProbeVolumeAutomaticResolution(float size, float density)
{
    const float cells = std::round(size * std::clamp(density, 0.01f, 1.0f));
    if (!(cells >= 2.0f))
        return 1;
    if (cells >= 32.0f)
        return 32;
    const int32_t t = int32_t(cells);
    int32_t p = 1;
    while (p < t)
        p <<= 1;
    const int32_t resolution = p - t <= t - p / 2 ? p : p / 2;
    return std::min(std::max(resolution, 1), 32);
}

void ProbeVolumeManager::Update(bool volumesSupported)
{
    if (m_Volumes.empty())
        return;
    m_FrameRenderData.clear();
    m_Supported = volumesSupported;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        ProbeVolume& volume = *m_Volumes[i];
        volume.index = int16_t(i);
        // Refreshing a volume's grid needs the volume component, which nothing provides yet: each keeps
        // the record it has (the default one until then).
        m_FrameRenderData.push_back(volume.renderData);
    }
}

void ProbeVolumeManager::MarkAutomaticVolumesDirty()
{
    for (ProbeVolume* volume : m_Volumes)
        if (volume->refreshMode == 0)
            volume->dirty = true;
}

void InitializeProbeVolumeManager()
{
    if (s_VolumeManager != nullptr)
        return;
    s_VolumeManager = PLIMO_NEW(ProbeVolumeManager, kMemRenderer)();
    EngineCallbackHub::Get().lightProbesChanged.Register(&OnLightProbesChanged);
}

void CleanupProbeVolumeManager()
{
    if (s_VolumeManager == nullptr)
        return;
    EngineCallbackHub::Get().lightProbesChanged.Unregister(&OnLightProbesChanged);
    PLIMO_DELETE(s_VolumeManager, kMemRenderer);
    s_VolumeManager = nullptr;
}

ProbeVolumeManager* GetProbeVolumeManager()
{
    return s_VolumeManager;
}
