#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticleRecord;
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// Tints particles by a gradient over their speed within range.
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ColorBySpeedModule")

    ColorBySpeedModule() { Reset(); }
    void Reset()
    {
        gradient.ResetToWhite(kMinMaxGradientGradient);
        range = Vector2f(0, 1);
    }
    // The range keeps a width.
    void Validate()
    {
        if (range.y - 0.001f < range.x)
            range.x = range.y - 0.001f;
    }

    // Tints colors (one per particle of the buffer, rounded up to whole groups of four) by the gradient at
    // each particle's speed (own plus module velocity).
    void Update(const ParticleBuffer& buffer, ColorRGBA8* colors) const;
    void ApplyToParticle(const ParticleRecord& particle, ColorRGBA8& color) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(gradient);
        TRANSFER(range);
    }

    MinMaxGradient gradient;
    Vector2f range;
};
