/*
 * Creates an avatar constant and checks that the index tables tying its three skeletons together
 * stay in range. ValidateAvatarConstant takes the avatar, human and root motion skeletons, using
 * the node count of one as the limit for indices stored for another. A null skeleton counts as one
 * with no nodes, so a constant without a human or root motion can still pass. A failed check
 * returns false at once, and nothing is modified.
 */
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

namespace kinevra
{
// The default record passes ValidateAvatarConstant: its pointers are null, its counts 0 and its
// root motion bone -1.
AvatarConstant* CreateAvatarConstant(memory::Allocator& allocator)
{
    return NewRecords<AvatarConstant>(allocator, 1);
}

namespace
{
uint32_t NodeCount(const OffsetPtr<Skeleton>& skeleton)
{
    return skeleton.IsNull() ? 0 : skeleton->m_Count;
}

// With a count of 25, 0 to 24 pass, 25 and -2 fail, and -1 depends on allowNone.
bool IndexInside(int32_t index, uint32_t count, bool allowNone)
{
    if (index == -1)
        return allowNone;
    return index >= 0 && static_cast<uint32_t>(index) < count;
}

bool IndexArrayInside(const OffsetPtr<int32_t>& array, uint32_t count, uint32_t targetCount, bool allowNone)
{
    // The pointer is tested before the loop reads through it; a count of 0 needs no array.
    if (count != 0 && array.IsNull())
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!IndexInside(array[i], targetCount, allowNone))
            return false;
    return true;
}

// A missing pose passes, but a pose without a skeleton must have a count of 0.
bool SkeletonAndPoseValid(const OffsetPtr<Skeleton>& skeleton, const OffsetPtr<SkeletonPose>* pose)
{
    if (!skeleton.IsNull() && !IsValidSkeleton(*skeleton))
        return false;
    if (pose == nullptr || pose->IsNull())
        return true;
    const SkeletonPose& p = **pose;
    return p.m_Count == NodeCount(skeleton) && (p.m_Count == 0 || !p.m_X.IsNull());
}

bool HumanValid(const Human& human)
{
    if (!SkeletonAndPoseValid(human.m_Skeleton, &human.m_SkeletonPose))
        return false;
    const uint32_t nodes = NodeCount(human.m_Skeleton);
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        // With no colliders, only -1 gets through the collider check.
        if (!IndexInside(human.m_HumanBoneIndex[i], nodes, true) ||
            !IndexInside(human.m_ColliderIndex[i], human.m_ColliderCount, true))
            return false;
    }
    for (const OffsetPtr<Hand>* hand : {&human.m_LeftHand, &human.m_RightHand})
    {
        if (hand->IsNull())
            continue;
        for (int32_t index : (*hand)->m_HandBoneIndex)
            if (!IndexInside(index, nodes, true))
                return false;
    }
    if ((human.m_HandlesCount != 0 && human.m_Handles.IsNull()) ||
        (human.m_ColliderCount != 0 && human.m_ColliderArray.IsNull()))
        return false;
    return true;
}
} // namespace

bool ValidateAvatarConstant(const AvatarConstant& constant)
{
    if (!SkeletonAndPoseValid(constant.m_AvatarSkeleton, &constant.m_AvatarSkeletonPose) ||
        !SkeletonAndPoseValid(constant.m_AvatarSkeleton, &constant.m_DefaultPose) ||
        !SkeletonAndPoseValid(constant.m_RootMotionSkeleton, &constant.m_RootMotionSkeletonPose))
        return false;
    const uint32_t avatarNodes = NodeCount(constant.m_AvatarSkeleton);
    if (constant.m_SkeletonNameIDCount != avatarNodes ||
        (avatarNodes != 0 && constant.m_SkeletonNameIDArray.IsNull()))
        return false;
    if (!IndexInside(constant.m_RootMotionBoneIndex, avatarNodes, true))
        return false;
    const uint32_t humanNodes = constant.m_Human.IsNull() ? 0 : NodeCount(constant.m_Human->m_Skeleton);
    if (!constant.m_Human.IsNull() && !HumanValid(*constant.m_Human))
        return false;
    if (constant.m_HumanSkeletonIndexCount != humanNodes ||
        !IndexArrayInside(constant.m_HumanSkeletonIndexArray, humanNodes, avatarNodes, true))
        return false;
    // The reverse map exists only where a human has nodes; when present it covers every avatar node.
    const uint32_t reverseCount = constant.m_HumanSkeletonReverseIndexCount;
    // With 20 human and 60 avatar nodes, the forward map has 20 entries from -1 to 59 and the
    // reverse map 60 entries from -1 to 19. With no human nodes the reverse map may be empty or
    // hold 60 entries, all -1.
    if ((reverseCount != 0 && reverseCount != avatarNodes) || (humanNodes != 0 && reverseCount != avatarNodes) ||
        !IndexArrayInside(constant.m_HumanSkeletonReverseIndexArray, reverseCount, humanNodes, true))
        return false;
    const uint32_t rootNodes = NodeCount(constant.m_RootMotionSkeleton);
    // Here -1 is refused: every root motion node must name an avatar node.
    if (constant.m_RootMotionSkeletonIndexCount != rootNodes ||
        !IndexArrayInside(constant.m_RootMotionSkeletonIndexArray, rootNodes, avatarNodes, false))
        return false;
    return true;
}

void RegisterAvatarConstantFieldRenames()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterFieldNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

} // namespace kinevra
