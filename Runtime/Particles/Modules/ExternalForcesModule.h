#pragma once

#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Lets the scene's force fields act on the particles, scaled by multiplier.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ExternalForcesModule")

    ExternalForcesModule() { Reset(); }
    void Reset() { multiplier = 1.0f; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(multiplier);
    }

    float multiplier;
};
