/*
 * Fills in what older stored records lack, after their fields have been read. For avatars it
 * copies the avatar skeleton as the root-motion skeleton and inverts the human index; for humans
 * it opens a slot in the bone table.
 */
#include "Runtime/Animation/Kinevra/Transfer/ConstantTransfers.h"

namespace kinevra
{
void UpgradeAvatarConstant(AvatarConstant& constant, memory::Allocator& allocator, bool fromVersion1,
                           bool fromVersion2)
{
    const Skeleton* avatarSkeleton = constant.m_AvatarSkeleton.Get();
    const uint32_t avatarNodes = avatarSkeleton != nullptr ? avatarSkeleton->m_Count : 0;
    if (fromVersion1 && constant.m_RootMotionBoneIndex != -1 && avatarSkeleton != nullptr)
    {
        Skeleton* skeleton = CreateSkeleton(allocator, avatarNodes, avatarSkeleton->m_AxesCount);
        SkeletonPose* pose = CreateSkeletonPose(allocator, avatarNodes);
        int32_t* index = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, avatarNodes));
        // The constant is changed only when all the pieces were allocated, so it never gets a
        // skeleton without its pose or index.
        if (skeleton != nullptr && pose != nullptr && (avatarNodes == 0 || index != nullptr))
        {
            CopySkeleton(*avatarSkeleton, *skeleton);
            if (!constant.m_AvatarSkeletonPose.IsNull())
                CopySkeletonPose(*constant.m_AvatarSkeletonPose, *pose);
            // The copy has the same nodes in the same order, so the index maps each node to
            // itself.
            for (uint32_t i = 0; i < avatarNodes; ++i)
                index[i] = static_cast<int32_t>(i);
            constant.m_RootMotionSkeleton = skeleton;
            constant.m_RootMotionSkeletonPose = pose;
            constant.m_RootMotionSkeletonIndexCount = avatarNodes;
            constant.m_RootMotionSkeletonIndexArray = index;
        }
    }
    const Human* human = constant.m_Human.Get();
    // TransferOffsetPtr can create a default Human, so a non-null pointer does not prove there is
    // human data; the node count does.
    if (fromVersion2 && human != nullptr && !human->m_Skeleton.IsNull() && human->m_Skeleton->m_Count != 0)
    {
        int32_t* reverse = reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, avatarNodes));
        if (avatarNodes != 0 && reverse == nullptr)
            return;
        for (uint32_t i = 0; i < avatarNodes; ++i)
            reverse[i] = -1;
        const uint32_t humanNodes = std::min(human->m_Skeleton->m_Count, constant.m_HumanSkeletonIndexCount);
        for (uint32_t i = 0; i < humanNodes; ++i)
        {
            // Inverts the mapping: with 5 avatar nodes, human indices {4, 2} give {-1, -1, 1, -1,
            // 0}.
            const int32_t k = constant.m_HumanSkeletonIndexArray[i];
            // Damaged indices are left for the constant's validation to reject.
            if (k >= 0 && static_cast<uint32_t>(k) < avatarNodes)
                reverse[k] = static_cast<int32_t>(i);
        }
        constant.m_HumanSkeletonReverseIndexCount = avatarNodes;
        constant.m_HumanSkeletonReverseIndexArray = reverse;
    }
}

void UpgradeHumanBoneIndex(Human& human)
{
    // Runs from the top down so that each entry is read before it is overwritten; going upwards
    // would spread entry 9 over the rest.
    for (int i = kHumanBoneCount - 1; i > 9; --i)
        human.m_HumanBoneIndex[i] = human.m_HumanBoneIndex[i - 1];
    human.m_HumanBoneIndex[9] = -1;
}
} // namespace kinevra
