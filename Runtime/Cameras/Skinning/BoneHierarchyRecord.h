#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <cstdint>

class SkinnedMeshRenderer;
struct TransformHierarchy;

// What a worker needs to compute a skinned renderer's root matrix, bone matrices and bounds straight from
// its Transform hierarchy's arrays: one block, the header followed by its arrays. The node list holds the
// bones and their ancestors, each after its parent; node 0 stands for the space above the hierarchy root.
struct BoneHierarchyRecord
{
    bool animatorBones;
    bool skinned;
    bool severalBonesPerVertex;
    bool anyBone;
    bool offscreenBounds;
    // Instance ID of the GameObject of the bones' lowest common ancestor: renderers sharing a skeleton
    // share it.
    int32_t key;
    TransformHierarchy* hierarchy;
    int32_t rendererIndex;
    int32_t rootIndex;
    int32_t nodeCount;
    int32_t boneCount;
    int32_t boundsCount;
    int32_t* nodeParents;
    int32_t* nodeTransforms;
    int32_t* boneMap;
    int32_t* boundsBones;
    AABB* bounds;
    AABB cachedBounds;
};

// Null while the record cannot be built: stored bounds it would read not yet computed on the main thread, the root bone or a bone
// in another hierarchy, or per-bone bounds that do not fit the bones.
BoneHierarchyRecord* BuildBoneHierarchyRecord(SkinnedMeshRenderer& renderer);
void FreeBoneHierarchyRecord(BoneHierarchyRecord* record);

// Each bone's world matrix, composed down the node list; a missing bone gets the identity.
void CalculateBoneWorldMatricesFromRecord(const BoneHierarchyRecord& record, Matrix4x4f* out);
// palette[i] = root x bone world matrix x bind pose, as the renderer computes it from its Transforms.
void CalculateSkinMatricesFromRecord(const BoneHierarchyRecord& record, const Matrix4x4f& root,
                                     const Matrix4x4f* bindPoses, Matrix4x4f* out, int count);
// The world matrix, transform type and local bounds the renderer's main-thread update gives.
void CalculateTransformInfoFromRecord(const BoneHierarchyRecord& record, Matrix4x4f& world, uint32_t& type,
                                      AABB& localBounds);

// Bucket of a record key among 1024.
uint32_t SkeletonKeyBucket(int32_t key);
