/*
 * Routes every clock reading particles need through one replaceable set of function pointers, and
 * owns the single process-wide list of systems. Each listed system stores its own position in the
 * list, so adding and removing need no search, and the two sides must change together. Creation
 * seeds the random generator from the calendar second and registers the geometry preparation;
 * destruction undoes the registration and marks the systems still listed as unlisted. Creating
 * twice or destroying twice does nothing the second time.
 */
#include "Runtime/Particles/System/ParticleSystemRegistry.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Rendering/ParticleGeometryJobs.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemLightCulling.h"

#include <ctime>
#include <new>

namespace
{
ParticleTimeSource g_TimeSource;
ParticleSystemRegistry* g_Registry = nullptr;
} // namespace

void SetParticleTimeSource(const ParticleTimeSource& source)
{
    g_TimeSource = source;
}

double ParticleEngineTime()
{
    return g_TimeSource.time ? g_TimeSource.time() : 0.0;
}

float ParticleFrameDeltaTime()
{
    return g_TimeSource.deltaTime ? g_TimeSource.deltaTime() : 0.0f;
}

float ParticleFrameUnscaledDeltaTime()
{
    return g_TimeSource.unscaledDeltaTime ? g_TimeSource.unscaledDeltaTime() : 0.0f;
}

float ParticleFixedDeltaTime()
{
    return g_TimeSource.fixedDeltaTime ? g_TimeSource.fixedDeltaTime() : 0.02f;
}

float ParticleUnscaledFixedDeltaTime()
{
    // Falls back to the scaled fixed step, so with neither pointer set the result is 0.02, not
    // zero.
    return g_TimeSource.unscaledFixedDeltaTime ? g_TimeSource.unscaledFixedDeltaTime() : ParticleFixedDeltaTime();
}

float ParticleMaximumTimestep()
{
    return g_TimeSource.maximumParticleTimestep ? g_TimeSource.maximumParticleTimestep() : 0.03f;
}

bool ParticleWorldIsPlaying()
{
    return g_TimeSource.isWorldPlaying && g_TimeSource.isWorldPlaying();
}

ParticleSystemRegistry::ParticleSystemRegistry(MemLabelIdentifier label, uint32_t seconds) : systems(label)
{
    systems.reserve(32);
    // Four words from one, as the engine's other seeded generators: the same second gives the same state.
    random.x = seconds;
    // Unsigned arithmetic wraps, so any second is accepted. A second of 0 gives the words 0, 1,
    // 1812433254 and 1900727103, which avoids the all-zero state a xorshift generator can never
    // leave.
    random.y = 1812433253u * seconds + 1u;
    random.z = 88293849u * seconds + 1812433254u;
    random.w = 1790253981u * seconds + 1900727103u;
    RegisterParticleGeometryPreparation();
}

ParticleSystemRegistry::~ParticleSystemRegistry()
{
    UnregisterParticleGeometryPreparation();
    SyncParticleGeometryJobs();
    ClearFenceWithoutSync(jobFenceA);
    ClearFenceWithoutSync(jobFenceB);
    // The systems outlive the list. With the index back at -1, a later Remove returns at once and
    // a new registry can list them again.
    for (ParticleSystem* system : systems)
        system->SetRegistryIndex(-1);
}

void ParticleSystemRegistry::Add(ParticleSystem& system)
{
    if (system.GetRegistryIndex() >= 0)
        return;
    // Capacity doubles, for example from 32 to 64; an empty capacity starts at 1 because doubling
    // zero would stay zero.
    if (systems.size() == systems.capacity())
        systems.reserve(systems.capacity() ? systems.capacity() * 2 : 1);
    // Read before the push, the size is exactly the slot the system is about to take.
    system.SetRegistryIndex(int32_t(systems.size()));
    systems.push_back(&system);
}

void ParticleSystemRegistry::Remove(ParticleSystem& system)
{
    const int32_t index = system.GetRegistryIndex();
    // The pointer comparison rejects an index that belongs to some other list, which would
    // otherwise evict the wrong system.
    if (index < 0 || size_t(index) >= systems.size() || systems[size_t(index)] != &system)
        return;
    ParticleSystem* last = systems.back();
    systems[size_t(index)] = last;
    // Removing B from A, B, C leaves A, C with C at index 1. If the system is itself the last
    // entry, this writes its own index back, so the reset to -1 has to come afterwards.
    last->SetRegistryIndex(index);
    systems.pop_back();
    system.SetRegistryIndex(-1);
}

ParticleSystemRegistry* GetParticleSystemRegistry()
{
    return g_Registry;
}

void CreateParticleSystemRegistry()
{
    if (g_Registry != nullptr)
        return;
    void* storage = AllocateWithLabel(sizeof(ParticleSystemRegistry), 16, kMemParticles, kAllocateOptionsNone);
    g_Registry = new (storage) ParticleSystemRegistry(kMemParticles, uint32_t(std::time(nullptr)));
}

void DestroyParticleSystemRegistry()
{
    if (g_Registry == nullptr)
        return;
    UnregisterParticleSystemLightCulling();
    DeleteWithLabel(g_Registry, kMemParticles);
    g_Registry = nullptr;
}
