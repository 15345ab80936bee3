#pragma once

#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"

// The test humanoid as an avatar with the records an animator evaluates it with. The avatar skeleton
// puts two nodes above the human skeleton: the avatar root (node 0) and an "armature" (node 1) with an
// offset of its own, so the human skeleton's node 0 lands on avatar node kHumanRootNode.
namespace kinevra_test
{
class HumanAvatarFixture
{
public:
    static constexpr int32_t kArmatureNode = 1;
    static constexpr int32_t kHumanRootNode = 2;

    explicit HumanAvatarFixture(const HumanoidOptions& options = HumanoidOptions());
    ~HumanAvatarFixture();
    HumanAvatarFixture(const HumanAvatarFixture&) = delete;
    HumanAvatarFixture& operator=(const HumanAvatarFixture&) = delete;

    // The avatar node of a human bone.
    int32_t AvatarNode(int32_t bone) const { return humanoid.Node(bone) + kHumanRootNode; }

    HumanoidFixture humanoid;
    CountingAllocator allocator;
    kinevra::Skeleton* avatarSkeleton = nullptr;
    kinevra::SkeletonPose* avatarBindPose = nullptr;
    kinevra::AvatarConstant* constant = nullptr;
    kinevra::AvatarInput* input = nullptr;
    kinevra::AvatarMemory* memory = nullptr;
    kinevra::AvatarWorkspace* workspace = nullptr;
    kinevra::AvatarOutput* output = nullptr;
    // The output's motion record.
    kinevra::MotionDeltaRecord motion;
};
} // namespace kinevra_test
