#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class ParticleBuffer;
class ReferenceRemapTransfer;
struct ParticleUpdateContext;

// Trails behind particles: a chosen share of them records where it has been, each point stamped with the
// trail clock; points older than the trail lifetime drop off the ring's tail. The drawing settings are
// read by the trail geometry.
class TrailModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("TrailModule")

    TrailModule() { Reset(); }
    void Reset();
    void CheckConsistency();

    // The end of a simulation step of dt seconds for particles [first, count).
    void UpdateTrails(const ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, float dt);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const bool worldSpaceBefore = worldSpace;
        TransferBase(transfer);
        TRANSFER(ratio);
        TRANSFER(lifetime);
        TRANSFER(minVertexDistance);
        TRANSFER(textureMode);
        TRANSFER(worldSpace);
        TRANSFER(dieWithParticles);
        TRANSFER(sizeAffectsWidth);
        TRANSFER(sizeAffectsLifetime);
        TRANSFER(inheritParticleColor);
        TRANSFER(generateLightingData);
        transfer.Align();
        TRANSFER(colorOverLifetime);
        TRANSFER(widthOverTrail);
        TRANSFER(colorOverTrail);
        if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
            if (transfer.IsReading() && worldSpace != worldSpaceBefore)
                worldSpaceChanged = true;
    }

    float ratio;
    MinMaxCurve lifetime;
    float minVertexDistance;
    int32_t textureMode;
    bool worldSpace;
    bool dieWithParticles;
    bool sizeAffectsWidth;
    bool sizeAffectsLifetime;
    bool inheritParticleColor;
    bool generateLightingData;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    // Run-time only: seconds of trail time so far, and a load that turned worldSpace over (the points
    // recorded in the old space are dropped at the next update).
    float clock = 0.0f;
    bool worldSpaceChanged = false;
};
