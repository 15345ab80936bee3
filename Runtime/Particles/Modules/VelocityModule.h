#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>

class ParticleBuffer;
struct Matrix4x4f;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

// Velocity over the particle's age, in local or world space, added to the particles' module velocity.
// The mode of x selects the evaluation path of all three curves.
class VelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("VelocityModule")

    VelocityModule() { Reset(); }
    void Reset()
    {
        x.Init(kMinMaxCurveConstant, 0.0f);
        y.Init(kMinMaxCurveConstant, 0.0f);
        z.Init(kMinMaxCurveConstant, 0.0f);
        inWorldSpace = false;
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
        TRANSFER(inWorldSpace);
        transfer.Align();
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
            EnsureCurveRecords();
    }
    // y and z get the records the mode of x reads.
    void EnsureCurveRecords();

    // One step for particles first..end - 1: module velocity += the curves at their age.
    void UpdateVelocities(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                          ParticleBuffer& buffer, size_t first, size_t end) const;
    // Closed form for every particle: moved by the curves' integral over its age, with the velocity at it.
    void UpdateClosedForm(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                          ParticleBuffer& buffer) const;
    // The displacements the module can cause over duration seconds, in the system's local axes: a world-space
    // module's box turned by worldToLocal.
    MinMaxAABB GetBoundsContribution(const Matrix4x4f& worldToLocal, float duration) const;

    MinMaxCurve x, y, z;
    bool inWorldSpace;
};
