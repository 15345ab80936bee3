/*
 * Passes a clip's description through a transfer object in one fixed field order, the same for
 * reading and writing.
 */
#pragma once

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The clip's stored form, for every transfer back end (and the data writer's JSON reader).

template <class TransferFunction>
void SampleClip::TransferDescription(TransferFunction& transfer)
{
    // For back ends that go by position, this order is the stored layout; moving or inserting a
    // field shifts everything after it.
    TRANSFER(m_LoadType);
    TRANSFER(m_Channels);
    TRANSFER(m_Frequency);
    TRANSFER(m_BitsPerSample);
    TRANSFER(m_Length);
    TRANSFER(m_IsTrackerFormat);
    TRANSFER(m_Ambisonic);
    // The two bools before this would leave the next integer unaligned; the three further down
    // need the same padding.
    transfer.Align();
    TRANSFER(m_SubsoundIndex);
    TRANSFER(m_PreloadAudioData);
    TRANSFER(m_LoadInBackground);
    TRANSFER(m_Legacy3D);
    transfer.Align();
    TRANSFER(m_Resource);
    TRANSFER(m_CompressionFormat);
}

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferDescription(transfer);
}
