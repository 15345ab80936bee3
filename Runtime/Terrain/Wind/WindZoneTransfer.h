/*
 * Stores a wind zone after its behaviour fields, moving the values straight into or out of its
 * wind source record.
 */
#pragma once

#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

template <class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void WindZone::TransferOwnFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Source.mode, "m_Mode");
    transfer.Transfer(m_Source.radius, "m_Radius");
    transfer.Transfer(m_Source.mainStrength, "m_WindMain");
    transfer.Transfer(m_Source.turbulence, "m_WindTurbulence");
    transfer.Transfer(m_Source.pulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_Source.pulseFrequency, "m_WindPulseFrequency");
    /* A stored mode other than 1 becomes 0 on reading, for example 7; writing leaves the value
       alone. */
    if (transfer.IsReading())
        SetMode(m_Source.mode);
}
