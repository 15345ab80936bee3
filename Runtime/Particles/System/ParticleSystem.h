#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cstdint>

class ParticleBuffer;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;

// A particle emitter: its main settings, modules, runtime state and particle store. No update jobs run
// yet, so there are none to wait for.
class ParticleSystem : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(ParticleSystem, Component)
public:
    ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    // A loaded system seeds its modules from its random seed.
    void PostLoad(PostLoadMode mode) override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // What follows the component base: main settings and modules, with their checks.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    // Waits for the system's running update jobs before the main thread touches it.
    static void SyncJobs(ParticleSystem& system, bool flag);
    // count particles at once with the current settings; 0 or less emits nothing.
    void Emit(int32_t count);
    uint32_t GetParticleCount() const;
    uint32_t GetMaxParticles() const;

    ParticleBuffer& GetBuffer() { return *m_Buffer; }
    ParticleSystemMainSettings& GetSettings() { return *m_Settings; }
    const ParticleSystemMainSettings& GetSettings() const { return *m_Settings; }
    ParticleRuntimeState& GetState() { return *m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    const ParticleSystemModules& GetModules() const { return *m_Modules; }

    // A render job's hold on the buffer and module set; the last release frees both.
    static void ReleaseSharedData(ParticleBuffer* buffer, ParticleSystemModules* modules, MemLabelIdentifier label);

    // Whether the settings and modules allow the closed-form simulation.
    bool SupportsProcedural() const;

private:
    ParticleBuffer* m_Buffer;
    ParticleSystemMainSettings* m_Settings;
    ParticleRuntimeState* m_State;
    ParticleSystemModules* m_Modules;
};
