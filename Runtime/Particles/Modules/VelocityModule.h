#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Velocity over the particle's age, in local or world space.
class VelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("VelocityModule")

    VelocityModule() { Reset(); }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        z.Init(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};
