/*
 * Builds an avatar around the test humanoid by copying its human skeleton and pose below two extra
 * nodes, then creates the constant and the four records sized from it. The constructor works from
 * the skeleton outward and the destructor goes back in reverse, so the constant outlives the
 * records made from it.
 */
#include "Runtime/Animation/Tests/KinevraHumanAvatarFixture.h"

#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

namespace kinevra_test
{
using namespace kinevra;

HumanAvatarFixture::HumanAvatarFixture(const HumanoidOptions& options) : humanoid(options)
{
    const Skeleton& human = humanoid.skeleton();
    const uint32_t count = human.m_Count + kHumanRootNode;
    avatarSkeleton = CreateSkeleton(allocator, count, 0);
    avatarBindPose = CreateSkeletonPose(allocator, count);
    avatarSkeleton->m_ID[0] = 1;
    avatarSkeleton->m_ID[kArmatureNode] = 2;
    avatarSkeleton->m_Node[kArmatureNode].m_ParentId = 0;
    avatarBindPose->m_X[kArmatureNode].t = float3(0, 0.2f, 0.1f);
    // A turn of 45 degrees about y: sin and cos of 22.5 degrees.
    avatarBindPose->m_X[kArmatureNode].q = float4(0, 0.38268343f, 0, 0.92387953f);
    for (uint32_t i = 0; i < human.m_Count; ++i)
    {
        const uint32_t node = i + kHumanRootNode;
        avatarSkeleton->m_ID[node] = human.m_ID[i];
        const int32_t parent = human.m_Node[i].m_ParentId;
        // Parents shift with their nodes: parent 3 becomes 5, and a root's -1 becomes the
        // armature, node 1.
        avatarSkeleton->m_Node[node].m_ParentId = parent < 0 ? kArmatureNode : parent + kHumanRootNode;
        avatarBindPose->m_X[node] = humanoid.human().m_SkeletonPose->m_X[i];
    }
    constant = CreateAvatarConstant(avatarSkeleton, avatarBindPose, avatarBindPose, &humanoid.human(),
                                    nullptr, -1, xform(), allocator);
    input = CreateAvatarInput(*constant, allocator);
    memory = CreateAvatarMemory(*constant, allocator);
    workspace = CreateAvatarWorkspace(*constant, allocator);
    output = CreateAvatarOutput(*constant, false, allocator);
    MotionDeltaRecordReset(motion);
    output->motion = &motion;
}

HumanAvatarFixture::~HumanAvatarFixture()
{
    // The motion record is a member of the fixture, not a block from the allocator, so the output
    // lets go of it before it is destroyed.
    output->motion = nullptr;
    DestroyAvatarOutput(output, allocator);
    DestroyAvatarWorkspace(workspace, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    DestroyAvatarConstant(constant, allocator);
}
} // namespace kinevra_test
