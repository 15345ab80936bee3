#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <cstddef>

class ParticleBuffer;

// Scales the birth size by a curve of the particle's speed mapped through range.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("SizeBySpeedModule")

    SizeBySpeedModule() { Reset(); }
    void Reset()
    {
        curve.Init(kMinMaxCurveCurve, 1.0f);
        y.Init(kMinMaxCurveCurve, 1.0f);
        z.Init(kMinMaxCurveCurve, 1.0f);
        range = Vector2f(0, 1);
        separateAxes = false;
    }
    // The range keeps a width, by lowering its start.
    void CheckConsistency()
    {
        if (range.y - 0.001f < range.x)
            range.x = range.y - 0.001f;
    }

    // Scales the sizes of particles 0..count - 1 by the curve at their speed: the scaled sizes where the
    // size module wrote them, else the birth sizes.
    void UpdateSizes(ParticleBuffer& buffer, size_t count, bool sizeWritten) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(curve);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(range);
        TRANSFER(separateAxes);
        transfer.Align();
    }

    MinMaxCurve curve, y, z;
    Vector2f range;
    bool separateAxes;
};
