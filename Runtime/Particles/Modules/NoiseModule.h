#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemMainSettings;

// Moves, turns and scales particles by a turbulence field.
class NoiseModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("NoiseModule")

    NoiseModule() { Reset(); }
    void Reset();
    void Validate();
    void ResetScrollOffset() { scrollOffset = 0.0f; }

    // Adds the field to [from, to): deltaTimes[k] is the step of the k-th particle of every group of four.
    // The main step (advanceTime) first scrolls the field; the step of new particles does not.
    void Update(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer, size_t from, size_t to,
                const float deltaTimes[4], bool advanceTime, float systemTime);
    // The drawn size by the last sampled impulse; the base is the size the size modules wrote this step
    // when sizeAlreadyScaled, else the birth size.
    void ApplySize(ParticleBuffer& buffer, bool sizeAlreadyScaled, size_t from, size_t to) const;
    // Whether the size pass can change anything: the buffer must keep the impulses and the size arrays.
    bool ScalesSize() const { return enabled && sizeAmount.GetScalar() != 0.0f; }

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
