/*
 * Feeds particle lights into light culling through a callback that the register and unregister
 * pair adds and removes. On each culling the callback walks the systems in the particle registry,
 * and the enabled lights modules append to the list and count they are handed.
 */
#include "Runtime/Particles/System/ParticleSystemLightCulling.h"

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

#include <atomic>

namespace
{
std::atomic<bool> g_ParticleLightCullingRegistered{false};
}

void AddParticleSystemLights(const LightCullingViewParams* view, CullResults*, CulledLightList* list,
                             uint64_t* count, int type)
{
    const ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr)
        return;
    for (const ParticleSystem* system : registry->systems)
    {
        const LightsModule& lights = system->GetModules().lights;
        if (lights.enabled)
            lights.AddVisibleLights(*view, *list, *count, type);
    }
}

void RegisterParticleSystemLightCulling()
{
    // The exchange returns the old value, so of repeated or concurrent calls just the first one
    // registers.
    if (!g_ParticleLightCullingRegistered.exchange(true))
        GetCullExtraLightsCallbacks().Register(&AddParticleSystemLights);
}

void UnregisterParticleSystemLightCulling()
{
    if (g_ParticleLightCullingRegistered.exchange(false))
        GetCullExtraLightsCallbacks().Unregister(&AddParticleSystemLights);
}
