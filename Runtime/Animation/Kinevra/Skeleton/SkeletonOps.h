#pragma once

#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"

// The skeleton library: poses of matrices, masks, node look-ups and index maps, and the moves between
// local poses (each node relative to its parent) and global ones (relative to the skeleton's root space).
// Space conversions may run in place (source and destination the same pose). Nodes are stored parent
// before child with node 0 the root; callers pass skeletons that hold to it.
namespace kinevra
{
// Columns c0..c2 hold the scaled rotation axes (w 0), c3 the translation.
struct SkeletonMatrix
{
    float4 c0{1, 0, 0, 0};
    float4 c1{0, 1, 0, 0};
    float4 c2{0, 0, 1, 0};
    float4 c3{0, 0, 0, 0};
};

struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMatrix> m_X;
};

// A transform named by the hash of its path, with a weight.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

static_assert(sizeof(SkeletonMatrix) == 64 && sizeof(SkeletonMatrixPose) == 16, "matrix pose layout");
static_assert(sizeof(SkeletonMaskElement) == 8 && sizeof(SkeletonMask) == 16, "skeleton mask layout");

// Creators give null when out of memory; destroyers ignore null.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);
SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements,
                                 memory::Allocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator);

// destination[indices[i]] = source[i]; every index names a destination element.
void ScatterSkeletonPose(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                         const int32_t* indices);
void SkeletonPoseToMatrixPose(const SkeletonPose& pose, SkeletonMatrixPose& matrixPose);
SkeletonMatrix TransformToMatrix(const xform& x);
// Keeps the shear a non-uniform parent scale puts on a rotated child.
SkeletonMatrix ComposeMatrices(const SkeletonMatrix& parent, const SkeletonMatrix& child);

// The first node with that ID, -1 when none.
int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id);
// indices[i] = the node of to with the ID of node i of from (from.m_Count entries).
void MapSkeletonNodesById(int32_t* indices, const Skeleton& from, const Skeleton& to);
// reverse (to.m_Count entries) from indices (from.m_Count entries); a later node wins a shared target.
void InvertNodeIndexMap(int32_t* reverse, const int32_t* indices, const Skeleton& from, const Skeleton& to);

void LocalPoseToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void LocalMatrixPoseToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local,
                             SkeletonMatrixPose& global);
// The globals of node and its ancestors up to stopNode; the global of stopNode's parent must be valid.
void LocalChainToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                        int32_t node, int32_t stopNode);
// The locals of node and its ancestors up to and including stopNode.
void GlobalChainToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                        int32_t node, int32_t stopNode);
// The same chains on rotations alone, normalised; t and s are neither read nor written.
void LocalChainToGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global,
                                int32_t node, int32_t stopNode);
void GlobalChainToLocalRotation(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local,
                                int32_t node, int32_t stopNode);
// The global rotation of node from a local pose, mirrored by each ancestor's negative scales; not normalised.
float4 GlobalRotationFromLocalPose(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// The sign vectors of the Euler-angle quaternion builders, two per rotation order.
extern const float4 kEulerSignTable[12];
} // namespace kinevra
