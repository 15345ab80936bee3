#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"

// Moving bone transforms between skeleton poses and value arrays, through one binding per node.
namespace kinevra
{
constexpr uint32_t kUnboundValue = 0xFFFFFFFFu;

// The value slots of one node's position, rotation and scale, kUnboundValue where not bound.
struct BoneValueBinding
{
    uint32_t position = kUnboundValue;
    uint32_t quaternion = kUnboundValue;
    uint32_t scale = kUnboundValue;
};

// Nodes from firstNode on: bound parts from the values, the rest from the default pose. Nodes that a
// human reverse index claims (entry not -1) are left as they are; it may be null.
void SkeletonPoseFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                            const ValueArray& values, const BoneValueBinding* bindings, SkeletonPose& output,
                            const int32_t* humanReverseIndex, uint32_t firstNode);
// Every bound part of every node receives the pose's transform part; unbound slots are untouched.
void ValuesFromSkeletonPose(const Skeleton& skeleton, const SkeletonPose& pose,
                            const BoneValueBinding* bindings, ValueArray& values);
// The chain from node up to stopNode (exclusive) or a root, written root-first; map takes each node of
// skeleton to the node of the bound skeleton the bindings and the default pose belong to.
void SkeletonPoseChainFromValues(const Skeleton& skeleton, const SkeletonPose& defaultPose,
                                 const ValueArray& values, const BoneValueBinding* bindings,
                                 const int32_t* map, SkeletonPose& output, int32_t node, int32_t stopNode);
void ValuesFromSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& pose,
                                 const BoneValueBinding* bindings, const int32_t* map, ValueArray& values,
                                 int32_t node, int32_t stopNode);
} // namespace kinevra
