/*
 * Defines the field lists that readers, writers and type-tree builders share, so one routine fixes
 * the serialized form for all of them. Counted arrays are wrapped in OffsetPtrArray, which ties a
 * pointer to its count, and fixed ones in StaticArray. Streamed data carries no field names, so
 * the order of the calls is the format and must be the same for reading and writing. Type-tree
 * reads can also detect missing fields and old versions, and repair the record once its fields are
 * in.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/Memories.h"
#include "Runtime/Animation/Kinevra/Transfer/BlobArrayTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The serialized forms of the animation core's records, one routine for every back end. Include this
// where a record is transferred.

namespace kinevra
{
// Writes three floats, 12 bytes, whatever the size of float3 in memory, which is why arrays of it
// are not bulk copied. StoredComponentsMatch expects these names in this order.
template <class TransferFunction>
void TransferFloat3(float3& value, TransferFunction& transfer)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(value.x, "x");
    transfer.Transfer(value.y, "y");
    transfer.Transfer(value.z, "z");
}

// Native streamed reads copy whole float4 arrays straight into memory without calling this, so the
// order here must stay that of the components in memory.
template <class TransferFunction>
void TransferFloat4(float4& value, TransferFunction& transfer)
{
    transfer.AddMetaFlag(kMetaCompactValue);
    transfer.Transfer(value.x, "x");
    transfer.Transfer(value.y, "y");
    transfer.Transfer(value.z, "z");
    transfer.Transfer(value.w, "w");
}

// Takes 12 + 16 + 12 = 40 bytes, the minimum streamed size declared for xform. A change to the
// fields must be carried over to that number.
template <class TransferFunction>
void TransferXform(xform& value, TransferFunction& transfer)
{
    transfer.Transfer(value.t, "t");
    transfer.Transfer(value.q, "q");
    transfer.Transfer(value.s, "s");
}

// After the fields of an avatar constant stored by older versions: the root-motion skeleton and the
// reverse human index those versions did not store.
void UpgradeAvatarConstant(AvatarConstant& constant, memory::Allocator& allocator, bool fromVersion1,
                           bool fromVersion2);
// Stored before the bone at index 9 existed: entries 9 to 23 move up by one.
void UpgradeHumanBoneIndex(Human& human);

// Node arrays whose stored layout equals these fields are read as one run by ReadMatchingRecords.
// A field added here makes older data fall back to a lookup per element.
template <class TransferFunction>
void Node::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ParentId);
    TRANSFER(m_AxesId);
}

template <class TransferFunction>
void Limit::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Min);
    TRANSFER(m_Max);
}

template <class TransferFunction>
void Axes::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_PreQ);
    TRANSFER(m_PostQ);
    TRANSFER(m_Sgn);
    TRANSFER(m_Limit);
    TRANSFER(m_Length);
    TRANSFER(m_Type);
}

template <class TransferFunction>
void Skeleton::Transfer(TransferFunction& transfer)
{
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    // m_Node and m_ID are stored with a count each, both the one node count.
    uint32_t nodeCount = m_Count;
    // Each array gets its own copy of the count. If both were bound to m_Count, reading the IDs
    // would overwrite the node count and a mismatch would go unnoticed.
    uint32_t idCount = m_Count;
    OffsetPtrArray<Node> nodes(m_Node, nodeCount, allocator);
    transfer.Transfer(nodes, "m_Node");
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Data without IDs keeps the cleared IDs of its nodes.
        if (!transfer.HasStoredField("m_ID"))
        {
            OffsetPtrArray<uint32_t>(m_ID, idCount, allocator).Resize(nodeCount);
            // Sets the count even if Resize failed, so in that case it is the null test below that
            // catches the missing IDs.
            idCount = nodeCount;
        }
    }
    OffsetPtrArray<uint32_t> ids(m_ID, idCount, allocator);
    transfer.Transfer(ids, "m_ID");
    OffsetPtrArray<Axes> axes(m_AxesArray, m_AxesCount, allocator);
    transfer.Transfer(axes, "m_AxesArray");
    if constexpr (kIsReader<TransferFunction>)
    {
        // Five nodes with four IDs fail here, as does a non-zero count without storage. Two empty
        // arrays pass.
        if (nodeCount != idCount || (nodeCount != 0 && (m_Node.IsNull() || m_ID.IsNull())))
        {
            // Would index the IDs past their end: the record stays empty.
            m_Count = 0;
            m_Node.Set(nullptr);
            m_ID.Set(nullptr);
            FailRead(transfer);
            return;
        }
        // Writers never get here; they worked on copies of m_Count and leave the record's count
        // alone.
        m_Count = nodeCount;
    }
}

template <class TransferFunction>
void SkeletonPose::Transfer(TransferFunction& transfer)
{
    // Bound directly to m_Count, so a read replaces the pointer and the count together.
    OffsetPtrArray<xform> transforms(m_X, m_Count, GetTransferAllocator(transfer));
    transfer.Transfer(transforms, "m_X");
}

template <class TransferFunction>
void Hand::Transfer(TransferFunction& transfer)
{
    // The capacity is fixed: a shorter stored array leaves the remaining slots as they were, and
    // the excess of a longer one is dropped.
    StaticArray<int32_t, kHandBoneCount> bones(m_HandBoneIndex);
    transfer.Transfer(bones, "m_HandBoneIndex");
}

template <class TransferFunction>
void Handle::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_X);
    TRANSFER(m_ParentHumanIndex);
    TRANSFER(m_ID);
}

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_X);
    TRANSFER(m_Type);
    TRANSFER(m_XMotionType);
    TRANSFER(m_YMotionType);
    TRANSFER(m_ZMotionType);
    TRANSFER(m_MinLimitX);
    TRANSFER(m_MaxLimitX);
    TRANSFER(m_MaxLimitY);
    TRANSFER(m_MaxLimitZ);
}

template <class TransferFunction>
void Human::Transfer(TransferFunction& transfer)
{
    // Version 2 is the form with the bone at index 9; the check at the end of this routine depends
    // on this number.
    transfer.SetVersion(2);
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    TRANSFER(m_RootX);
    TRANSFER(m_Skeleton);
    TRANSFER(m_SkeletonPose);
    TRANSFER(m_LeftHand);
    TRANSFER(m_RightHand);
    OffsetPtrArray<Handle> handles(m_Handles, m_HandlesCount, allocator);
    transfer.Transfer(handles, "m_Handles");
    OffsetPtrArray<Collider> colliders(m_ColliderArray, m_ColliderCount, allocator);
    transfer.Transfer(colliders, "m_ColliderArray");
    StaticArray<int32_t, kHumanBoneCount> boneIndex(m_HumanBoneIndex);
    transfer.Transfer(boneIndex, "m_HumanBoneIndex");
    StaticArray<float, kHumanBoneCount> boneMass(m_HumanBoneMass);
    transfer.Transfer(boneMass, "m_HumanBoneMass");
    StaticArray<int32_t, kHumanBoneCount> colliderIndex(m_ColliderIndex);
    transfer.Transfer(colliderIndex, "m_ColliderIndex");
    TRANSFER(m_Scale);
    TRANSFER(m_ArmTwist);
    TRANSFER(m_ForeArmTwist);
    TRANSFER(m_UpperLegTwist);
    TRANSFER(m_LegTwist);
    TRANSFER(m_ArmStretch);
    TRANSFER(m_LegStretch);
    TRANSFER(m_FeetSpacing);
    TRANSFER(m_HasLeftHand);
    TRANSFER(m_HasRightHand);
    TRANSFER(m_HasTDoF);
    // The three flags before this may leave the position unaligned, so padding is needed before
    // whatever follows the record.
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // The stored length is checked as well as the version. Version 1 data with 24 entries is
        // shifted, but a full table of 25 already has the slot and shifting it would lose its last
        // entry. A field that was not read keeps storedCount at the capacity, so it is not shifted
        // either.
        if (transfer.IsVersionSmallerOrEqual(1) && boneIndex.storedCount <= kHumanBoneCount - 1)
            UpgradeHumanBoneIndex(*this);
    }
}

template <class TransferFunction>
void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // Versions 1 and 2 are upgraded below. A new stored version needs this number raised and its
    // own step there.
    transfer.SetVersion(3);
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    TRANSFER(m_AvatarSkeleton);
    TRANSFER(m_AvatarSkeletonPose);
    TRANSFER(m_DefaultPose);
    OffsetPtrArray<uint32_t> nameIDs(m_SkeletonNameIDArray, m_SkeletonNameIDCount, allocator);
    transfer.Transfer(nameIDs, "m_SkeletonNameIDArray");
    TRANSFER(m_Human);
    OffsetPtrArray<int32_t> humanIndex(m_HumanSkeletonIndexArray, m_HumanSkeletonIndexCount, allocator);
    transfer.Transfer(humanIndex, "m_HumanSkeletonIndexArray");
    // Has its own count, separate from that of the human index: this array is indexed by avatar
    // node, the other by human node.
    OffsetPtrArray<int32_t> reverseIndex(m_HumanSkeletonReverseIndexArray, m_HumanSkeletonReverseIndexCount,
                                         allocator);
    transfer.Transfer(reverseIndex, "m_HumanSkeletonReverseIndexArray");
    TRANSFER(m_RootMotionBoneIndex);
    TRANSFER(m_RootMotionBoneX);
    TRANSFER(m_RootMotionSkeleton);
    TRANSFER(m_RootMotionSkeletonPose);
    OffsetPtrArray<int32_t> rootIndex(m_RootMotionSkeletonIndexArray, m_RootMotionSkeletonIndexCount, allocator);
    transfer.Transfer(rootIndex, "m_RootMotionSkeletonIndexArray");
    transfer.Align();
    if constexpr (kIsTypeTreeRead<TransferFunction>)
    {
        // Version 1 data sets both flags, since 1 is also at most 2, and gets both upgrades.
        // Version 2 data gets only the reverse index.
        const bool version1 = transfer.IsVersionSmallerOrEqual(1);
        const bool version2 = transfer.IsVersionSmallerOrEqual(2);
        // Has to come after all the fields, because the upgrade reads the avatar skeleton, the
        // human and its index, and the root-motion bone. Without an allocator the constant stays
        // as it was stored.
        if ((version1 || version2) && allocator != nullptr)
            UpgradeAvatarConstant(*this, *allocator, version1, version2);
    }
}

template <class TransferFunction>
void ValueConstant::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    TRANSFER(m_Type);
    TRANSFER(m_Index);
}

template <class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    OffsetPtrArray<ValueConstant> values(m_ValueArray, m_Count, GetTransferAllocator(transfer));
    transfer.Transfer(values, "m_ValueArray");
}

// Each kind of value has its own array and count, and any of them may be empty. A null array is
// written as a count of 0, whatever its count field says.
template <class TransferFunction>
void ValueArray::Transfer(TransferFunction& transfer)
{
    memory::Allocator* allocator = GetTransferAllocator(transfer);
    OffsetPtrArray<float3> positions(m_PositionValues, m_PositionCount, allocator);
    transfer.Transfer(positions, "m_PositionValues");
    OffsetPtrArray<float4> quaternions(m_QuaternionValues, m_QuaternionCount, allocator);
    transfer.Transfer(quaternions, "m_QuaternionValues");
    OffsetPtrArray<float3> scales(m_ScaleValues, m_ScaleCount, allocator);
    transfer.Transfer(scales, "m_ScaleValues");
    OffsetPtrArray<float> floats(m_FloatValues, m_FloatCount, allocator);
    transfer.Transfer(floats, "m_FloatValues");
    OffsetPtrArray<int32_t> ints(m_IntValues, m_IntCount, allocator);
    transfer.Transfer(ints, "m_IntValues");
    OffsetPtrArray<bool> bools(m_BoolValues, m_BoolCount, allocator);
    transfer.Transfer(bools, "m_BoolValues");
    // Bools take one byte each, so an array of 5 would leave the position unaligned for the next
    // record.
    transfer.Align();
}

// The memories are only packed into blobs; their fields carry the names the blob writer gives them.
template <class TransferFunction>
void AvatarMemory::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_AvatarX);
    TRANSFER(m_LeftFootX);
    TRANSFER(m_RightFootX);
    TRANSFER(m_Pivot);
    TRANSFER(m_PivotWeight);
    TRANSFER(m_FirstEval);
    TRANSFER(m_SkeletonPoseOutputReady);
}

template <class TransferFunction>
void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    // The null allocator makes this unfit for reading: Resize fails for any count but 0. The
    // motion set count has no field of its own; it travels as the length of this array.
    OffsetPtrArray<float> weights(m_MotionSetAutoWeightArray, m_MotionSetCount, nullptr);
    transfer.Transfer(weights, "m_MotionSetAutoWeightArray");
    TRANSFER(m_CurrentStateIndex);
    TRANSFER(m_NextStateIndex);
    TRANSFER(m_ExitStateIndex);
    TRANSFER(m_InterruptedStateIndex);
    TRANSFER(m_TransitionIndex);
    TRANSFER(m_TransitionSourceStateIndex);
    TRANSFER(m_TransitionType);
    TRANSFER(m_CurrentStatePreviousTime);
    TRANSFER(m_NextStatePreviousTime);
    TRANSFER(m_InterruptedStatePreviousTime);
    TRANSFER(m_ExitStatePreviousTime);
    TRANSFER(m_CurrentStateDuration);
    TRANSFER(m_NextStateDuration);
    TRANSFER(m_NextStateBaseDuration);
    TRANSFER(m_ExitStateDuration);
    TRANSFER(m_InterruptedStateDuration);
    TRANSFER(m_CurrentStateSpeedModifier);
    TRANSFER(m_NextStateSpeedModifier);
    TRANSFER(m_ExitStateSpeedModifier);
    TRANSFER(m_InterruptedStateSpeedModifier);
    TRANSFER(m_TransitionStartTime);
    TRANSFER(m_TransitionTime);
    TRANSFER(m_TransitionDuration);
    TRANSFER(m_TransitionOffset);
    TRANSFER(m_InInterruptedTransition);
    TRANSFER(m_InTransition);
    TRANSFER(m_InDynamicTransition);
    TRANSFER(m_ActiveGotoState);
    TRANSFER(m_FixedTransition);
    TRANSFER(m_CleanAfterTransition);
    TRANSFER(m_ResetPlayableGraph);
}

template <class TransferFunction>
void ControllerRuntimeMemory::Transfer(TransferFunction& transfer)
{
    // The elements are offset pointers themselves, so each entry leads on to the state machine
    // memory behind it. As with the weights below, there is no allocator to create elements from.
    OffsetPtrArray<OffsetPtr<StateMachineMemory>> machines(m_StateMachineMemory, m_StateMachineCount, nullptr);
    transfer.Transfer(machines, "m_StateMachineMemory");
    // Layers are counted apart from state machines, so the two arrays may differ in length.
    OffsetPtrArray<float> weights(m_LayerWeights, m_LayerCount, nullptr);
    transfer.Transfer(weights, "m_LayerWeights");
    TRANSFER(m_Values);
    TRANSFER(m_FirstEval);
    TRANSFER(m_InPlayback);
}
} // namespace kinevra
