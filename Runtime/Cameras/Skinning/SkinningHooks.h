#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class GameObject;
class MeshGeometry;
class Object;
struct Matrix4x4f;

// What the animation module fills for a renderer whose bones come from an animator with an optimised
// hierarchy: mode 0 asks for skin matrices (relative to the root index, times the bind poses), mode 1 for
// the bones' world matrices.
struct BoneMatrixRequest
{
    Object* animator;
    const uint16_t* skeletonIndices;
    int32_t rootIndex;
    int32_t boneCount;
    // Referenced for the request; the function releases it.
    MeshGeometry* sharedMesh;
    int32_t mode;
    Matrix4x4f* output;
};

// Services the skinned renderers reach in libraries above them; all null until the player installs
// them, and then the renderers do without (the quality level's blend weights count as 4, no animator
// binds).
struct SkinnedMeshHooks
{
    // Bones per vertex of the quality level in force.
    int (*qualityBlendWeights)() = nullptr;
    // The animator on the game object or above it; null when there is none.
    Object* (*findAnimator)(GameObject& gameObject) = nullptr;
    // Skeleton indices of the name hashes; false (the module has logged why) when any has none.
    bool (*resolveBoneIndices)(Object* animator, const uint32_t* hashes, int count, uint16_t* out) = nullptr;
    // The animator's own job fence: the bone job waits for it and then takes its place.
    JobDoneFence* (*animatorFence)(Object* animator) = nullptr;
    // Fills the request's output; run as a job, or directly for world matrices.
    void (*boneMatrixJob)(BoneMatrixRequest* request) = nullptr;
};

const SkinnedMeshHooks& GetSkinnedMeshHooks();
void SetSkinnedMeshHooks(const SkinnedMeshHooks& hooks);
