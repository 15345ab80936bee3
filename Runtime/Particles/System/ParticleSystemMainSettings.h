#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

enum SimulationSpace : int32_t
{
    kLocalSpace = 0,
    kWorldSpace = 1,
    kCustomSpace = 2,
};

enum ScalingMode : int32_t
{
    kHierarchyScaling = 0,
    kLocalScaling = 1,
    kShapeScaling = 2,
};

// The custom simulation space as stored: a transform's instance ID. The stored type name is fixed, so
// tools that register no classes write the same layout.
struct ParticleSpaceTransformReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return "PPtr<Transform>"; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    int32_t m_InstanceID = 0;
};

// The system's top-level switches, stored as the first fields of the particle system itself.
struct ParticleSystemMainSettings
{
    ParticleSystemMainSettings();

    // The construction values again, keeping the custom space transform and the seed; the caller
    // draws a fresh seed.
    void Reset();
    // Brings loaded values into range: duration, delay and speed, and no prewarm without looping.
    void Validate();

    // Versions are those of the particle system node that holds these fields.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec;
    float simulationSpeed;
    int32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useUnscaledTime;
    bool useRigidbodyForVelocity;
    int32_t moveWithTransform;
    int32_t scalingMode;
    ParticleSpaceTransformReference moveWithCustomTransform;
};

template <class TransferFunction>
void ParticleSystemMainSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(lengthInSec);
    TRANSFER(simulationSpeed);
    TRANSFER(looping);
    TRANSFER(prewarm);
    TRANSFER(playOnAwake);
    TRANSFER(useUnscaledTime);
    TRANSFER(autoRandomSeed);
    TRANSFER(useRigidbodyForVelocity);
    transfer.Align();

    if (transfer.IsVersionSmallerOrEqual(1))
    {
        float delay = 0.0f;
        transfer.Transfer(delay, "startDelay");
        if (transfer.DidReadLastField())
            startDelay.Init(kMinMaxCurveConstant, delay);
    }
    else
        TRANSFER(startDelay);
    transfer.Align();

    if (transfer.IsVersionSmallerOrEqual(4))
    {
        bool moveWithTransformFlag = true;
        transfer.Transfer(moveWithTransformFlag, "moveWithTransform");
        if (transfer.DidReadLastField())
            moveWithTransform = moveWithTransformFlag ? kLocalSpace : kWorldSpace;
    }
    else
        TRANSFER(moveWithTransform);
    transfer.Align();

    TRANSFER(moveWithCustomTransform);

    if (transfer.IsVersionSmallerOrEqual(1))
        scalingMode = kShapeScaling;
    else
        TRANSFER(scalingMode);

    if (transfer.IsVersionSmallerOrEqual(3))
    {
        int32_t seed = 0;
        transfer.Transfer(seed, "randomSeed");
        const bool present = transfer.DidReadLastField();
        randomSeed = present ? seed : 0;
        autoRandomSeed = !present || seed == 0;
    }
    else
        TRANSFER(randomSeed);
}
