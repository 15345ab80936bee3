/*
 * Builds the humanoid that the tests run on from one table of nodes. The constructor turns each
 * row into a skeleton node, a rest translation and, for human bones, an axes record, and then
 * copies the bone-to-node map into the human. Poses handed out later are allocated from the
 * fixture's allocator and start from the rest pose the human holds at that moment.
 */
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"

#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

namespace kinevra_test
{
using namespace kinevra;

namespace
{
// Sine and cosine of 45 degrees, so a quaternion made from it turns by 90 degrees.
const float kHalf = 0.70710678f;
// Post frames: the bone along x; the head looks along -y of its frame, the eyes along +x.
const float4 kAlongUp(0, 0, kHalf, kHalf);
// A quarter turn back about z takes x to -y. The next frame is a half turn that takes x to -x, and
// the one after it leaves x alone.
const float4 kAlongDown(0, 0, -kHalf, kHalf);
const float4 kAlongLeft(0, 0, 1, 0);
const float4 kAlongRight(0, 0, 0, 1);
// Takes x to +y and -y to +z, so the head stands upright and looks forward.
const float4 kHeadFrame(-0.5f, -0.5f, 0.5f, 0.5f);
const float4 kEyeFrame(0, -kHalf, 0, kHalf);

// One row of the rig. parent is an index into kNodes and t is relative to that parent. A row's
// position is its node index, so inserting one shifts the parent numbers of later rows and the
// node numbers written out in tests.
struct NodeSpec
{
    int32_t bone; // -1: not a human bone (the skeleton root)
    int32_t parent;
    float3 t;
    float4 frame;
};

// Parent before child.
const NodeSpec kNodes[] = {
    {-1, -1, float3(0, 0, 0), kAlongRight},
    {kHips, 0, float3(0, 1, 0), kAlongUp},
    {kLeftUpperLeg, 1, float3(-0.1f, -0.05f, 0), kAlongDown},
    {kLeftLowerLeg, 2, float3(0, -0.45f, 0), kAlongDown},
    {kLeftFoot, 3, float3(0, -0.42f, 0), kAlongDown},
    {kLeftToes, 4, float3(0, -0.06f, 0.12f), kAlongDown},
    {kRightUpperLeg, 1, float3(0.1f, -0.05f, 0), kAlongDown},
    {kRightLowerLeg, 6, float3(0, -0.45f, 0), kAlongDown},
    {kRightFoot, 7, float3(0, -0.42f, 0), kAlongDown},
    {kRightToes, 8, float3(0, -0.06f, 0.12f), kAlongDown},
    {kSpine, 1, float3(0, 0.1f, 0), kAlongUp},
    {kChest, 10, float3(0, 0.15f, 0), kAlongUp},
    {kUpperChest, 11, float3(0, 0.15f, 0), kAlongUp},
    {kNeck, 12, float3(0, 0.15f, 0), kAlongUp},
    {kHead, 13, float3(0, 0.1f, 0), kHeadFrame},
    {kLeftEye, 14, float3(-0.03f, 0.08f, 0.08f), kEyeFrame},
    {kRightEye, 14, float3(0.03f, 0.08f, 0.08f), kEyeFrame},
    {kLeftShoulder, 12, float3(-0.05f, 0.1f, 0), kAlongLeft},
    {kLeftUpperArm, 17, float3(-0.1f, 0, 0), kAlongLeft},
    {kLeftLowerArm, 18, float3(-0.28f, 0, 0), kAlongLeft},
    {kLeftHand, 19, float3(-0.25f, 0, 0), kAlongLeft},
    {kRightShoulder, 12, float3(0.05f, 0.1f, 0), kAlongRight},
    {kRightUpperArm, 21, float3(0.1f, 0, 0), kAlongRight},
    {kRightLowerArm, 22, float3(0.28f, 0, 0), kAlongRight},
    {kRightHand, 23, float3(0.25f, 0, 0), kAlongRight},
};
constexpr uint32_t kNodeCount = sizeof(kNodes) / sizeof(kNodes[0]);

bool Switched(const HumanoidOptions& o, int32_t bone)
{
    switch (bone)
    {
    case kChest:
        return o.chest;
    case kUpperChest:
        return o.upperChest;
    case kNeck:
        return o.neck;
    case kLeftShoulder:
        return o.leftShoulder;
    case kRightShoulder:
        return o.rightShoulder;
    case kLeftEye:
    case kRightEye:
        return o.eyes;
    default:
        return true;
    }
}
} // namespace

HumanoidFixture::HumanoidFixture(const HumanoidOptions& options)
{
    // m_Nodes has no initialiser of its own; -1 marks an unmapped bone and remains for those
    // switched off.
    for (int32_t& node : m_Nodes)
        node = -1;
    m_Human = CreateHuman(allocator);
    // There is one axes record fewer than nodes because the root has none.
    Skeleton* skeleton = CreateSkeleton(allocator, kNodeCount, kNodeCount - 1);
    SkeletonPose* rest = CreateSkeletonPose(allocator, kNodeCount);
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        const NodeSpec& spec = kNodes[i];
        skeleton->m_Node[i].m_ParentId = spec.parent;
        skeleton->m_ID[i] = 100 + i;
        rest->m_X[i].t = spec.t;
        if (spec.bone < 0)
            continue;
        // Only row 0 is not a bone, so records run one behind nodes: the hips, node 1, use record
        // 0.
        const uint32_t axesId = i - 1;
        skeleton->m_Node[i].m_AxesId = int32_t(axesId);
        Axes& axes = skeleton->m_AxesArray[axesId];
        axes.m_PreQ = spec.frame;
        axes.m_PostQ = spec.frame;
        axes.m_Limit.m_Min = options.limitMin;
        axes.m_Limit.m_Max = options.limitMax;
        axes.m_Type = options.axesType;
        axes.m_Length = 0.1f;
        // Only the mapping depends on the switch. Without a neck, the head still hangs from node
        // 13 and keeps its rest position.
        if (Switched(options, spec.bone))
            m_Nodes[spec.bone] = int32_t(i);
    }
    m_Human->m_Skeleton = skeleton;
    m_Human->m_SkeletonPose = rest;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        m_Human->m_HumanBoneIndex[bone] = m_Nodes[bone];
}

// bone must be mapped, since a switched-off one has node -1 and would index before the array. The
// result refers to the rig's own record, so writing to it affects later conversions.
Axes& HumanoidFixture::BoneAxes(int32_t bone)
{
    return skeleton().m_AxesArray[skeleton().m_Node[m_Nodes[bone]].m_AxesId];
}

// Copies the human's current rest pose, so edits to that pose show in poses made afterwards.
SkeletonPose* HumanoidFixture::NewPose()
{
    SkeletonPose* pose = CreateSkeletonPose(allocator, kNodeCount);
    CopySkeletonPose(*m_Human->m_SkeletonPose, *pose);
    return pose;
}

SkeletonPose* HumanoidFixture::NewGlobalRestPose()
{
    SkeletonPose* pose = CreateSkeletonPose(allocator, kNodeCount);
    LocalPoseToGlobal(skeleton(), *m_Human->m_SkeletonPose, *pose);
    return pose;
}
} // namespace kinevra_test
