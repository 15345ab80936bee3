#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstdint>

// Emitter velocity handed to particles, at birth (mode 0) or every step (mode 1), times a factor.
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
