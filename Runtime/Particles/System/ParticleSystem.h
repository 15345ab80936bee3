#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cstdint>

// A particle emitter with its simulation. So far it counts the particles emitted; no update jobs run
// yet, so there are none to wait for.
class ParticleSystem : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(ParticleSystem, Component)
public:
    ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    // Waits for the system's running update jobs before the main thread touches it.
    static void SyncJobs(ParticleSystem& system, bool flag);
    // count particles at once with the current settings; 0 or less emits nothing.
    void Emit(int32_t count);
    uint32_t GetParticleCount() const { return m_ParticleCount; }
    uint32_t GetMaxParticles() const { return m_MaxParticles; }

private:
    uint32_t m_ParticleCount;
    uint32_t m_MaxParticles;
};
