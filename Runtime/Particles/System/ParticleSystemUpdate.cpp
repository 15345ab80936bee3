#include "Runtime/Particles/System/ParticleSystemUpdate.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IParticleSystem.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleGeometryJobs.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// A few dozen bytes per system, freed by the job that used it.
ParticleUpdateContext* NewJobContext(ParticleSystem& system)
{
    void* storage = AllocateWithLabel(sizeof(ParticleUpdateContext), 16, kMemTempJobAlloc, kAllocateOptionsNone);
    ParticleUpdateContext* context = new (storage) ParticleUpdateContext();
    context->Init(system);
    return context;
}

float SystemDelta(const ParticleSystemRegistry& registry, const ParticleSystem& system)
{
    return system.GetSettings().useUnscaledTime ? registry.unscaledDeltaTime : registry.deltaTime;
}

void StepJob(void* userData)
{
    ParticleUpdateContext* context = static_cast<ParticleUpdateContext*>(userData);
    ParticleSystem::Step(*context, 0, 0, context->deltaTime);
    context->Clear();
    DeleteWithLabel(context, kMemTempJobAlloc);
}

bool NeedsCompletionThisFrame(const ParticleSystemModules& modules)
{
    // No trigger or world-collision module is stored yet; their systems would be completed here.
    (void)modules;
    return false;
}

void PostStep(ParticleSystem& system)
{
    DeliverParticleMessages(system, false, false);
    ParticleRuntimeState& state = system.GetState();
    if (state.transformChangePending)
        state.transformChangePending = false;
    system.StoreRendererBounds();
}
} // namespace

void ParticleSystem::SyncJobs(ParticleSystem& system, bool waitGeometry)
{
    if (waitGeometry)
        SyncParticleGeometryJobs();
    if (!system.m_JobPending)
        return;
    system.m_JobPending = false;
    WaitForJobFence(system.m_JobFence);
    system.ReleaseStepData();
    const ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    // A paused game leaves the results in the buffer without the post-step.
    if (registry == nullptr || SystemDelta(*registry, system) == 0.0f)
        return;
    PostStep(system);
}

void SyncAllParticleSystems()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    for (ParticleSystem* system : registry->systems)
        ParticleSystem::SyncJobs(*system, false);
}

namespace
{
// The engine-wide particles interface; stateless.
class ParticlesModule final : public IParticleSystem
{
public:
    void SyncAllJobs() override { SyncAllParticleSystems(); }
};
ParticlesModule s_ParticlesModule;
} // namespace

void InstallParticlesModule()
{
    SetIParticleSystem(&s_ParticlesModule);
}

void UninstallParticlesModule()
{
    if (GetIParticleSystem() == &s_ParticlesModule)
        SetIParticleSystem(nullptr);
}

void ParticleSystemFrameUpdate()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    // Last frame's steps still running read and write their systems: take them over before touching any.
    // The geometry jobs of the last camera passes still read the buffers the steps write.
    SyncParticleGeometryJobs();
    for (ParticleSystem* system : registry->systems)
        ParticleSystem::SyncJobs(*system, false);
    registry->deltaTime = ParticleFrameDeltaTime();
    registry->unscaledDeltaTime = ParticleFrameUnscaledDeltaTime();
    for (ParticleSystem* system : registry->systems)
        system->GetState().isSubEmitter = false;
    // Every system is a root while no sub-emitters module is stored; a chain is then its root alone.
    for (ParticleSystem* system : registry->systems)
        system->RefreshEmitterFrame();

    // Allocates only when a system must be completed this frame.
    dynamic_array<JobDoneFence*> completeNow(kMemTempAlloc);
    {
        JobBatchSubmitter batch(0, 100);
        for (ParticleSystem* system : registry->systems)
        {
            ParticleUpdateContext* context = NewJobContext(*system);
            context->deltaTime = SystemDelta(*registry, *system);
            system->AcquireStepData();
            system->PrepareStep(*context);
            system->SetJobPending(true);
            batch.ScheduleJobDepends(&system->GetJobFence(), &StepJob, context);
            if (NeedsCompletionThisFrame(system->GetModules()))
                completeNow.push_back(&system->GetJobFence());
        }
        batch.KickJobs();
    }
    for (size_t i = completeNow.size(); i-- > 0;)
        WaitForJobFence(*completeNow[i]);
}

void ParticleSystemEndOfFrame()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    for (size_t i = 0; i < registry->systems.size();)
    {
        ParticleSystem& system = *registry->systems[i];
        ParticleSystem::SyncJobs(system, false);
        ParticleRuntimeState& state = system.GetState();
        if (system.GetParticleCount() == 0 && state.stopEmitting)
        {
            state.playState = kParticleStopped;
            // The last entry moves into this place and is looked at next.
            registry->Remove(system);
            continue;
        }
        ++i;
    }
}

void ParticleSystemAfterSceneLoad(PlimoScene*, LoadSceneOperation*, int)
{
    ParticleSystemFrameUpdate();
    ParticleSystemEndOfFrame();
}
