/*
 * Checks the in-memory records that hold avatar, skeleton and value data. It covers the defaults
 * that the creating functions fill in, the self-relative pointers that let a block be copied
 * whole, lookup by ID, and the validation of index arrays. The records come from several
 * allocators, and the KinevraAllocator test must free its pieces one by one. The validation test
 * builds one consistent avatar per case and breaks a single link in it, so a rejection can be
 * traced to that link.
 */
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/Memories.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace kinevra;

namespace
{
// Translation is zero and scale is one in the w component as well, and the comparisons are exact
// because defaults are assigned, not computed.
void ExpectIdentity(const xform& x)
{
    EXPECT_EQ(x.t.x, 0);
    EXPECT_EQ(x.t.w, 0);
    EXPECT_EQ(x.q.w, 1);
    EXPECT_EQ(x.q.x, 0);
    EXPECT_EQ(x.s.x, 1);
    EXPECT_EQ(x.s.w, 1);
}

// Addresses are compared as integers so that alignment can be tested with % and distances taken
// between separate objects, where subtracting the pointers themselves would be undefined.
uintptr_t BlockAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

TEST(KinevraConstants, FreshRecordsHoldTheirDefaults)
{
    memory::ChainedAllocator allocator(kMemAnimation);
    AvatarConstant* avatar = CreateAvatarConstant(allocator);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(BlockAddress(avatar) % 16, 0u);
    EXPECT_TRUE(avatar->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(avatar->m_Human.IsNull());
    EXPECT_EQ(avatar->m_SkeletonNameIDCount, 0u);
    EXPECT_EQ(avatar->m_RootMotionBoneIndex, -1);
    ExpectIdentity(avatar->m_RootMotionBoneX);

    Human* human = CreateHuman(allocator);
    ASSERT_NE(human, nullptr);
    ExpectIdentity(human->m_RootX);
    // The masses are stored as fractions of the whole body: a part of 12 out of 82.5 becomes about
    // 0.1455, and together they add up to 1. The last bone has no mass of its own.
    float massSum = 0;
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        EXPECT_EQ(human->m_HumanBoneIndex[i], -1);
        EXPECT_EQ(human->m_ColliderIndex[i], -1);
        massSum += human->m_HumanBoneMass[i];
    }
    EXPECT_NEAR(massSum, 1.0f, 1e-5f);
    EXPECT_NEAR(human->m_HumanBoneMass[0], 12 / 82.5f, 1e-6f);
    EXPECT_NEAR(human->m_HumanBoneMass[8], 12 / 82.5f, 1e-6f);
    EXPECT_EQ(human->m_HumanBoneMass[24], 0);
    EXPECT_EQ(human->m_Scale, 1);
    EXPECT_EQ(human->m_ArmTwist, 0.5f);
    EXPECT_EQ(human->m_LegTwist, 0.5f);
    EXPECT_EQ(human->m_ArmStretch, 0.05f);
    EXPECT_EQ(human->m_FeetSpacing, 0);
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand || human->m_HasTDoF);

    Hand* hand = CreateHand(allocator);
    for (int32_t index : hand->m_HandBoneIndex)
        EXPECT_EQ(index, -1);
    Handle* handle = AllocateHandles(allocator, 1);
    ExpectIdentity(handle->m_X);
    // These index fields are unsigned, so their "none" value is all bits set, the unsigned form of
    // -1.
    EXPECT_EQ(handle->m_ParentHumanIndex, 0xFFFFFFFFu);
    EXPECT_EQ(handle->m_ID, 0xFFFFFFFFu);
    Collider* collider = AllocateColliders(allocator, 1);
    EXPECT_EQ(collider->m_Type, 1u);
    EXPECT_EQ(collider->m_MaxLimitZ, 0);

