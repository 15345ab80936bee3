#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>

class ParticleBuffer;
struct Matrix4x4f;
struct ParticleDeltaTimes;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

// A force over the particles' age, in local or world space, optionally drawn anew every frame. It
// accelerates the particles' own velocity, so its effect outlasts it. The mode of x selects the
// evaluation path of all three components.
class ForceModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("ForceModule")

    ForceModule()
    {
        SeedFourWayWithZero(frameRandom);
        Reset();
    }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        z.Init(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
        randomizePerFrame = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        TRANSFER(randomizePerFrame);
        transfer.Align();
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
            EnsureCurveRecords();
    }
    // y and z get the records the mode of x reads.
    void EnsureCurveRecords();
    void SeedFrameRandom(uint32_t seed) { frameRandom.Seed(seed); }

    // One step for particles first..end - 1, each with its own delta time: velocity += dt force. With
    // randomizePerFrame the frame generator steps three times per group of four.
    void Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                ParticleBuffer& buffer, size_t first, size_t end, ParticleDeltaTimes deltaTimes);
    // Closed form for every particle: the velocity and displacement the force gave it over its age.
    void ApplyToNewborn(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                        ParticleBuffer& buffer) const;
    // The displacements the force can cause over a lifetime, in the system's local axes: a world-space
    // force's box turned by worldToLocal.
    MinMaxAABB GetBoundsExtent(const Matrix4x4f& worldToLocal, float lifetime) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    XorShiftRandom4 frameRandom;
};
