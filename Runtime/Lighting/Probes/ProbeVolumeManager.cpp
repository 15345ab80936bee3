#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
ProbeVolumeManager* s_VolumeManager = nullptr;
}

void InitializeProbeVolumeManager()
{
    if (s_VolumeManager == nullptr)
        s_VolumeManager = PLIMO_NEW(ProbeVolumeManager, kMemRenderer)();
}

void CleanupProbeVolumeManager()
{
    if (s_VolumeManager != nullptr)
        PLIMO_DELETE(s_VolumeManager, kMemRenderer);
    s_VolumeManager = nullptr;
}

ProbeVolumeManager* GetProbeVolumeManager()
{
    return s_VolumeManager;
}
