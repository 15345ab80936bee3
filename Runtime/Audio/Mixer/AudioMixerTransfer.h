/*
 * Defines one Transfer template per mixer asset, shared by reading, writing, layout building and
 * reference remapping, so the order of the calls is the stored layout. AudioMixer additionally
 * handles its constant, choosing at compile time between describing, writing and replacing it.
 */
#pragma once

#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <type_traits>

// The stored forms of the mixer's assets, for the tools that write mixers as well as for their own back
// ends.

template <class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_OutputGroup);
    TRANSFER(m_MasterGroup);
    TRANSFER(m_Snapshots);
    transfer.Align();
    TRANSFER(m_StartSnapshot);
    TRANSFER(m_SuspendThreshold);
    TRANSFER(m_EnableSuspend);
    transfer.Align();
    TRANSFER(m_UpdateMode);
    transfer.Align();
    if constexpr (std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>)
        return; // the constant holds no object references
    else
    {
        // The constant's transfer finds its allocator through the user data. The cast to the base
        // type fixes which pointer goes into the void pointer, and the previous value is put back
        // afterwards for the enclosing transfer.
        void* const previousUserData = transfer.GetUserData();
        transfer.SetUserData(static_cast<kinevra::memory::Allocator*>(&m_Allocator));
        if constexpr (kinevra::kIsTypeTreeBuild<TransferFunction>)
        {
            AudioMixerConstant layout;
            transfer.Transfer(layout, "m_MixerConstant");
        }
        else if constexpr (kinevra::kIsStreamedWrite<TransferFunction>)
        {
            // A missing constant is reported, yet an empty one is still written, so the field
            // keeps its place in the stream.
            if (m_Constant != nullptr)
                transfer.Transfer(*m_Constant, "m_MixerConstant");
            else
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Unable to generate valid runtime data for serialization of AudioMixer: %s.",
                          GetName());
                AudioMixerConstant empty;
                transfer.Transfer(empty, "m_MixerConstant");
            }
        }
        else
        {
            // A second read starts from a fresh record: nothing of the old one survives in it.
            ReleaseConstant();
            m_Constant = CreateMixerConstant(m_Allocator);
            if (m_Constant != nullptr)
                transfer.Transfer(*m_Constant, "m_MixerConstant");
            else
                kinevra::FailRead(transfer);
        }
        transfer.Align();
        transfer.SetUserData(previousUserData);
        // Readers run this even when the allocation above failed, so it can meet a null
        // m_Constant.
        if constexpr (kinevra::kIsReader<TransferFunction>)
            RefuseDamagedConstant();
    }
}

template <class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AudioMixer);
    TRANSFER(m_SnapshotID);
}

template <class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AudioMixer);
    TRANSFER(m_GroupID);
    TRANSFER(m_Children);
    // Aligning after the child list keeps data that follows at the position the format expects;
    // leaving it out would change the layout.
    transfer.Align();
}
