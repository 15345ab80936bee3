#pragma once

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// A force over the particles' age, in local or world space, optionally drawn anew every frame.
class ForceModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ForceModule")

    ForceModule()
    {
        SeedFourWayWithZero(frameRandom);
        Reset();
    }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        z.Init(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
        randomizePerFrame = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        TRANSFER(randomizePerFrame);
        transfer.Align();
    }

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    XorShiftRandom4 frameRandom;
};
