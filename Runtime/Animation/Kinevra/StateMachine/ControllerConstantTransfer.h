/*
 * Defines how the controller constant and the records below it are read and written.
 * ControllerConstant::Transfer is the entry: it passes its pointer arrays on, and each element
 * record runs its own Transfer, from layers and state machines down to states, transitions,
 * conditions and blend trees. The same routine serves reading and writing, so the order of fields,
 * the names and the Align calls together form the stored layout. Steps for older versions are
 * compiled only for type-tree reads.
 */
#pragma once

#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// The serialized form of the controller constant, one routine per record for every back end. Include
// this where a controller constant is transferred.

template <>
struct SerializeTraits<kinevra::HumanPoseMask>
{
    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    // Three words of four bytes each.
    static constexpr uint64_t kMinStreamedSize = 12;
    template <class TransferFunction>
    static void Transfer(kinevra::HumanPoseMask& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.words[0], "word0");
        transfer.Transfer(data.words[1], "word1");
        transfer.Transfer(data.words[2], "word2");
    }
};

// Makes a trait that forwards to the free function Transfer plus the type's name in kinevra.
// Expand it at global scope, where SerializeTraits lives, and after that function is declared: the
// call is qualified, so argument-dependent lookup will not find a later declaration.
#define KINEVRA_RECORD_SERIALIZE_TRAITS(Type, Name, MinSize)                                                   \
    template <>                                                                                              \
    struct SerializeTraits<kinevra::Type>                                                                    \
    {                                                                                                        \
        static const char* GetTypeString() { return Name; }                                                  \
        static constexpr bool kIsBasicType = false;                                                          \
        static constexpr bool kIsContainer = false;                                                          \
        static constexpr uint64_t kMinStreamedSize = MinSize;                                                \
        template <class TransferFunction>                                                                    \
        static void Transfer(kinevra::Type& data, TransferFunction& transfer)                                \
        {                                                                                                    \
            kinevra::Transfer##Type(data, transfer);                                                         \
        }                                                                                                    \
    };

namespace kinevra
{
template <class TransferFunction>
void TransferSkeletonMaskElement(SkeletonMaskElement& element, TransferFunction& transfer)
{
    transfer.Transfer(element.m_PathHash, "m_PathHash");
    transfer.Transfer(element.m_Weight, "m_Weight");
}

template <class TransferFunction>
void TransferSkeletonMask(SkeletonMask& mask, TransferFunction& transfer)
{
    // The view binds the mask's pointer and count together, so the count needs no field of its own
    // in the stream.
    OffsetPtrArray<SkeletonMaskElement> data(mask.m_Data, mask.m_Count, GetTransferAllocator(transfer));
    transfer.Transfer(data, "m_Data");
}
} // namespace kinevra

// An element takes 8 bytes, a four-byte hash and a four-byte weight. The mask's minimum of 4 is
// less than one element because a mask may be empty.
KINEVRA_RECORD_SERIALIZE_TRAITS(SkeletonMaskElement, "SkeletonMaskElement", 8)
KINEVRA_RECORD_SERIALIZE_TRAITS(SkeletonMask, "SkeletonMask", 4)
#undef KINEVRA_RECORD_SERIALIZE_TRAITS

namespace kinevra
{
// A blob array of offset pointers: each element record is its own allocation.
template <typename T, class TransferFunction>
void TransferPointerArray(OffsetPtr<OffsetPtr<T>>& data, uint32_t& count, const char* name,
                          TransferFunction& transfer)
{
    OffsetPtrArray<OffsetPtr<T>> array(data, count, GetTransferAllocator(transfer));
    transfer.Transfer(array, name);
}

// For elements stored side by side in one block, unlike TransferPointerArray. The count goes in by
// reference and a read replaces it, so two arrays must not share one count variable.
template <typename T, class TransferFunction>
void TransferArray(OffsetPtr<T>& data, uint32_t& count, const char* name, TransferFunction& transfer)
{
    OffsetPtrArray<T> array(data, count, GetTransferAllocator(transfer));
    transfer.Transfer(array, name);
}

template <class TransferFunction>
void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(m_ChildThresholdArray, m_ChildCount, "m_ChildThresholdArray", transfer);
}

