#pragma once

#include "Runtime/Transfer/Transfer/TransferMacros.h"

// Base of every particle module: the enabled flag, stored first and followed by an alignment. Modules
// hold no pointer to their system; callers hand them the system's records.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled = false) : enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }

    bool enabled;

protected:
    template <class TransferFunction>
    void TransferBase(TransferFunction& transfer)
    {
        TRANSFER(enabled);
        transfer.Align();
    }
};

// Four identical generators of seed 0, as modules hold them until the system seeds them.
struct XorShiftRandom4;
void SeedFourWayWithZero(XorShiftRandom4& random);

// Clamps a curve's scalar into [lo, hi] and rebuilds its fast form.
class MinMaxCurve;
void ClampCurveScalar(MinMaxCurve& curve, float lo, float hi);
