#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class ParticleSystem;

// What particles need of the player's clock, which sits above them; filled at start-up. Unset entries
// read as a paused world with no time.
struct ParticleTimeSource
{
    double (*time)() = nullptr;
    float (*deltaTime)() = nullptr;
    float (*unscaledDeltaTime)() = nullptr;
    float (*fixedDeltaTime)() = nullptr;
    float (*unscaledFixedDeltaTime)() = nullptr;
    float (*maximumParticleTimestep)() = nullptr;
    bool (*isWorldPlaying)() = nullptr;
};
void SetParticleTimeSource(const ParticleTimeSource& source);
double ParticleEngineTime();
float ParticleFrameDeltaTime();
float ParticleFrameUnscaledDeltaTime();
float ParticleFixedDeltaTime();
float ParticleUnscaledFixedDeltaTime();
float ParticleMaximumTimestep();
bool ParticleWorldIsPlaying();

// The playing systems, the process-wide particle generator and the frame's time steps.
class ParticleSystemRegistry
{
public:
    // seconds: the calendar time the generator is seeded from.
    ParticleSystemRegistry(MemLabelIdentifier label, uint32_t seconds);
    ~ParticleSystemRegistry();
    ParticleSystemRegistry(const ParticleSystemRegistry&) = delete;
    ParticleSystemRegistry& operator=(const ParticleSystemRegistry&) = delete;

    // Listing is idempotent; removal moves the last entry into the hole.
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

    dynamic_array<ParticleSystem*> systems;
    uint32_t gpuFenceA = 0;
    uint32_t gpuFenceB = 0;
    JobDoneFence jobFenceA;
    JobDoneFence jobFenceB;
    XorShiftRandom random;
    float deltaTime = 1.0f;
    float unscaledDeltaTime = 0.0f;
};

// The process's registry; null before the class start-up and after its clean-up.
ParticleSystemRegistry* GetParticleSystemRegistry();
void CreateParticleSystemRegistry();
void DestroyParticleSystemRegistry();
