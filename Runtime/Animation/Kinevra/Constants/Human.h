/*
 * Describes a humanoid as records that refer to each other by index and by offset pointer. A Human
 * holds its own skeleton, and the bone and finger tables give nodes of that skeleton, while the
 * collider table gives entries of m_ColliderArray. In these tables -1 means none. The create
 * functions return single default records, so a caller has to attach the skeleton, hands, handles
 * and colliders itself.
 */
#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"

namespace kinevra
{
enum
{
    kHumanBoneCount = 25,
    kHandBoneCount = 15,
};

// The hand's finger bones as human-skeleton node indices, -1 when absent.
struct Hand
{
    static const char* GetTypeString() { return "Hand"; }
    int32_t m_HandBoneIndex[kHandBoneCount];
    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Handle
{
    static const char* GetTypeString() { return "Handle"; }
    // Ten floats of transform, without the fourth float of t and s, make 40 bytes; two 32-bit
    // fields bring it to 48, against 64 in memory.
    static constexpr uint64_t kMinStreamedSize = 48;
    xform m_X;
    // Unsigned, so the unset value is 0xFFFFFFFF where the signed index tables use -1.
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Collider
{
    static const char* GetTypeString() { return "Collider"; }
    // The same 40 bytes of transform plus eight 4-byte fields.
    static constexpr uint64_t kMinStreamedSize = 72;
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The humanoid description of an avatar, human bones in the 25-bone order.
struct alignas(16) Human
{
    static const char* GetTypeString() { return "Human"; }
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    // For handles and colliders alike, validation refuses a nonzero count with a null array.
    uint32_t m_HandlesCount = 0;
    OffsetPtr<Handle> m_Handles;
    uint32_t m_ColliderCount = 0;
    OffsetPtr<Collider> m_ColliderArray;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount];
    int32_t m_ColliderIndex[kHumanBoneCount];
    float m_Scale = 1;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    // HumanValid goes by the hand pointers and does not read these flags.
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(Hand) == 60 && alignof(Hand) == 4, "Hand layout");
static_assert(sizeof(Handle) == 64 && offsetof(Handle, m_ParentHumanIndex) == 48, "Handle layout");
static_assert(sizeof(Collider) == 80 && offsetof(Collider, m_Type) == 48 && offsetof(Collider, m_MaxLimitZ) == 76,
              "Collider layout");
// Three tables of 25 four-byte entries run from 112 to 412, so changing kHumanBoneCount moves
// every field after m_HumanBoneIndex and breaks these checks.
static_assert(sizeof(Human) == 448 && alignof(Human) == 16, "Human layout");
static_assert(offsetof(Human, m_Skeleton) == 48 && offsetof(Human, m_HandlesCount) == 80 &&
                  offsetof(Human, m_Handles) == 88 && offsetof(Human, m_ColliderCount) == 96 &&
                  offsetof(Human, m_ColliderArray) == 104 && offsetof(Human, m_HumanBoneIndex) == 112 &&
                  offsetof(Human, m_HumanBoneMass) == 212 && offsetof(Human, m_ColliderIndex) == 312 &&
                  offsetof(Human, m_Scale) == 412 && offsetof(Human, m_FeetSpacing) == 440 &&
                  offsetof(Human, m_HasLeftHand) == 444 && offsetof(Human, m_HasTDoF) == 446,
              "Human layout");

// The default mass of each human bone, relative; a default human holds each over their sum.
extern const float kHumanBoneDefaultMass[kHumanBoneCount];

Human* CreateHuman(memory::Allocator& allocator);
Hand* CreateHand(memory::Allocator& allocator);
// Null for a count of 0 as well as on failure, so the count is needed to tell them apart.
Handle* AllocateHandles(memory::Allocator& allocator, uint32_t count);
Collider* AllocateColliders(memory::Allocator& allocator, uint32_t count);
} // namespace kinevra
