#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

// Emitter velocity handed to particles, at birth (mode 0) or every step (mode 1), times a factor, in
// world-space systems only. Constant factors of mode 0 are given at birth; the rest is added to the module
// velocity every step. Other modes read the birth velocity as mode 0 does, every step.
class InheritVelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("InheritVelocityModule")

    InheritVelocityModule() { Reset(); }
    void Reset()
    {
        m_Mode = 0;
        m_Curve.Init(kMinMaxCurveConstant, 0.0f);
    }
    void CheckConsistency() { ClampCurveScalar(m_Curve, -100000.0f, 100000.0f); }
    // Whether particles keep the emitter velocity of their birth for the steps to read.
    bool RecordsBirthVelocity() const
    {
        const uint16_t mode = m_Curve.GetMode();
        return m_Mode != 1 && (m_Mode != 0 || mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves);
    }

    // One step for particles first..end - 1: module velocity += emitter velocity x factor.
    void Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                ParticleBuffer& buffer, size_t first, size_t end) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        TRANSFER(m_Mode);
        TRANSFER(m_Curve);
    }

    int32_t m_Mode;
    MinMaxCurve m_Curve;
};
