#pragma once

#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Tints particles by a gradient over their age.
class ColorModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ColorModule")

    ColorModule() { Reset(); }
    void Reset() { gradient.ResetToWhite(kMinMaxGradientGradient); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(gradient);
    }

    MinMaxGradient gradient;
};
