/*
 * Connects skinned meshes to the Animator through function pointers in a SkinnedMeshHooks table,
 * with each Animator passed as a plain Object pointer. The lookup, bone matching and fence
 * functions here fetch the animation module on every call, so its absence yields null or false.
 */
#include "Classes/Startup/SkinnedMeshAnimatorHooks.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatar/AnimatedPoseSkinning.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
Object* FindAnimatorAtOrAbove(GameObject& gameObject)
{
    if (GetIAnimation() == nullptr)
        return nullptr;
    // The walk starts at the object itself, so its own Animator wins over one on a parent. An
    // object without a Transform yields null.
    for (Transform* at = gameObject.QueryComponent<Transform>(); at != nullptr; at = at->GetParent())
    {
        if (Animator* animator = at->GetGameObject().QueryComponent<Animator>())
            return animator;
    }
    return nullptr;
}

bool ResolveAnimatorBoneIndices(Object* animator, const uint32_t* hashes, int count, uint16_t* out)
{
    IAnimation* animation = GetIAnimation();
    // The && chain short-circuits, so with a null module or animator the result is false and out
    // stays unwritten.
    return animation != nullptr && animator != nullptr &&
           animation->MatchBones(*animator, hashes, count, out);
}

JobDoneFence* AnimatorEvaluationFence(Object* animator)
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || animator == nullptr)
        return nullptr;
    return animation->GetEvaluationFence(*animator);
}
} // namespace

void FillSkinnedMeshAnimatorHooks(SkinnedMeshHooks& hooks)
{
    hooks.findAnimator = &FindAnimatorAtOrAbove;
    hooks.resolveBoneIndices = &ResolveAnimatorBoneIndices;
    hooks.animatorFence = &AnimatorEvaluationFence;
    hooks.boneMatrixJob = &AnimatedPoseSkinningJob;
}