    // A default limit has its minimum above its maximum in all four components.
    Axes* axes = AllocateAxes(allocator, 1);
    EXPECT_EQ(axes->m_PreQ.w, 1);
    EXPECT_EQ(axes->m_PostQ.w, 1);
    EXPECT_EQ(axes->m_Sgn.x, 1);
    EXPECT_EQ(axes->m_Limit.m_Min.x, 1);
    EXPECT_EQ(axes->m_Limit.m_Min.w, 1);
    EXPECT_EQ(axes->m_Limit.m_Max.z, -1);
    EXPECT_EQ(axes->m_Limit.m_Max.w, -1);
    EXPECT_EQ(axes->m_Length, 1);
    EXPECT_EQ(axes->m_Type, 3u);

    // A const object without an initialiser compiles only if its type supplies its own defaults,
    // so these declarations depend on the records doing so.
    const ValueConstant value;
    EXPECT_EQ(value.m_ID, 0u);
    EXPECT_EQ(value.m_Type, 10u);
    EXPECT_EQ(value.m_Index, 0u);

    const AvatarMemory avatarMemory;
    ExpectIdentity(avatarMemory.m_LeftFootX);
    EXPECT_EQ(avatarMemory.m_PivotWeight, 0.5f);
    EXPECT_TRUE(avatarMemory.m_FirstEval);
    EXPECT_FALSE(avatarMemory.m_SkeletonPoseOutputReady);
    const StateMachineMemory machine;
    EXPECT_EQ(machine.m_TransitionIndex, -1);
    EXPECT_EQ(machine.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(machine.m_TransitionType, 1u);
    const ControllerRuntimeMemory controller;
    // The flag of the same name is true in a fresh AvatarMemory but 0 here.
    EXPECT_EQ(controller.m_FirstEval, 0);
    EXPECT_FALSE(controller.m_InPlayback);
}

TEST(KinevraConstants, SkeletonsAndPosesAreCreatedFilled)
{
    memory::KinevraAllocator allocator(kMemAnimation);
    // Three nodes and two axes records; the two counts are independent.
    Skeleton* skeleton = CreateSkeleton(allocator, 3, 2);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // New nodes have neither parent nor axes, so whoever builds a skeleton must link the nodes
        // after the root before it can pass validation.
        EXPECT_EQ(skeleton->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(skeleton->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(skeleton->m_ID[i], 0u);
    }
    EXPECT_EQ(skeleton->m_AxesArray[1].m_Type, 3u);
    SkeletonPose* pose = CreateSkeletonPose(allocator, 3);
    EXPECT_EQ(BlockAddress(pose->m_X.Get()) % 16, 0u);
    ExpectIdentity(pose->m_X[2]);
    Skeleton* empty = CreateSkeleton(allocator, 0, 0);
    // A zero count leaves the array pointer null and makes no empty allocation, so such a skeleton
    // has just one piece to free.
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());
    // The engine allocator owns these pieces one by one.
    for (void* p : {static_cast<void*>(skeleton->m_Node.Get()), static_cast<void*>(skeleton->m_ID.Get()),
                    static_cast<void*>(skeleton->m_AxesArray.Get()), static_cast<void*>(skeleton),
                    static_cast<void*>(pose->m_X.Get()), static_cast<void*>(pose), static_cast<void*>(empty)})
        allocator.Deallocate(p);
}

TEST(KinevraOffsetPtr, NullIsZeroAndAWholeBlockCopyKeepsEveryReference)
{
    alignas(16) uint8_t block[512] = {};
    memory::InPlaceAllocator allocator(block, sizeof(block));
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 1);
    ASSERT_NE(skeleton, nullptr);
    // An offset pointer stores the distance from its own address to its target. The unsigned
    // difference is cast to a signed type so that a target lying before the pointer gives a
    // negative offset.
    EXPECT_EQ(skeleton->m_Node.GetOffset(), static_cast<int64_t>(BlockAddress(skeleton->m_Node.Get()) -
                                                                 BlockAddress(&skeleton->m_Node)));
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_ID[1] = 77;
    skeleton->m_AxesArray[0].m_Length = 2.5f;

    OffsetPtr<Node> unset;
    EXPECT_TRUE(unset.IsNull());
    EXPECT_EQ(unset.Get(), nullptr);
    // The pointer on the stack gets a different offset from the one in the skeleton, yet both lead
    // to the same node, because assignment computes the distance anew.
    unset = skeleton->m_Node.Get();
    EXPECT_EQ(unset.Get(), skeleton->m_Node.Get());
    unset = nullptr;
    EXPECT_EQ(unset.GetOffset(), 0);

