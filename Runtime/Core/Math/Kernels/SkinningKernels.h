#pragma once

#include <cstdint>

struct Matrix4x4f;

struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};
static_assert(sizeof(BoneWeights2) == 16);

// Also the per-vertex skin record that meshes serialize.
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneWeights4) == 32);

// Linear-blend skinning. Vertices are position (12 bytes), position and normal (24) or position, normal
// and tangent (40), the same layout in and out; inEnd is inBegin plus a whole number of vertices. Weights
// are used as stored; every bone index must address a matrix of boneMatrices. Touch only their arguments,
// so several may run at once on different outputs.
void SkinVertices1Bone(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                       const int32_t* influences, void* out);
void SkinVertices1BoneNormal(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                             const int32_t* influences, void* out);
void SkinVertices1BoneNormalTangent(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                                    const int32_t* influences, void* out);
void SkinVertices2Bones(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                        const BoneWeights2* influences, void* out);
void SkinVertices2BonesNormal(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                              const BoneWeights2* influences, void* out);
void SkinVertices2BonesNormalTangent(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                                     const BoneWeights2* influences, void* out);
void SkinVertices4Bones(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                        const BoneWeights4* influences, void* out);
void SkinVertices4BonesNormal(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                              const BoneWeights4* influences, void* out);
void SkinVertices4BonesNormalTangent(const Matrix4x4f* boneMatrices, const void* inBegin, const void* inEnd,
                                     const BoneWeights4* influences, void* out);

// One skinning job as the skinned-mesh update prepares it.
struct SkinningJobRecord
{
    int32_t bonesPerVertex;
    int32_t inStride;
    const void* inVertices;
    void* outVertices;
    // int32_t bone indices, BoneWeights2 or BoneWeights4 for 1, 2 or 4 bones.
    const void* influences;
    const Matrix4x4f* boneMatrices;
    // Byte 0: has normals; byte 1: has tangents; high 32 bits: vertex count.
    uint64_t flagsAndCount;
};

// Runs the kernel for the job's bone count and attribute set. False, doing nothing, for tangents without
// normals and for a stride that is not the kernel's vertex size; true without work for other bone counts.
bool DispatchSkinningKernel(const SkinningJobRecord& job);
