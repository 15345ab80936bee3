#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Angular velocity over the particle's age, radians per second: about z, or per axis.
class RotationModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("RotationModule")

    RotationModule() { Reset(); }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        curve.Init(kMinMaxCurveConstant, 0.7853982f);
        separateAxes = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(curve);
        TRANSFER(separateAxes);
        transfer.Align();
    }

    MinMaxCurve x, y, curve;
    bool separateAxes;
};
