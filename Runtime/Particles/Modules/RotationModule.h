#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>

class ParticleBuffer;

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

    // Adds the angular velocity at each particle's age to first..end - 1; a particle's direction is flipped
    // when its sign draw does not exceed flip.
    void Update(ParticleBuffer& buffer, float flip, size_t first, size_t end) const;
    // Adds, in closed form, the rotation from birth to the current age of every particle: for particles
    // created part-way through their lives in one go.
    void AddRotationSinceBirth(ParticleBuffer& buffer, float flip) const;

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