    // The copy needs the same 16-byte alignment as the block, or the records in it would lose
    // theirs.
    alignas(16) uint8_t copy[512];
    std::memcpy(copy, block, sizeof(block));
    // Overwriting the original exposes a reference that still leads back to it: the values read
    // below would then be garbage.
    std::memset(block, 0xCD, sizeof(block));
    // The skeleton pointer serves only as an address here, since its contents are gone. Its
    // distance from the start of the block gives the place of the record in the copy.
    const Skeleton& moved = *reinterpret_cast<const Skeleton*>(copy + (BlockAddress(skeleton) - BlockAddress(block)));
    EXPECT_EQ(moved.m_Count, 2u);
    for (const void* target : {static_cast<const void*>(moved.m_Node.Get()), static_cast<const void*>(moved.m_ID.Get()),
                               static_cast<const void*>(moved.m_AxesArray.Get())})
    {
        EXPECT_GE(BlockAddress(target), BlockAddress(copy));
        EXPECT_LT(BlockAddress(target), BlockAddress(copy) + sizeof(copy));
    }
    EXPECT_EQ(moved.m_Node[1].m_ParentId, 0);
    EXPECT_EQ(moved.m_ID[1], 77u);
    EXPECT_EQ(moved.m_AxesArray[0].m_Length, 2.5f);
}

TEST(KinevraConstants, FindValueIndexTakesTheFirstMatch)
{
    alignas(16) uint8_t block[256];
    memory::InPlaceAllocator allocator(block, sizeof(block));
    ValueArrayConstant* constant = new (allocator.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
    // This is raw storage; the loop below constructs each element in place before it is read.
    ValueConstant* values = static_cast<ValueConstant*>(allocator.Allocate(3 * sizeof(ValueConstant), 4));
    const uint32_t ids[] = {5, 9, 9};
    for (int i = 0; i < 3; ++i)
        new (values + i) ValueConstant{ids[i], kFloatType, static_cast<uint32_t>(i)};
    constant->m_Count = 3;
    constant->m_ValueArray = values;
    // The ID 9 sits at positions 1 and 2, and the lower one is returned. An unknown ID, a null
    // constant and an empty one all give -1.
    EXPECT_EQ(FindValueIndex(constant, 9), 1);
    EXPECT_EQ(FindValueIndex(constant, 5), 0);
    EXPECT_EQ(FindValueIndex(constant, 4), -1);
    EXPECT_EQ(FindValueIndex(nullptr, 5), -1);
    ValueArrayConstant empty;
    EXPECT_EQ(FindValueIndex(&empty, 5), -1);
}

namespace
{
// A small consistent humanoid: three avatar nodes, two of them human, every index map in place.
AvatarConstant* MakeValidAvatar(memory::Allocator& allocator)
{
    AvatarConstant* avatar = CreateAvatarConstant(allocator);
    Skeleton* skeleton = CreateSkeleton(allocator, 3, 1);
    // Node 0 keeps the parent -1 it was created with and is the single root. Parents come before
    // their children, an order that validation insists on.
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[2].m_ParentId = 1;
    // Index 0 is the only valid one, because the skeleton was created with a single axes record.
    skeleton->m_Node[2].m_AxesId = 0;
    avatar->m_AvatarSkeleton = skeleton;
    avatar->m_AvatarSkeletonPose = CreateSkeletonPose(allocator, 3);
    avatar->m_DefaultPose = CreateSkeletonPose(allocator, 3);
    avatar->m_SkeletonNameIDCount = 3;
    avatar->m_SkeletonNameIDArray = AllocateZeroedWords(allocator, 3);
    Human* human = CreateHuman(allocator);
    Skeleton* humanSkeleton = CreateSkeleton(allocator, 2, 0);
    humanSkeleton->m_Node[1].m_ParentId = 0;
    human->m_Skeleton = humanSkeleton;
    human->m_SkeletonPose = CreateSkeletonPose(allocator, 2);
    human->m_HumanBoneIndex[0] = 0;
    human->m_HumanBoneIndex[7] = 1;
    human->m_LeftHand = CreateHand(allocator);
    human->m_LeftHand->m_HandBoneIndex[0] = 1;
    avatar->m_Human = human;
    // Maps human nodes to avatar nodes: human 0 is avatar 1 and human 1 is avatar 2.
    int32_t* index = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 2));
    index[0] = 1;
    index[1] = 2;
    avatar->m_HumanSkeletonIndexCount = 2;
    avatar->m_HumanSkeletonIndexArray = index;
    // The inverse map has one entry per avatar node, with -1 where no human node corresponds. The
    // two must agree: index[reverse[2]] = index[1] = 2.
    int32_t* reverse = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 3));
    reverse[0] = -1;
    reverse[1] = 0;
    reverse[2] = 1;
    avatar->m_HumanSkeletonReverseIndexCount = 3;
    avatar->m_HumanSkeletonReverseIndexArray = reverse;
    avatar->m_RootMotionBoneIndex = 0;
    return avatar;
}
} // namespace

