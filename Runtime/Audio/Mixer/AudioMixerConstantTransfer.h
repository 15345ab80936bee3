/*
 * Visits the members of the mixer record and its groups, effects and snapshots in one fixed order,
 * which is also their order in the stored data, so readers and writers must follow the same
 * sequence. Arrays travel together with their counts. Where memory keeps one count for two arrays,
 * both counts are stored and a reader compares them; if they differ it drops both arrays and
 * raises a flag in the record. A transfer that only remaps references skips the arrays.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Transfer/BlobArrayTransfer.h"
#include "Runtime/Audio/Mixer/AudioMixerConstant.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <type_traits>

// The mixer constant's stored form, one routine for every back end. Arrays come from the allocator the
// owner installs as the transfer's user data. The record holds no object references.

namespace mixer_transfer
{
template <class TransferFunction>
constexpr bool kVisitsArrays = !std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>;

// The wrapper refers to the caller's pointer and count, so what a reader loads lands in both. A
// reader takes the memory from the installed allocator.
template <typename T, class TransferFunction>
void TransferArray(TransferFunction& transfer, kinevra::OffsetPtr<T>& data, uint32_t& count, const char* name)
{
    kinevra::OffsetPtrArray<T> array(data, count, kinevra::GetTransferAllocator(transfer));
    transfer.Transfer(array, name);
}

// Elements without arrays of their own need nothing. The two overloads below win for effects and
// snapshots, but they must stay declared above ReleaseArray: declared after it they would not be
// found, and this empty version would be chosen silently.
template <typename T>
void ReleaseInnerArrays(T&, kinevra::memory::Allocator&)
{
}
inline void ReleaseInnerArrays(EffectConstant& effect, kinevra::memory::Allocator& allocator)
{
    ReleaseEffectArrays(effect, allocator);
}
inline void ReleaseInnerArrays(SnapshotConstant& snapshot, kinevra::memory::Allocator& allocator)
{
    ReleaseSnapshotArrays(snapshot, allocator);
}

// Frees what the elements own before the array that holds them. The count must be this array's
// own, since each element up to it is visited. Clearing the pointer keeps a later destruction of
// the record from freeing the array again.
template <typename T>
void ReleaseArray(kinevra::OffsetPtr<T>& data, uint32_t count, kinevra::memory::Allocator* allocator)
{
    if (data.IsNull() || allocator == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        ReleaseInnerArrays(data[i], *allocator);
    allocator->Deallocate(data.Get());
    data.Set(nullptr);
}

// Two arrays stored with a count each that memory keeps once. A reader that finds the counts differ gives
// both back and reports it: the record is damaged and nothing may index either array.
template <typename A, typename B, class TransferFunction>
void TransferSharedCount(TransferFunction& transfer, uint32_t& count, kinevra::OffsetPtr<A>& first,
                         const char* firstName, kinevra::OffsetPtr<B>& second, const char* secondName,
                         bool& differ)
{
    // Each array gets its own copy of the count, so a reader can fill them independently; a writer
    // stores the same number twice.
    uint32_t firstCount = count;
    uint32_t secondCount = count;
    TransferArray(transfer, first, firstCount, firstName);
    TransferArray(transfer, second, secondCount, secondName);
    if constexpr (kinevra::kIsReader<TransferFunction>)
    {
        // With 3 groups but 2 GUIDs stored, both arrays are released, each by its own count, the
        // shared count becomes 0 and differ becomes true. The flag is never cleared here, so
        // several pairs can report through one flag.
        count = firstCount;
        if (firstCount != secondCount)
        {
            kinevra::memory::Allocator* allocator = kinevra::GetTransferAllocator(transfer);
            ReleaseArray(first, firstCount, allocator);
            ReleaseArray(second, secondCount, allocator);
            count = 0;
            differ = true;
        }
    }
}
} // namespace mixer_transfer

template <class TransferFunction>
void GroupConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(parentConstantIndex);
    TRANSFER(volumeIndex);
    TRANSFER(pitchIndex);
    TRANSFER(mute);
    TRANSFER(solo);
    TRANSFER(bypassEffects);
    // Three 4-byte values and three bools take 15 bytes; aligning makes 16, the group's
    // kMinStreamedSize.
    transfer.Align();
}

template <class TransferFunction>
void EffectConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(type);
    TRANSFER(groupConstantIndex);
    TRANSFER(sendTargetEffectIndex);
    TRANSFER(wetMixLevelIndex);
    TRANSFER(prevEffectIndex);
    TRANSFER(bypass);
    // Five 4-byte values and a bool take 21 bytes, aligned to 24. The array's count then brings an
    // effect without parameters to the 28 bytes of kMinStreamedSize.
    transfer.Align();
    if constexpr (mixer_transfer::kVisitsArrays<TransferFunction>)
        mixer_transfer::TransferArray(transfer, parameterIndices, parameterCount, "parameterIndices");
}

template <class TransferFunction>
void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(nameHash);
    if constexpr (mixer_transfer::kVisitsArrays<TransferFunction>)
    {
        mixer_transfer::TransferArray(transfer, values, valueCount, "values");
        mixer_transfer::TransferSharedCount(transfer, transitionCount, transitionTypes, "transitionTypes",
                                            transitionIndices, "transitionIndices", transitionCountsDiffer);
    }
}

template <class TransferFunction>
void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (mixer_transfer::kVisitsArrays<TransferFunction>)
    {
        using mixer_transfer::TransferArray;
        using mixer_transfer::TransferSharedCount;
        TransferSharedCount(transfer, groupCount, groups, "groups", groupGUIDs, "groupGUIDs",
                            sharedCountsDiffer);
        TransferSharedCount(transfer, effectCount, effects, "effects", effectGUIDs, "effectGUIDs",
                            sharedCountsDiffer);
        TRANSFER(numSideChainBuffers);
        TransferSharedCount(transfer, snapshotCount, snapshots, "snapshots", snapshotGUIDs, "snapshotGUIDs",
                            sharedCountsDiffer);
        TransferArray(transfer, groupNameBuffer, groupNameBufferLength, "groupNameBuffer");
        // A name buffer can have any byte length, so the stream is realigned after each one before
        // the next count.
        transfer.Align();
        TransferArray(transfer, snapshotNameBuffer, snapshotNameBufferLength, "snapshotNameBuffer");
        transfer.Align();
        TransferArray(transfer, pluginEffectNameBuffer, pluginEffectNameBufferLength,
                      "pluginEffectNameBuffer");
        transfer.Align();
        TransferSharedCount(transfer, exposedParameterCount, exposedParameterNames, "exposedParameterNames",
                            exposedParameterIndices, "exposedParameterIndices", sharedCountsDiffer);
    }
}
