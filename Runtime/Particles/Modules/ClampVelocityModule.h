#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <limits>

class ParticleBuffer;
struct ParticleDeltaTimes;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

// Limits the particles' speed, or each axis, and damps what exceeds it: each step pulls the total
// velocity toward the limit by a fraction that depends on the step's length only through dampen per
// 1/30 s, and writes the result back into the particles' own velocity.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ClampVelocityModule")

    // The four limits are set at construction only; Reset keeps them.
    ClampVelocityModule() { Reset(); }
    void Reset()
    {
        inWorldSpace = false;
        separateAxis = false;
        dampen = 1.0f;
    }
    void CheckConsistency()
    {
        if (dampen < 0.0f)
            dampen = 0.0f;
        else if (dampen > 1.0f)
            dampen = 1.0f;
        for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
            ClampCurveScalar(*curve, 0.0f, std::numeric_limits<float>::infinity());
    }

    // One step for particles first..end - 1, each with its own delta time.
    void Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                ParticleBuffer& buffer, size_t first, size_t end, ParticleDeltaTimes deltaTimes) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(magnitude);
        TRANSFER(separateAxis);
        TRANSFER(inWorldSpace);
        transfer.Align();
        TRANSFER(dampen);
    }

    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace;
    bool separateAxis;
    float dampen;
};
