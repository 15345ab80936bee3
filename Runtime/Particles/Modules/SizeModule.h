#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Scales the birth size by a curve of the particle's age, one curve or one per axis.
class SizeModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("SizeModule")

    SizeModule() { Reset(); }
    void Reset()
    {
        curve.Init(kMinMaxCurveCurve, 1.0f);
        y.Init(kMinMaxCurveCurve, 1.0f);
        z.Init(kMinMaxCurveCurve, 1.0f);
        separateAxes = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(curve);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(separateAxes);
        transfer.Align();
    }

    MinMaxCurve curve, y, z;
    bool separateAxes;
};
