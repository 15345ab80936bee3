/*
 * Walks a muscle constant and the data it owns through a transfer object, field by field, so that
 * one sequence of names and types serves each back end that instantiates it. ClipMuscleConstant's
 * routine is the root and descends into the pose, with its goals and hands, and through m_Clip
 * into the curve storage. Arrays behind offset pointers travel as a wrapper of pointer, count and
 * the transfer's allocator, while fixed arrays are wrapped in place. On type-tree reads the root
 * also converts older data, each step placed after the fields it needs.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"

// The muscle constant's stored form, one routine for every back end.
namespace kinevra
{
template <class TransferFunction>
void HumanGoal::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_X);
    TRANSFER(m_WeightT);
    TRANSFER(m_WeightR);
    TRANSFER(m_HintT);
    TRANSFER(m_HintWeightT);
}

template <class TransferFunction>
void HandPose::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_GrabX);
    StaticArray<float, kHandDoFCount> dof(m_DoFArray);
    transfer.Transfer(dof, "m_DoFArray");
    TRANSFER(m_Override);
    TRANSFER(m_CloseOpen);
    TRANSFER(m_InOut);
    TRANSFER(m_Grab);
}

template <class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_RootX);
    TRANSFER(m_LookAtPosition);
    TRANSFER(m_LookAtWeight);
    StaticArray<HumanGoal, kHumanGoalCount> goals(m_GoalArray);
    transfer.Transfer(goals, "m_GoalArray");
    TRANSFER(m_LeftHandPose);
    TRANSFER(m_RightHandPose);
    StaticArray<float, kHumanDoFCount> dof(m_DoFArray);
    transfer.Transfer(dof, "m_DoFArray");
    StaticArray<float3, kHumanTDoFCount> tdof(m_TDoFArray);
    transfer.Transfer(tdof, "m_TDoFArray");
}

template <class TransferFunction>
void StreamedClip::Transfer(TransferFunction& transfer)
{
    // dataSize has no TRANSFER of its own: it goes with the pointer into the wrapper and counts
    // 32-bit words, not bytes.
    OffsetPtrArray<uint32_t> words(data, dataSize, GetTransferAllocator(transfer));
    transfer.Transfer(words, "data");
    TRANSFER(curveCount);
}

template <class TransferFunction>
void DenseClip::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_FrameCount);
    TRANSFER(m_CurveCount);
    TRANSFER(m_SampleRate);
    TRANSFER(m_BeginTime);
    // With frame-major samples, curve 1 of frame 2 in a clip of 3 dense curves is element 2 * 3 +
    // 1 = 7.
    OffsetPtrArray<float> samples(m_SampleArray, m_SampleArraySize, GetTransferAllocator(transfer));
    transfer.Transfer(samples, "m_SampleArray");
}

template <class TransferFunction>
void ConstantClip::Transfer(TransferFunction& transfer)
{
    // curveCount doubles as the array's length, since a constant curve is a single float.
    OffsetPtrArray<float> values(data, curveCount, GetTransferAllocator(transfer));
    transfer.Transfer(values, "data");
}

template <class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_StreamedClip);
    TRANSFER(m_DenseClip);
    TRANSFER(m_ConstantClip);
    TRANSFER(m_Binding);
}

template <class TransferFunction>
void ValueDelta::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Start);
    TRANSFER(m_Stop);
}

template <class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    // Data of version 1 takes both upgrade steps below, version 2 only the index array step, and
    // version 3 neither.
    transfer.SetVersion(3);
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_StopX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_AverageSpeed);
    TRANSFER(m_Clip);
    TRANSFER(m_StartTime);
    TRANSFER(m_StopTime);
    TRANSFER(m_OrientationOffsetY);
    TRANSFER(m_Level);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_AverageAngularSpeed);
    StaticArray<int32_t, kHumanBindingCount> indices(m_IndexArray);
    transfer.Transfer(indices, "m_IndexArray");
    OffsetPtrArray<ValueDelta> deltas(m_ValueArrayDelta, m_ValueArrayCount, allocator);
    transfer.Transfer(deltas, "m_ValueArrayDelta");
    // May be empty; the delta readers then use each curve's start value as its reference.
    OffsetPtrArray<float> reference(m_ValueArrayReferencePose, m_ValueArrayReferencePoseCount, allocator);
    transfer.Transfer(reference, "m_ValueArrayReferencePose");
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopTime);
    TRANSFER(m_LoopBlend);
    // Has to follow the transfer of both flags, or it would copy a value not yet read.
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Before the loop-time flag, blending the loop implied looping.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_LoopTime = m_LoopBlend;
    }
    TRANSFER(m_LoopBlendOrientation);
    TRANSFER(m_LoopBlendPositionY);
    TRANSFER(m_LoopBlendPositionXZ);
    TRANSFER(m_StartAtOrigin);
    TRANSFER(m_KeepOriginalOrientation);
    TRANSFER(m_KeepOriginalPositionY);
    TRANSFER(m_KeepOriginalPositionXZ);
    TRANSFER(m_HeightFromFeet);
    // Eleven single-byte flags need not end on an aligned position, so the padding is part of the
    // stored form.
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // m_IndexArray has been read by now; the entry stored at 48 ends up at 51.
        if (transfer.IsVersionSmallerOrEqual(2))
            UpgradeClipIndexArray(*this);
    }
}
} // namespace kinevra
