#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstddef>

class ParticleBuffer;

// Angular velocity by the particle's speed mapped through range.
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("RotationBySpeedModule")

    RotationBySpeedModule() { Reset(); }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        curve.Init(kMinMaxCurveConstant, 0.7853982f);
        separateAxes = false;
        range = Vector2f(0, 1);
    }
    // The range keeps a width, by raising its end (the colour and size modules lower the start).
    void Validate()
    {
        if (!(range.x + 0.001f < range.y))
            range.y = range.x + 0.001f;
    }

    // Adds the angular velocity at each particle's speed (own plus module velocity) to first..end - 1, with
    // the same direction per particle as the rotation module.
    void Update(ParticleBuffer& buffer, float flip, size_t first, size_t end) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(curve);
        TRANSFER(separateAxes);
        transfer.Align();
        TRANSFER(range);
    }

    MinMaxCurve x, y, curve;
    bool separateAxes;
    Vector2f range;
};
