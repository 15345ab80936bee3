#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>

class ParticleBuffer;
struct ParticleSystemModules;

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

    // Writes the scaled sizes of particles 0..count - 1 from their birth sizes; a negative factor gives 0.
    void UpdateSizes(ParticleBuffer& buffer, size_t count) const;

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

// The size pass: the size module, then the size-by-speed module on its result, over every particle. The
// pass rewrites each size from its inputs, so it runs once after every step.
void UpdateParticleSizes(const ParticleSystemModules& modules, ParticleBuffer& buffer);
