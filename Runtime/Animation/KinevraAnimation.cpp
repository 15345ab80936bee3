/*
 * Answers the engine's animation queries by checking the type of the object it is given and then
 * forwarding to the Animator, its avatar or the clip. The class keeps no state of its own, so the
 * calls don't depend on each other, except that an evaluator made here is given back through the
 * matching destroy call.
 */
#include "Runtime/Animation/KinevraAnimation.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBinding.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Core/Logging/LogMessage.h"

bool KinevraAnimation::MatchBones(Object& object, const uint32_t* boneHashes, int32_t count,
                                  uint16_t* indices)
{
    if (!object.Is<Animator>())
        return false;
    Animator& animator = static_cast<Animator&>(object);
    if (animator.GetHasTransformHierarchy())
        return false;
    const kinevra::AvatarConstant* constant = animator.GetAvatarConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    // An empty bone list counts as a match, but only once the animator has passed the checks
    // above.
    if (count <= 0)
        return true;
    const kinevra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = kinevra::FindSkeletonNodeById(skeleton, boneHashes[i]);
        // Stored before the test, so a bone without a node leaves 65535 (-1 cut to 16 bits) in its
        // slot. Entries after it aren't written, so the array is complete only when the result is
        // true.
        indices[i] = uint16_t(node);
        if (node == -1)
        {
            const Avatar* avatar = animator.GetAvatar();
            LogReport(
                kLogModeError, avatar != nullptr ? avatar->GetInstanceID() : 0,
                "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar "
                "is generated in optimized mode, or if the Avatar is valid for the attached "
                "SkinnedMeshRenderer.",
                avatar != nullptr ? avatar->GetName() : "NULL");
            return false;
        }
    }
    return true;
}

JobDoneFence* KinevraAnimation::GetEvaluationFence(Object& object)
{
    if (!object.Is<Animator>())
        return nullptr;
    // The fence is the animator's to hand out: the caller chains its own job after it and stores that
    // job's fence in its place.
    const Animator& animator = static_cast<const Animator&>(object);
    return &const_cast<AnimatorAvatarRuntime&>(animator.GetAvatarRuntime()).evaluationFence;
}

IAnimatedPropertyEvaluator* KinevraAnimation::CreateAnimatedPropertyEvaluator(Object* clip, void* target)
{
    if (clip == nullptr || !clip->Is<AnimationClip>())
        return nullptr;
    return AnimatedPropertyEvaluator::Create(&static_cast<AnimationClip*>(clip)->m_FloatCurves, target);
}

void KinevraAnimation::DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator)
{
    if (evaluator == nullptr)
        return;
    // Clearing the caller's pointer keeps it from being used or destroyed a second time.
    AnimatedPropertyEvaluator::Destroy(*evaluator);
    *evaluator = nullptr;
}
