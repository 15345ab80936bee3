/*
 * Builds bone matrices for a skinned mesh straight from an animator's skeleton pose, without going
 * through transforms. The job asks for a world-space pose, derives a matrix that takes world space
 * into the root bone's frame, and writes one matrix per requested bone. The pose comes from the
 * animator's evaluated output or, before that exists, from the avatar's default pose. It lives in
 * temporary job memory, so a successful query must be paired with a release.
 */
#include "Runtime/Animation/Avatar/AnimatedPoseSkinning.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBinding.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"

using namespace kinevra;

namespace
{
// Elements 0 to 2 form the first column and 12 to 14 the translation. The fourth row is dropped
// here, and StoreAffine writes it back as 0, 0, 0, 1.
SkeletonMatrix SkeletonMatrixFrom(const Matrix4x4f& m)
{
    SkeletonMatrix r;
    r.c0 = float4(m[0], m[1], m[2], 0);
    r.c1 = float4(m[4], m[5], m[6], 0);
    r.c2 = float4(m[8], m[9], m[10], 0);
    r.c3 = float4(m[12], m[13], m[14], 0);
    return r;
}

// The rotation columns with a zero fourth row and the translation with 1, whatever the source held.
void StoreAffine(const SkeletonMatrix& m, Matrix4x4f& out)
{
    const float4* columns[4] = {&m.c0, &m.c1, &m.c2, &m.c3};
    for (int c = 0; c < 4; ++c)
    {
        out[c * 4 + 0] = columns[c]->x;
        out[c * 4 + 1] = columns[c]->y;
        out[c * 4 + 2] = columns[c]->z;
        out[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

// Allocated under the temporary job label; ReleaseAnimatorSkinningPose has to use the same label
// to free it.
SkeletonPose* NewJobPose(const Skeleton& skeleton)
{
    memory::KinevraAllocator allocator(kMemTempJobAlloc);
    return CreateSkeletonPose(skeleton, allocator);
}
} // namespace

// A node outside the skeleton, such as -1, is no failure: the pose is still returned and
// nodeRotation stays the identity.
bool GetAnimatorSkinningPose(const Animator& animator, int32_t node, AnimatorSkinningPose& pose)
{
    // Cleared first, so a false return leaves null pointers and nothing to release.
    pose = AnimatorSkinningPose();
    const AnimatorAvatarRuntime& runtime = animator.GetAvatarRuntime();
    if (animator.GetHasTransformHierarchy() || runtime.avatarConstant == nullptr ||
        runtime.memory == nullptr || runtime.avatarConstant->m_AvatarSkeleton.IsNull())
        return false;
    const AvatarConstant& constant = *runtime.avatarConstant;
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    if (skeleton.m_Count == 0)
        return false;
    // All three are needed: the ready flag alone does not prove that an output pose is there to
    // read.
    const bool written = runtime.memory->m_SkeletonPoseOutputReady && runtime.output != nullptr &&
                         runtime.output->skeletonPose != nullptr;
    if (!written && constant.m_DefaultPose.IsNull())
        return false;
    SkeletonPose* global = NewJobPose(skeleton);
    if (global == nullptr)
        return false;
    const bool nodeValid = node >= 0 && uint32_t(node) < skeleton.m_Count;
    if (written)
    {
        const SkeletonPose& local = *runtime.output->skeletonPose;
        LocalPoseToGlobal(skeleton, local, *global);
        if (nodeValid)
            pose.nodeRotation = math::Normalize(GlobalRotationFromLocalPose(skeleton, local, node));
    }
    else
    {
        // Not yet written this frame: the default pose, standing where the animator is.
        SkeletonPose* local = NewJobPose(skeleton);
        if (local == nullptr)
        {
            ReleaseAnimatorSkinningPose(global);
            return false;
        }
        CopySkeletonPose(*constant.m_DefaultPose, *local);
        // Only node 0 is replaced; the nodes below it follow when local transforms are turned into
        // global ones. The change goes into a copy because the default pose belongs to the
        // avatar's constant.
        local->m_X[0] = runtime.memory->m_AvatarX;
        LocalPoseToGlobal(skeleton, *local, *global);
        if (nodeValid)
            pose.nodeRotation = math::Normalize(GlobalRotationFromLocalPose(skeleton, *local, node));
        ReleaseAnimatorSkinningPose(local);
    }
    // Both fields name the same block: global is the read-only view, temporary the pointer the
    // caller must release.
    pose.global = global;
    pose.temporary = global;
    return true;
}

void ReleaseAnimatorSkinningPose(SkeletonPose* temporary)
{
    memory::KinevraAllocator allocator(kMemTempJobAlloc);
    DestroySkeletonPose(temporary, allocator);
}

void AnimatedPoseSkinningJob(BoneMatrixRequest* request)
{
    const Animator* animator = static_cast<const Animator*>(request->animator);
    AnimatorSkinningPose pose;
    if (animator == nullptr || !GetAnimatorSkinningPose(*animator, request->rootIndex, pose))
    {
        LogReport(kLogModeError, animator != nullptr ? animator->GetInstanceID() : 0,
                  "no animated pose. thread failure.");
        for (int32_t i = 0; i < request->boneCount; ++i)
            request->output[i].SetIdentity();
        return;
    }
    const SkeletonPose& global = *pose.global;
    const bool raw = request->mode == 1;
    SkeletonMatrix toRoot;
    if (!raw && request->rootIndex >= 0 && uint32_t(request->rootIndex) < global.m_Count)
    {
        // Rotation and translation of the root only: its scale stays in the matrices.
        xform inverse;
        // The inverse of "rotate by q, then add t" is "rotate by the conjugate, then add
        // -(conjugate applied to t)"; the conjugate serves as inverse because nodeRotation was
        // normalized. An unrotated root at (2, 0, 0) gives the translation (-2, 0, 0), so a bone
        // at (5, 0, 0) lands at (3, 0, 0).
        inverse.q = math::Conj(pose.nodeRotation);
        const float3 t = global.m_X[request->rootIndex].t;
        inverse.t = math::Scale(math::Rotate(inverse.q, float3(t.x, t.y, t.z, 0)), -1.0f);
        toRoot = TransformToMatrix(inverse);
    }
    const dynamic_array<Matrix4x4f>* bindPoses =
        request->sharedMesh != nullptr ? &request->sharedMesh->bindPoses : nullptr;
    for (int32_t i = 0; i < request->boneCount; ++i)
    {
        const uint16_t node = request->skeletonIndices[i];
        // A bone mapped to no node of this skeleton gets the identity, so its output slot is still
        // written.
        if (node >= global.m_Count)
        {
            request->output[i].SetIdentity();
            continue;
        }
        SkeletonMatrix m = TransformToMatrix(global.m_X[node]);
        if (!raw)
        {
            m = ComposeMatrices(toRoot, m);
            // Bind poses are indexed by the bone's slot i, not by its skeleton node. The bind pose
            // acts first on a vertex, then the bone, then the step into the root's frame. A bone
            // beyond the list keeps its root-relative matrix.
            if (bindPoses != nullptr && size_t(i) < bindPoses->size())
                m = ComposeMatrices(m, SkeletonMatrixFrom((*bindPoses)[size_t(i)]));
        }
        StoreAffine(m, request->output[i]);
    }
    ReleaseAnimatorSkinningPose(pose.temporary);
}
