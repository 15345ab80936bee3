/*
 * Copies positions, rotations and scales between skeleton poses and the slots of a value array.
 * Two helpers handle a single node, and the public functions run them over a whole skeleton or up
 * a parent chain. Whole-skeleton calls use the node index for the binding too, while chain calls
 * translate it through a map. Slots are not range checked, so bindings must fit the value array.
 */
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonPoseValues.h"

namespace kinevra
{
namespace
{
// Each part falls back on its own, so a node with only its rotation bound keeps the fallback's
// position and scale.
void TransformFromValues(const BoneValueBinding& binding, const ValueArray& values, const xform& fallback,
                         xform& output)
{
    output.t = binding.position != kUnboundValue ? values.m_PositionValues[binding.position] : fallback.t;
    output.q =
        binding.quaternion != kUnboundValue ? values.m_QuaternionValues[binding.quaternion] : fallback.q;
    output.s = binding.scale != kUnboundValue ? values.m_ScaleValues[binding.scale] : fallback.s;
}

void ValuesFromTransform(const BoneValueBinding& binding, const xform& x, ValueArray& values)
{
    if (binding.position != kUnboundValue)
        values.m_PositionValues[binding.position] = x.t;
    if (binding.quaternion != kUnboundValue)
        values.m_QuaternionValues[binding.quaternion] = x.q;
    if (binding.scale != kUnboundValue)
        values.m_ScaleValues[binding.scale] = x.s;
}
} // namespace

void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                            const ValueArray& values, const BoneValueBinding* bindings, SkeletonPose& output,
                            const int32_t* humanReverseIndex, uint32_t firstNode)
{
    for (uint32_t n = firstNode; n < skeleton.m_Count; ++n)
    {
        if (humanReverseIndex != nullptr && humanReverseIndex[n] != -1)
            continue;
        TransformFromValues(bindings[n], values, defaultPose.m_X[n], output.m_X[n]);
    }
}

void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose,
                            const BoneValueBinding* bindings, ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        ValuesFromTransform(bindings[i], pose.m_X[i], values);
}

void SkeletonPoseChainFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                                 const ValueArray& values, const BoneValueBinding* bindings,
                                 const int32_t* map, SkeletonPose& output, int32_t node, int32_t stopNode)
{
    // Testing for -1 ends the walk above a root, even if stopNode is not an ancestor. Starting at
    // stopNode writes nothing.
    if (node == -1 || node == stopNode)
        return;
    SkeletonPoseChainFromValues(skeleton, defaultPose, values, bindings, map, output,
                                skeleton.m_Node[node].m_ParentId, stopNode);
    // The binding and the default transform use the mapped index, the output the original one. The
    // map is not tested for -1, so each node on the chain needs a counterpart.
    const int32_t bound = map[node];
    TransformFromValues(bindings[bound], values, defaultPose.m_X[bound], output.m_X[node]);
}

void ValuesFromSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& pose,
                                 const BoneValueBinding* bindings, const int32_t* map, ValueArray& values,
                                 int32_t node, int32_t stopNode)
{
    if (node == -1 || node == stopNode)
        return;
    // Ancestors are written first, so if two nodes on the chain share a slot, the one nearer the
    // starting node wins.
    ValuesFromSkeletonPoseChain(skeleton, pose, bindings, map, values, skeleton.m_Node[node].m_ParentId,
                                stopNode);
    ValuesFromTransform(bindings[map[node]], pose.m_X[node], values);
}
} // namespace kinevra