template <class TransferFunction>
void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    TransferArray(m_NeighborArray, m_Count, "m_NeighborArray", transfer);
}

// Each table carries its own count, and nothing here checks that they agree with m_ChildCount;
// ValidateControllerConstant covers that after a read.
template <class TransferFunction>
void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(m_ChildPositionArray, m_ChildCount, "m_ChildPositionArray", transfer);
    TransferArray(m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray", transfer);
    TransferArray(m_ChildPairVectorArray, m_ChildPairVectorCount, "m_ChildPairVectorArray", transfer);
    TransferArray(m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvArray", transfer);
    TransferArray(m_ChildNeighborListArray, m_ChildNeighborListCount, "m_ChildNeighborListArray", transfer);
}

template <class TransferFunction>
void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(m_ChildBlendEventIDArray, m_ChildCount, "m_ChildBlendEventIDArray", transfer);
    TRANSFER(m_NormalizedBlendValues);
    // Realigns the stream after the flag so that whatever follows starts on a boundary. Dropping
    // or moving an Align shifts the fields behind it against data already stored.
    transfer.Align();
}

template <class TransferFunction>
void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    // Raise this number when the stored layout changes, and keep a branch below for the older one.
    transfer.SetVersion(2);
    TRANSFER(m_BlendType);
    TRANSFER(m_BlendEventID);
    TRANSFER(m_BlendEventYID);
    TransferArray(m_ChildIndices, m_ChildCount, "m_ChildIndices", transfer);
    TRANSFER(m_Blend1dData);
    TRANSFER(m_Blend2dData);
    TRANSFER(m_BlendDirectData);
    TRANSFER(m_ClipID);
    TRANSFER(m_Duration);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_Mirror);
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Version 1 kept the thresholds on the node itself.
        if (transfer.IsVersionEqual(1))
        {
            memory::Allocator* allocator = GetTransferAllocator(transfer);
            // Version 1 data may leave the node without a 1-D record, so one is created to receive
            // the thresholds. With no allocator, or when the allocation fails, the pointer stays
            // null and the thresholds are skipped.
            if (m_Blend1dData.IsNull() && allocator != nullptr)
                m_Blend1dData.Set(NewRecords<Blend1dDataConstant>(*allocator, 1));
            if (!m_Blend1dData.IsNull())
                TransferArray(m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount,
                              "m_ChildThresholdArray", transfer);
        }
    }
}

template <class TransferFunction>
void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    TransferPointerArray(m_NodeArray, m_NodeCount, "m_NodeArray", transfer);
}

template <class TransferFunction>
void ConditionConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ConditionMode);
    TRANSFER(m_EventID);
    TRANSFER(m_EventThreshold);
    TRANSFER(m_ExitTime);
}

template <class TransferFunction>
void TransitionConstant::Transfer(TransferFunction& transfer)
{
    TransferPointerArray(m_ConditionConstantArray, m_ConditionCount, "m_ConditionConstantArray", transfer);
    TRANSFER(m_DestinationState);
    TRANSFER(m_FullPathID);
    TRANSFER(m_ID);
    TRANSFER(m_UserID);
    TRANSFER(m_TransitionDuration);
    TRANSFER(m_TransitionOffset);
    TRANSFER(m_ExitTime);
    TRANSFER(m_HasExitTime);
    TRANSFER(m_HasFixedDuration);
    // The flags come in two groups with m_InterruptionSource between them, hence one Align here
    // and another at the end.
    transfer.Align();
    TRANSFER(m_InterruptionSource);
    TRANSFER(m_OrderedInterruption);
    TRANSFER(m_CanTransitionToSelf);
    transfer.Align();
}

template <class TransferFunction>
void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    // The destination precedes the conditions here, while TransitionConstant stores its conditions
    // first. The two orders belong to the stored layout and cannot be made uniform without a
    // version step.
    TRANSFER(m_Destination);
    TransferPointerArray(m_ConditionConstantArray, m_ConditionCount, "m_ConditionConstantArray", transfer);
}

