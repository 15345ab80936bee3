#pragma once

#include "Runtime/Animation/Kinevra/Constants/Human.h"

namespace kinevra
{
// The evaluated form of an avatar asset.
struct alignas(16) AvatarConstant
{
    static const char* GetTypeString() { return "AvatarConstant"; }
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(AvatarConstant) == 176 && alignof(AvatarConstant) == 16, "AvatarConstant layout");
static_assert(offsetof(AvatarConstant, m_SkeletonNameIDCount) == 24 &&
                  offsetof(AvatarConstant, m_SkeletonNameIDArray) == 32 && offsetof(AvatarConstant, m_Human) == 40 &&
                  offsetof(AvatarConstant, m_HumanSkeletonIndexCount) == 48 &&
                  offsetof(AvatarConstant, m_HumanSkeletonReverseIndexArray) == 72 &&
                  offsetof(AvatarConstant, m_RootMotionBoneIndex) == 80 &&
                  offsetof(AvatarConstant, m_RootMotionBoneX) == 96 &&
                  offsetof(AvatarConstant, m_RootMotionSkeleton) == 144 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonPose) == 152 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonIndexCount) == 160 &&
                  offsetof(AvatarConstant, m_RootMotionSkeletonIndexArray) == 168,
              "AvatarConstant layout");

AvatarConstant* CreateAvatarConstant(memory::Allocator& allocator);

// Whether later pose math may trust the constant: every skeleton parent before child with its IDs and
// axes indices in range, poses as long as their skeletons, and every human-bone, hand, collider and
// index-array entry inside the array or skeleton it names. Called by the avatar when it loads.
bool ValidateAvatarConstant(const AvatarConstant& constant);

// The renames under which older data stored fields of the avatar constant; registered once at start.
void RegisterAvatarConstantFieldRenames();
} // namespace kinevra
