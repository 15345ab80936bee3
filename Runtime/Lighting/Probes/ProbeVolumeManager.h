#pragma once

// The scene's light-probe proxy volumes; none are registered yet.
class ProbeVolumeManager
{
public:
    int GetVolumeCount() const { return 0; }
};

// Made and freed by the render settings' class hooks.
void InitializeProbeVolumeManager();
void CleanupProbeVolumeManager();
ProbeVolumeManager* GetProbeVolumeManager();
