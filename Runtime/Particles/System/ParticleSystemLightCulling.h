#pragma once

#include <cstdint>

struct CullResults;
struct CulledLightList;
struct LightCullingViewParams;

// Adds the lights of every playing system with an enabled lights module to a camera's culling. Cullings
// run before the frame's visible renderers by type are known, so the systems come from the registry.
void AddParticleSystemLights(const LightCullingViewParams* view, CullResults* results, CulledLightList* list,
                             uint64_t* count, int type);
// Subscribes AddParticleSystemLights to light culling once; the registry's destruction unsubscribes it.
void RegisterParticleSystemLightCulling();
void UnregisterParticleSystemLightCulling();
