#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

// Reset leaves the seed alone, so it gets its start value here.
ParticleSystemMainSettings::ParticleSystemMainSettings() : randomSeed(0)
{
    Reset();
}

void ParticleSystemMainSettings::Reset()
{
    startDelay.Init(kMinMaxCurveConstant, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    moveWithTransform = kLocalSpace;
    scalingMode = kLocalScaling;
}

void ParticleSystemMainSettings::Validate()
{
    // The negated test also catches NaN, which lengthInSec < 0.1f would let through; NaN, 0 and -3
    // all become 0.1.
    if (!(lengthInSec >= 0.1f))
        lengthInSec = 0.1f;
    if (lengthInSec > 100000.0f)
        lengthInSec = 100000.0f;
    if (startDelay.GetScalar() < 0.0f)
        startDelay.SetScalar(0.0f);
    startDelay.UpdateOptimized();
    if (!(simulationSpeed >= 0.0f))
        simulationSpeed = 0.0f;
    if (simulationSpeed > 100.0f)
        simulationSpeed = 100.0f;
    // Prewarm needs a loop to run through, and a prewarmed system has no start delay left to wait
    // for.
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Init(kMinMaxCurveConstant, 0.0f);
}
