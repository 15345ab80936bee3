/*
 * Builds a filled-in avatar record and moves records through the serializers, so a test can write
 * a value, read it back and compare. WriteStreamed produces the bytes that ReadStreamed takes back
 * directly, while ReadByStoredTree reads bytes by the layout in a type tree, such as one made by
 * BuildDefaultTree. The allocator passed to the read and write helpers is handed to the transfer
 * as user data before the transfer runs.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

// Records and transfer drivers shared by the animation core's tests and its fuzz seeds.
namespace kinevra_test
{
using namespace kinevra;

// A humanoid with a value in every field: three avatar nodes, two human nodes, handles, colliders,
// hands and a root-motion skeleton.
inline AvatarConstant* MakeSampleAvatarConstant(memory::Allocator& allocator)
{
    AvatarConstant* avatar = CreateAvatarConstant(allocator);
    Skeleton* skeleton = CreateSkeleton(allocator, 3, 2);
    // Makes a chain: the parents are -1, 0 and 1, so node 0 is the root. The ids are 1000 to 1002.
    for (uint32_t i = 0; i < 3; ++i)
    {
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        skeleton->m_ID[i] = 1000 + i;
    }
    // Nodes 1 and 2 use axes 0 and 1, while node 0 keeps the value from creation. Just the second
    // axes record is filled in below.
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[2].m_AxesId = 1;
    skeleton->m_AxesArray[1].m_PreQ = float4(0.1f, 0.2f, 0.3f, 0.9f);
    skeleton->m_AxesArray[1].m_Sgn = float3(-1, 1, -1);
    skeleton->m_AxesArray[1].m_Limit.m_Min = float3(-0.5f, -0.25f, -0.125f);
    skeleton->m_AxesArray[1].m_Limit.m_Max = float3(0.5f, 0.25f, 0.125f);
    skeleton->m_AxesArray[1].m_Length = 0.75f;
    skeleton->m_AxesArray[1].m_Type = 1;
    avatar->m_AvatarSkeleton = skeleton;
    SkeletonPose* pose = CreateSkeletonPose(allocator, 3);
    pose->m_X[1].t = float3(1, 2, 3);
    // A unit quaternion, since 0.36 + 0.64 = 1.
    pose->m_X[2].q = float4(0, 0.6f, 0, 0.8f);
    pose->m_X[2].s = float3(2, 2, 2, 1);
    avatar->m_AvatarSkeletonPose = pose;
    avatar->m_DefaultPose = CreateSkeletonPose(allocator, 3);
    avatar->m_DefaultPose->m_X[0].t = float3(0, 1, 0);
    // The count is set by hand and must equal the allocated length; the same holds for the other
    // count and array pairs below.
    avatar->m_SkeletonNameIDCount = 3;
    avatar->m_SkeletonNameIDArray = AllocateZeroedWords(allocator, 3);
    for (uint32_t i = 0; i < 3; ++i)
        avatar->m_SkeletonNameIDArray[i] = 0xA0000000u + i;

    Human* human = CreateHuman(allocator);
    human->m_RootX.t = float3(0, 0.9f, 0);
    Skeleton* humanSkeleton = CreateSkeleton(allocator, 2, 1);
    humanSkeleton->m_Node[1].m_ParentId = 0;
    humanSkeleton->m_Node[1].m_AxesId = 0;
    // The same ids as avatar nodes 1 and 2, in step with the index arrays further down.
    humanSkeleton->m_ID[0] = 1001;
    humanSkeleton->m_ID[1] = 1002;
    human->m_Skeleton = humanSkeleton;
    human->m_SkeletonPose = CreateSkeletonPose(allocator, 2);
    human->m_LeftHand = CreateHand(allocator);
    human->m_LeftHand->m_HandBoneIndex[0] = 1;
    human->m_RightHand = CreateHand(allocator);
    human->m_RightHand->m_HandBoneIndex[14] = 0;
    human->m_HandlesCount = 1;
    human->m_Handles = AllocateHandles(allocator, 1);
    human->m_Handles[0].m_ParentHumanIndex = 7;
    human->m_Handles[0].m_ID = 3;
    human->m_ColliderCount = 2;
    human->m_ColliderArray = AllocateColliders(allocator, 2);
    human->m_ColliderArray[1].m_Type = 2;
    human->m_ColliderArray[1].m_MaxLimitY = 45;
    human->m_HumanBoneIndex[0] = 0;
    human->m_HumanBoneIndex[7] = 1;
    // Points at the second collider, the one given a type and a limit above.
    human->m_ColliderIndex[0] = 1;
    human->m_Scale = 1.25f;
    human->m_FeetSpacing = 0.1f;
    human->m_HasLeftHand = true;
    human->m_HasTDoF = true;
    avatar->m_Human = human;
    // The allocator helper hands out unsigned words; the cast is sound because int32_t has the
    // same size and may alias its unsigned form.
    int32_t* index = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 2));
    index[0] = 1;
    index[1] = 2;
    avatar->m_HumanSkeletonIndexCount = 2;
    avatar->m_HumanSkeletonIndexArray = index;
    int32_t* reverse = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 3));
    // The inverse of the index array above: human nodes 0 and 1 are avatar nodes 1 and 2, so
    // avatar node 0 has no human node and gets -1. Change both arrays together.
    reverse[0] = -1;
    reverse[1] = 0;
    reverse[2] = 1;
    avatar->m_HumanSkeletonReverseIndexCount = 3;
    avatar->m_HumanSkeletonReverseIndexArray = reverse;
    avatar->m_RootMotionBoneIndex = 1;
    avatar->m_RootMotionBoneX.t = float3(4, 5, 6);
    avatar->m_RootMotionSkeleton = CreateSkeleton(allocator, 1, 0);
    avatar->m_RootMotionSkeletonPose = CreateSkeletonPose(allocator, 1);
    avatar->m_RootMotionSkeletonIndexCount = 1;
    avatar->m_RootMotionSkeletonIndexArray = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 1));
    // The single root-motion node maps to avatar node 1, the same node as m_RootMotionBoneIndex.
    avatar->m_RootMotionSkeletonIndexArray[0] = 1;
    return avatar;
}

// Streamed write with the allocator as the transfer's user data.
template <typename T>
dynamic_array<uint8_t> WriteStreamed(T& value, memory::Allocator* allocator)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer;
    transfer.SetUserData(allocator);
    transfer.SetCacheWriter(cacher);
    transfer.Transfer(value, "Base");
    // Completes the write before the bytes are returned to the caller.
    transfer.CompleteWriting();
    return bytes;
}

// Streamed read; true when the reader did not fail and consumed every byte.
template <bool kSwap, typename T>
bool ReadStreamed(const uint8_t* data, size_t size, T& value, memory::Allocator* allocator)
{
    // The reader works on a dynamic_array, so the raw input is copied into one that lives as long
    // as the read.
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(data, data + size);
    MemoryCacheReader cacher(bytes);
    BlockReadTransfer<kSwap> transfer;
    transfer.SetUserData(allocator);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    // The error state is taken before EndReading. The position that call returns must equal the
    // size, so unread bytes at the end make the result false even without an error.
    const bool failed = transfer.HasError();
    return transfer.EndReading() == size && !failed;
}

// Read by a stored tree; true when the reader did not fail.
template <typename T>
bool ReadByStoredTree(const TypeTree& tree, const uint8_t* data, size_t size, T& value,
                      memory::Allocator* allocator, bool swapped = false)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.assign(data, data + size);
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    // Byte swapping is a runtime flag here, whereas ReadStreamed selects it with a template
    // argument.
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), swapped ? uint32_t(kSwapEndianess) : 0u, kMemDefault);
    transfer.SetUserData(allocator);
    transfer.Transfer(value, "Base");
    const bool failed = transfer.HasError();
    // The end position is ignored, so leftover bytes do not count as a failure, unlike in
    // ReadStreamed.
    transfer.EndReading();
    return !failed;
}

// The tree of a default record of type T.
template <typename T>
void BuildDefaultTree(TypeTree& tree)
{
    // The tree is generated from an instance, so T must be default-constructible.
    T fresh;
    GenerateTypeTree(fresh, tree, 0);
}
} // namespace kinevra_test