TEST(KinevraConstants, ValidationRejectsEveryIndexOutsideItsTarget)
{
    struct Case
    {
        const char* what;
        std::function<void(AvatarConstant&)> damage;
    };
    // Most bad indices are the first one past the end: 3 for the three avatar nodes, 2 for the two
    // human nodes, 1 for the single axes record. Elsewhere -1 means "none", so the last row uses
    // -2.
    const Case cases[] = {
        {"nothing", [](AvatarConstant&) {}},
        {"child before parent", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[1].m_ParentId = 2; }},
        {"own parent", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = 2; }},
        {"second root", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[2].m_ParentId = -1; }},
        {"root with a parent", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[0].m_ParentId = 0; }},
        {"axes past the array", [](AvatarConstant& a) { a.m_AvatarSkeleton->m_Node[2].m_AxesId = 1; }},
        {"pose shorter than skeleton", [](AvatarConstant& a) { a.m_DefaultPose->m_Count = 2; }},
        {"name IDs short", [](AvatarConstant& a) { a.m_SkeletonNameIDCount = 2; }},
        {"root-motion bone past the skeleton", [](AvatarConstant& a) { a.m_RootMotionBoneIndex = 3; }},
        {"human bone past the human skeleton", [](AvatarConstant& a) { a.m_Human->m_HumanBoneIndex[3] = 2; }},
        {"collider index without colliders", [](AvatarConstant& a) { a.m_Human->m_ColliderIndex[0] = 0; }},
        {"hand bone past the human skeleton", [](AvatarConstant& a) { a.m_Human->m_LeftHand->m_HandBoneIndex[4] = 9; }},
        {"human index past the avatar", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[1] = 3; }},
        {"human index count", [](AvatarConstant& a) { a.m_HumanSkeletonIndexCount = 1; }},
        {"reverse index past the human", [](AvatarConstant& a) { a.m_HumanSkeletonReverseIndexArray[0] = 2; }},
        {"reverse index missing", [](AvatarConstant& a) { a.m_HumanSkeletonReverseIndexCount = 0; }},
        {"negative below -1", [](AvatarConstant& a) { a.m_HumanSkeletonIndexArray[0] = -2; }},
    };
    for (const Case& c : cases)
    {
        // The avatar is rebuilt for each row, because damage left over from an earlier row would
        // hide a check that does not work.
        memory::ChainedAllocator allocator(kMemAnimation);
        AvatarConstant* avatar = MakeValidAvatar(allocator);
        c.damage(*avatar);
        // Only the row named "nothing" expects success, so that text is part of the test's logic
        // and not just a label.
        EXPECT_EQ(ValidateAvatarConstant(*avatar), std::strcmp(c.what, "nothing") == 0) << c.what;
    }
    memory::ChainedAllocator allocator(kMemAnimation);
    // A fresh avatar without a skeleton or human counts as valid.
    EXPECT_TRUE(ValidateAvatarConstant(*CreateAvatarConstant(allocator)));
}
