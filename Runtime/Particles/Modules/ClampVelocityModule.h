#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <limits>

// Limits the particles' speed, or each axis, and damps what exceeds it.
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
