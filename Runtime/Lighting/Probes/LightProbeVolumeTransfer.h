/*
 * Moves a probe volume's settings through one template shared by the transfer directions, base
 * class fields first. TransferOwnFields then handles the volume's own values and, after a read,
 * brings modes and resolution into range and marks the grid for refresh.
 */
#pragma once

#include "Runtime/Lighting/Probes/LightProbeVolume.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>

template <class TransferFunction>
void LightProbeVolume::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void LightProbeVolume::TransferOwnFields(TransferFunction& transfer)
{
    // The sequence and the names of these calls define the stored form; a change to either affects
    // data already saved.
    transfer.Transfer(m_Volume.boundingMode, "m_BoundingMode");
    transfer.Transfer(m_Volume.resolutionMode, "m_ResolutionMode");
    transfer.Transfer(m_Volume.refreshMode, "m_RefreshMode");
    transfer.Transfer(m_Volume.customResolution[0], "m_CustomResolutionX");
    transfer.Transfer(m_Volume.customResolution[1], "m_CustomResolutionY");
    transfer.Transfer(m_Volume.customResolution[2], "m_CustomResolutionZ");
    transfer.Transfer(m_Volume.density, "m_Density");
    transfer.Transfer(m_Volume.customSize, "m_CustomSize");
    transfer.Transfer(m_Volume.customOrigin, "m_CustomOrigin");
    transfer.Transfer(m_Volume.cellCorner, "m_SamplesOnCorners");
    transfer.Align();
    if (transfer.IsReading())
    {
        // A file's mode outside the three is the automatic local box; the grid never exceeds 32 cells.
        if (m_Volume.boundingMode < ProbeVolume::kBoundingAutomaticLocal ||
            m_Volume.boundingMode > ProbeVolume::kBoundingCustom)
            m_Volume.boundingMode = ProbeVolume::kBoundingAutomaticLocal;
        // A stored 0 becomes 1 and a stored 100 becomes 32 on each axis, so no axis ends up
        // without cells.
        for (int32_t& cells : m_Volume.customResolution)
            cells = std::clamp(cells, 1, 32);
        // A grid built before the read reflects the former settings.
        m_Volume.dirty = true;
    }
}
