#pragma once

// The interface through which engine code reaches the particles module; null when the module is absent.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Completes every system's running update job and the last frame's geometry work, before rendering
    // reads particle data.
    virtual void SyncAllJobs() = 0;
};