template <class TransferFunction>
void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    TransferPointerArray(m_TransitionConstantArray, m_TransitionCount, "m_TransitionConstantArray", transfer);
    TRANSFER(m_FullPathID);
    TRANSFER(m_IsEntry);
    transfer.Align();
}

template <class TransferFunction>
void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(m_IDArray, m_Count, "m_IDArray", transfer);
    TRANSFER(m_IndexOffset);
}

template <class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    // Two older layouts are still read. Version 1 data passes both version tests below, version 2
    // data only the second.
    transfer.SetVersion(3);
    TransferPointerArray(m_TransitionConstantArray, m_TransitionCount, "m_TransitionConstantArray", transfer);
    TransferArray(m_BlendTreeConstantIndexArray, m_BlendTreeIndexCount, "m_BlendTreeConstantIndexArray", transfer);
    TransferPointerArray(m_BlendTreeConstantArray, m_BlendTreeCount, "m_BlendTreeConstantArray", transfer);
    TRANSFER(m_NameID);
    TRANSFER(m_PathID);
    TRANSFER(m_FullPathID);
    TRANSFER(m_TagID);
    TRANSFER(m_SpeedParamID);
    TRANSFER(m_MirrorParamID);
    TRANSFER(m_CycleOffsetParamID);
    TRANSFER(m_Speed);
    TRANSFER(m_CycleOffset);
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Version 1 states start with no cycle offset, whatever the transfer above has put in the
        // field.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_CycleOffset = 0;
    }
    TRANSFER(m_IKOnFeet);
    TRANSFER(m_WriteDefaultValues);
    TRANSFER(m_Loop);
    TRANSFER(m_Mirror);
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // The table gets counts of its own, so the index array keeps the count read for it.
            uint32_t leafInfoCount = 0;
            OffsetPtr<LeafInfoConstant> leafInfo;
            TransferArray(leafInfo, leafInfoCount, "m_LeafInfoArray", transfer);
            // Has to come after the blend trees are transferred, since the conversion works on
            // this state as read so far. A state without leaf entries passes a count of 0.
            ConvertLeafClipIDs(*this, leafInfo.Get(), leafInfoCount);
        }
    }
}

template <class TransferFunction>
void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    // States, any-state transitions and selector states are separate arrays with their own counts;
    // m_DefaultState follows them as a plain value.
    TransferPointerArray(m_StateConstantArray, m_StateCount, "m_StateConstantArray", transfer);
    TransferPointerArray(m_AnyStateTransitionConstantArray, m_AnyStateTransitionCount,
                         "m_AnyStateTransitionConstantArray", transfer);
    TransferPointerArray(m_SelectorStateConstantArray, m_SelectorStateCount, "m_SelectorStateConstantArray",
                         transfer);
    TRANSFER(m_DefaultState);
    TRANSFER(m_MotionSetCount);
}

// The smallest form adds up to the 40 bytes of kMinStreamedSize: two indices 8, body mask 12, an
// empty skeleton mask 4, binding, blending mode and default weight 12, and the two flags padded to
// 4.
template <class TransferFunction>
void LayerConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_StateMachineIndex);
    TRANSFER(m_StateMachineMotionSetIndex);
    TRANSFER(m_BodyMask);
    TRANSFER(m_SkeletonMask);
    TRANSFER(m_Binding);
    // The stored field name includes the cast text, so the name is spelled out instead of using
    // TRANSFER. Tidying the string would stop it matching existing data.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    TRANSFER(m_DefaultWeight);
    TRANSFER(m_IKPass);
    TRANSFER(m_SyncedLayerAffectsTiming);
    transfer.Align();
}

template <class TransferFunction>
void ControllerConstant::Transfer(TransferFunction& transfer)
{
    // These are the current names; RegisterControllerConstantRenames maps the older layer names
    // onto them, so renaming a field here means updating that table as well.
    TransferPointerArray(m_LayerArray, m_LayerCount, "m_LayerArray", transfer);
    TransferPointerArray(m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray", transfer);
    TRANSFER(m_Values);
    TRANSFER(m_DefaultValues);
}
} // namespace kinevra
