/*
 * Holds the settings of two custom streams and carries them through serialization; the
 * per-particle writing is declared here as Update. Reset, run by the constructor, gives each
 * stream mode 0, four components, a white colour and zero curves, and Validate pulls the component
 * counts back into range.
 */
#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ParticleBuffer;

// Two streams of per-particle data for the renderer: off, a vector of curves, or a colour.
class CustomDataModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("CustomDataModule")
    static constexpr int kStreams = 2;
    static constexpr int kComponents = 4;

    CustomDataModule() { Reset(); }
    void Reset()
    {
        for (int s = 0; s < kStreams; ++s)
        {
            mode[s] = 0;
            vectorComponentCount[s] = 4;
            color[s].ResetToWhite(kMinMaxGradientColor);
            for (MinMaxCurve& component : vector[s])
                component.Init(kMinMaxCurveConstant, 0.0f);
        }
    }
    void Validate()
    {
        // An out-of-range count moves to the nearest limit: 0 becomes 1 and 9 becomes 4, so a
        // count never exceeds the curves in a row of vector.
        for (int32_t& count : vectorComponentCount)
            count = count < 1 ? 1 : (count > kComponents ? kComponents : count);
    }

    // Vector slots for [first, end); colour slots for every particle, whatever the range.
    void Update(ParticleBuffer& buffer, size_t first, size_t end) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        // The longest name, "vectorComponentCount0", takes 22 bytes with its terminator, so 32 is
        // enough.
        char name[32];
        for (int s = 0; s < kStreams; ++s)
        {
            std::snprintf(name, sizeof(name), "mode%d", s);
            transfer.Transfer(mode[s], name);
            std::snprintf(name, sizeof(name), "vectorComponentCount%d", s);
            transfer.Transfer(vectorComponentCount[s], name);
            std::snprintf(name, sizeof(name), "color%d", s);
            transfer.Transfer(color[s], name);
            // All four curves are transferred whatever the component count, so lowering the count
            // does not drop the settings of the curves past it.
            for (int c = 0; c < kComponents; ++c)
            {
                std::snprintf(name, sizeof(name), "vector%d_%d", s, c);
                transfer.Transfer(vector[s][c], name);
            }
        }
    }

    int32_t mode[kStreams];
    int32_t vectorComponentCount[kStreams];
    MinMaxGradient color[kStreams];
    MinMaxCurve vector[kStreams][kComponents];
};
