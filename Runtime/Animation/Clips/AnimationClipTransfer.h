/*
 * Defines one routine that reads, writes, remaps and describes an animation clip, with the kind of
 * transfer chosen at compile time. The flags come first because m_Compressed decides how rotations
 * are stored; curves, scalar settings, the muscle constant, bindings and events follow. This order
 * is part of the stored form and must stay the same for reading and writing. After a read the
 * range cache is cleared and a damaged constant is dropped.
 */
#pragma once

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <type_traits>

namespace clip_detail
{
// Stored before version 5 the root curves were named as motion curves.
void RenameMotionCurvesToRoot(AnimationClip& clip);
} // namespace clip_detail

// The clip's stored form, for the tools that write clips as well as for its own back ends.
template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // A remap pass skips the blocks under !kRemap and visits just the float curves, object
    // reference curves, binding constant and events.
    constexpr bool kRemap = std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>;
    constexpr bool kTreeRead = kinevra::kIsTypeTreeRead<TransferFunction>;
    TRANSFER(m_Legacy);
    TRANSFER_WITH_FLAGS(m_Compressed, kMetaNoIndexInTypeTree);
    TRANSFER_WITH_FLAGS(m_UseHighQualityCurve, kMetaNoIndexInTypeTree);
    transfer.Align();

    if constexpr (!kRemap)
    {
        const bool skipCompressed = (transfer.GetFlags() & kDontTransferCompressedAnimationCurves) != 0;
        dynamic_array<QuaternionCurve> noRotations(kMemTempAlloc);
        dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
        if (m_Compressed)
        {
            // An empty list keeps the field in place when writing, while the rotations go into the
            // compressed list below. When reading, whatever it holds is dropped.
            transfer.Transfer(noRotations, "m_RotationCurves", kMetaHideInEditor);
            transfer.Align();
            if (!skipCompressed)
            {
                if constexpr (kinevra::kIsStreamedWrite<TransferFunction>)
                    CompressRotationCurves(compressed);
                // If a tree read finds no compressed field, the list stays empty, and
                // decompressing it would wipe the clip's rotation curves.
                bool present = true;
                if constexpr (kTreeRead)
                    present = transfer.HasStoredField("m_CompressedRotationCurves");
                transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
                if (transfer.IsReading() && present)
                    DecompressRotationCurves(compressed);
                transfer.Align();
            }
        }
        else
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHideInEditor);
            transfer.Align();
            // Read and dropped: the uncompressed list holds the rotations.
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
            transfer.Align();
        }
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHideInEditor);
        transfer.Align();
    }
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHideInEditor);
    transfer.Align();
    if constexpr (!kRemap)
    {
        TRANSFER(m_SampleRate);
        TRANSFER(m_WrapMode);
        TRANSFER(m_Bounds);
        if constexpr (kTreeRead)
        {
            // This has to follow the read of m_FloatCurves, whose attributes it changes. The
            // muscle clip is still to come, so on a first read IsHumanMotion judges by those
            // curves.
            if (transfer.IsVersionSmallerOrEqual(4) && !IsHumanMotion())
                clip_detail::RenameMotionCurvesToRoot(*this);
            if (transfer.IsVersionSmallerOrEqual(5))
            {
                // Without a stored type the default of 1 makes the clip legacy; a stored 2 would
                // clear the flag.
                int32_t animationType = 1;
                if (transfer.HasStoredField("m_AnimationType"))
                    transfer.Transfer(animationType, "m_AnimationType");
                m_Legacy = animationType == 1;
            }
        }

        void* const previousUserData = transfer.GetUserData();
        // The constant's transfer finds the clip's allocator through the user data. The previous
        // value is put back afterwards for the caller.
        transfer.SetUserData(static_cast<kinevra::memory::Allocator*>(&m_ClipAllocator));
        TRANSFER(m_MuscleClipSize);
        if constexpr (kinevra::kIsTypeTreeBuild<TransferFunction>)
        {
            // Describing the layout needs only a temporary constant, so the clip's own memory is
            // left alone.
            kinevra::ClipMuscleConstant layout;
            transfer.Transfer(layout, "m_MuscleClip");
        }
        else
        {
            if constexpr (kinevra::kIsReader<TransferFunction>)
            {
                // A second read starts from a fresh constant: nothing of the old one survives in it.
                m_ClipAllocator.Reset();
                // Reset has released the old constant; without this, EnsureMuscleClip would return
                // the stale pointer.
                m_MuscleClip = nullptr;
            }
            // A constant is made even when the size is 0, so that the field is still read or
            // written in its place.
            kinevra::ClipMuscleConstant* constant = EnsureMuscleClip(m_MuscleClipSize);
            if (constant != nullptr)
                transfer.Transfer(*constant, "m_MuscleClip");
            else
                kinevra::FailRead(transfer);
        }
        transfer.SetUserData(previousUserData);
    }
    TRANSFER(m_ClipBindingConstant);
    transfer.Transfer(m_Events, "m_Events", kMetaHideInEditor);
    transfer.Align();
    if constexpr (kinevra::kIsReader<TransferFunction>)
    {
        // Both steps wait until the fields are in: a range cached earlier would describe the old
        // content.
        InvalidateRange();
        DropDamagedMuscleClip();
    }
}
