#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstdint>

// Moves, turns and scales particles by a turbulence field.
class NoiseModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("NoiseModule")

    NoiseModule() { Reset(); }
    void Reset();
    void Validate();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(strength);
        TRANSFER(strengthY);
        TRANSFER(strengthZ);
        TRANSFER(separateAxes);
        transfer.Align();
        TRANSFER(frequency);
        TRANSFER(damping);
        transfer.Align();
        TRANSFER(octaves);
        TRANSFER(octaveMultiplier);
        TRANSFER(octaveScale);
        TRANSFER(quality);
        TRANSFER(scrollSpeed);
        TRANSFER(remap);
        TRANSFER(remapY);
        TRANSFER(remapZ);
        TRANSFER(remapEnabled);
        transfer.Align();
        TRANSFER(positionAmount);
        TRANSFER(rotationAmount);
        TRANSFER(sizeAmount);
    }

    MinMaxCurve strength, strengthY, strengthZ;
    bool separateAxes;
    float frequency;
    bool damping;
    int32_t octaves;
    float octaveMultiplier;
    float octaveScale;
    int32_t quality;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap, remapY, remapZ;
    bool remapEnabled;
    MinMaxCurve positionAmount, rotationAmount, sizeAmount;
    float scrollOffset = 0;
};
