#include "Runtime/Particles/System/ParticleSystemUpdate.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Core/Modules/IParticleSystem.h"
#include "Runtime/Core/Modules/IRaycast.h"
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
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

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
    ParticleSystem::Step(*context, 0, context->raycastBudget, context->deltaTime);
    context->Clear();
    DeleteWithLabel(context, kMemTempJobAlloc);
}

// Their scripts hear of this frame's collisions and triggers in this frame.
bool NeedsCompletionThisFrame(const ParticleSystemModules& modules)
{
    return modules.trigger.enabled || (modules.collision.enabled && modules.collision.type == kWorldCollision);
}

void PostStep(ParticleSystem& system)
{
    const ParticleSystemModules& modules = system.GetModules();
    DeliverParticleMessages(system, modules.collision.enabled && modules.collision.collisionMessages,
                            modules.trigger.enabled);
    dynamic_array<ColliderForceRecord>& forces = system.GetState().colliderForces;
    if (!forces.empty())
    {
        if (IRaycast* raycast = GetIRaycast())
            raycast->ApplyParticleCollisionForces(forces);
        forces.clear();
    }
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

namespace
{
bool NeedsWorldQueries(const ParticleSystem& system);
} // namespace

bool ParticleSystem::AdvanceRaycastCountdown()
{
    const int32_t quality = GetModules().collision.quality;
    if (quality != m_LastCollisionQuality)
    {
        m_RaycastInterval = quality == kCollisionQualityLow ? 4 : 0;
        m_RaycastCountdown = m_RaycastInterval;
        m_LastCollisionQuality = quality;
    }
    m_RaycastBudget = 0;
    const GameObject* gameObject = GetGameObjectPtr();
    const bool queries = NeedsWorldQueries(*this) && m_RaycastCountdown == 0 && gameObject != nullptr &&
                         gameObject->IsActiveInHierarchy();
    if (m_RaycastCountdown != 0)
        --m_RaycastCountdown;
    else
        m_RaycastCountdown = m_RaycastInterval;
    return queries;
}

namespace
{
bool NeedsWorldQueries(const ParticleSystem& system)
{
    const CollisionModule& collision = system.GetModules().collision;
    return collision.enabled && collision.type == kWorldCollision;
}

// Real world queries each system may make this frame: every particle at High quality; at Medium and Low
// the quality level's budget in equal shares capped by each system's particles, the rest handed out in
// list order. Each system queries when its own countdown allows (Low one frame in five).
void ShareRaycastBudgets(const ParticleSystemRegistry& registry)
{
    const QualitySettings* quality = TryGetQualitySettings();
    int64_t remaining = quality != nullptr ? std::max<int64_t>(quality->GetCurrentLevel().particleRaycastBudget, 0) : 0;
    dynamic_array<ParticleSystem*> sharing(kMemTempAlloc);
    for (ParticleSystem* system : registry.systems)
    {
        if (!system->AdvanceRaycastCountdown())
            continue;
        if (system->GetModules().collision.quality == kCollisionQualityHigh)
            system->SetRaycastBudget(int32_t(system->GetParticleCount()));
        else
            sharing.push_back(system);
    }
    if (sharing.empty())
        return;
    const int64_t share = remaining / int64_t(sharing.size());
    for (ParticleSystem* system : sharing)
    {
        const int64_t granted = std::min<int64_t>(share, system->GetParticleCount());
        system->SetRaycastBudget(int32_t(granted));
        remaining = std::max<int64_t>(remaining - granted, 0);
    }
    for (ParticleSystem* system : sharing)
    {
        if (remaining <= 0)
            break;
        const int64_t more =
            std::min<int64_t>(remaining, int64_t(system->GetParticleCount()) - system->GetRaycastBudget());
        system->SetRaycastBudget(int32_t(system->GetRaycastBudget() + more));
        remaining -= more;
    }
}

// Marks every system another one emits into and plays those that are not playing; gives each system's
// depth below the systems that emit into it (0 for roots), so emitters are stepped before their
// targets. A cycle stops deepening at the list's length.
bool MarkSubEmitterTargets(ParticleSystemRegistry& registry, dynamic_array<size_t>& depth)
{
    dynamic_array<ParticleSystem*> targets(kMemTempAlloc);
    dynamic_array<ParticleSystem*> toPlay(kMemTempAlloc);
    bool any = false;
    for (ParticleSystem* system : registry.systems)
    {
        const SubModule& sub = system->GetModules().sub;
        if (!sub.enabled)
            continue;
        targets.resize_uninitialized(sub.subEmitters.size());
        size_t b = 0, c = 0, d = 0;
        const size_t n = sub.GetUsableSubEmitters(targets.data(), nullptr, b, c, d);
        for (size_t i = 0; i < n; ++i)
        {
            any = true;
            targets[i]->GetState().isSubEmitter = true;
            if (targets[i]->GetState().playState != kParticlePlaying)
                toPlay.push_back(targets[i]);
        }
    }
    for (ParticleSystem* target : toPlay)
        target->Play(false);
    if (!any)
        return false;
    const size_t count = registry.systems.size();
    depth.resize_initialized(count, 0);
    for (size_t round = 0; round < count; ++round)
    {
        bool changed = false;
        for (size_t p = 0; p < count; ++p)
        {
            const SubModule& sub = registry.systems[p]->GetModules().sub;
            if (!sub.enabled)
                continue;
            targets.resize_uninitialized(sub.subEmitters.size());
            size_t b = 0, c = 0, d = 0;
            const size_t n = sub.GetUsableSubEmitters(targets.data(), nullptr, b, c, d);
            for (size_t i = 0; i < n; ++i)
            {
                const int32_t t = targets[i]->GetRegistryIndex();
                if (t < 0 || size_t(t) >= count || depth[size_t(t)] > depth[p] || depth[p] + 1 >= count)
                    continue;
                depth[size_t(t)] = depth[p] + 1;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    return true;
}
} // namespace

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
    dynamic_array<size_t> depth(kMemTempAlloc);
    const bool chained = MarkSubEmitterTargets(*registry, depth);
    for (ParticleSystem* system : registry->systems)
        system->RefreshEmitterFrame();
    ShareRaycastBudgets(*registry);

    // Emitters first, then what they emit into, each target's step waiting for the last emitter that
    // writes into it. Allocates only with sub-emitters or systems to complete this frame.
    dynamic_array<ParticleSystem*> order(kMemTempAlloc);
    order.assign(registry->systems.begin(), registry->systems.end());
    if (chained)
        std::stable_sort(order.begin(), order.end(), [&](ParticleSystem* a, ParticleSystem* b) {
            return depth[size_t(a->GetRegistryIndex())] < depth[size_t(b->GetRegistryIndex())];
        });
    dynamic_array<JobDoneFence> writer(kMemTempAlloc);
    if (chained)
        writer.resize_initialized(registry->systems.size(), JobDoneFence());
    dynamic_array<ParticleSystem*> targets(kMemTempAlloc);
    dynamic_array<JobDoneFence*> completeNow(kMemTempAlloc);
    {
        JobBatchSubmitter batch(0, 100);
        for (ParticleSystem* system : order)
        {
            const size_t index = size_t(system->GetRegistryIndex());
            ParticleUpdateContext* context = NewJobContext(*system);
            context->deltaTime = SystemDelta(*registry, *system);
            context->raycastBudget = system->GetRaycastBudget();
            system->AcquireStepData();
            system->PrepareStep(*context);
            system->SetJobPending(true);
            JobDoneFence dependency = chained ? writer[index] : JobDoneFence();
            const SubModule& sub = system->GetModules().sub;
            size_t b = 0, c = 0, d = 0, n = 0;
            if (chained && sub.enabled)
            {
                targets.resize_uninitialized(sub.subEmitters.size());
                n = sub.GetUsableSubEmitters(targets.data(), nullptr, b, c, d);
                // Targets that could not be listed (an inactive parent) are not stepped this frame.
                size_t listed = 0;
                for (size_t i = 0; i < n; ++i)
                    if (targets[i]->GetRegistryIndex() >= 0 && size_t(targets[i]->GetRegistryIndex()) < writer.size())
                        targets[listed++] = targets[i];
                n = listed;
                // A target that another emitter's chain already steps belongs under one emitter only; it is
                // stepped after that emitter, never beside it.
                for (size_t i = 0; i < n; ++i)
                {
                    const JobDoneFence& scheduled = writer[size_t(targets[i]->GetRegistryIndex())];
                    if (scheduled.IsEmpty())
                        continue;
                    LogReport(kLogModeError, system->GetInstanceID(), "%s",
                              "Sub-emitters must be children of the system that spawns them");
                    if (dependency.IsEmpty())
                        dependency = scheduled;
                }
            }
            batch.ScheduleJobDepends(&system->GetJobFence(), &StepJob, context, dependency);
            for (size_t i = 0; i < n; ++i)
                writer[size_t(targets[i]->GetRegistryIndex())] = system->GetJobFence();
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
