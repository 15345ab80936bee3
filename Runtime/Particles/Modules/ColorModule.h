#pragma once

#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticleRecord;

// Tints particles by a gradient over their age.
class ColorModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ColorModule")

    ColorModule() { Reset(); }
    void Reset() { gradient.ResetToWhite(kMinMaxGradientGradient); }

    // Tints colors (one per particle of the buffer, rounded up to whole groups of four) by the gradient at
    // each particle's age.
    void Update(const ParticleBuffer& buffer, ColorRGBA8* colors) const;
    // Tints one particle's colour, sampling the gradients directly.
    void ApplyToParticle(const ParticleRecord& particle, ColorRGBA8& color) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(gradient);
    }

    MinMaxGradient gradient;
};

struct ParticleSystemModules;
// The colour pass of the render preparation: the particles' own colours tinted by the enabled colour
// modules into colors, which holds the particle count rounded up to a multiple of four.
void TintParticleColors(const ParticleSystemModules& modules, const ParticleBuffer& buffer, ColorRGBA8* colors);
