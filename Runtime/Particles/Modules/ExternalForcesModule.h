#pragma once

#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleDeltaTimes;
struct ParticleUpdateContext;

// One wind source as a step sees it: taken on the main thread before the step, read by the step's job.
struct WindSnapshot
{
    float position[3];
    // The forward axis with the transform's scale in it.
    float direction[3];
    int32_t mode;
    float radius;
    // The main strength times the pulse at the snapshot time.
    float strength;
};

// Lets the scene's wind sources push the particles, scaled by multiplier.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ExternalForcesModule")

    ExternalForcesModule() { Reset(); }
    void Reset() { multiplier = 1.0f; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(multiplier);
    }

    // Main thread, before a step: every listed wind source into the context's snapshot array, whose
    // time is the time since the level was loaded.
    static void Gather(ParticleUpdateContext& context);
    // The step's end: the snapshot array freed.
    static void Release(ParticleUpdateContext& context);
    // One step for particles first..end - 1: velocity += every source's push.
    void Update(const ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, size_t end,
                ParticleDeltaTimes deltaTimes) const;

    float multiplier;
};

// The pulsing factor of a source's strength at time tau.
float WindPulseFactor(float pulseMagnitude, float pulseFrequency, float tau);
