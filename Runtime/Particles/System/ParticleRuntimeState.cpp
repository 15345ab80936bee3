/*
 * Starts the playback state with identity matrices and a fixed seed, and advances the playback
 * clock, which wraps or stops at the duration.
 */
#include "Runtime/Particles/System/ParticleRuntimeState.h"

#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

ParticleRuntimeState::ParticleRuntimeState() : proceduralEmissions(kMemParticles), colliderForces(kMemParticles)
{
    localToWorld.SetIdentity();
    emitterToSimulation.SetIdentity();
    worldToLocal.SetIdentity();
    emitterRotation.SetIdentity();
    emission.random.Seed(0);
}

void ParticleRuntimeState::AdvancePlaybackTime(const ParticleSystemMainSettings& settings, float dt)
{
    playbackTime += dt;
    if (settings.looping)
    {
        // With a duration of 5, a time of 5.2 wraps to 0.2, while exactly 5 does not wrap yet.
        if (playbackTime > settings.lengthInSec)
        {
            playbackTime -= settings.lengthInSec;
            ++loopCount;
        }
    }
    else if (settings.lengthInSec < playbackTime)
        playbackTime = settings.lengthInSec;
}
