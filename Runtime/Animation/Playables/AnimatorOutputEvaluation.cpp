/*
 * Evaluates a list of weighted playables into one animation result, with the same loop serving a
 * root-motion pass and a pose pass. What differs between the passes sits in a table of steps:
 * begin clears the target, a member function evaluates the playable, end fills unwritten values
 * with defaults, and blend adds the target to the result. A single output at full weight writes
 * straight into the result, while other lists go through one temporary that is reused for each
 * output. Playables are bound, if needed, before they are evaluated.
 */
#include "Runtime/Animation/Playables/AnimatorOutputEvaluation.h"

#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

using namespace kinevra;

namespace
{
AnimationPlayable* ResolveAnimationPlayable(const PlayableHandle& handle)
{
    if (!handle.IsValid())
        return nullptr;
    Playable* playable = static_cast<Playable*>(handle.node->target);
    // The kind check is what makes the static_cast below valid, so it has to come first.
    if (playable == nullptr || playable->GetKind() != kPlayableKindAnimation)
        return nullptr;
    return static_cast<AnimationPlayable*>(playable);
}

void RootBegin(const AnimatorEvaluationConstant& constant, AnimatorEvaluationState& state,
               AnimationPassOutput& target)
{
    ResetAnimationPoseMotion(target);
    // The mask is cleared under the same condition that RootEnd tests before filling defaults;
    // change both together.
    if (constant.hasRootTransform || state.extraValue)
        SetValueArrayMask(*target.writtenMask, false);
}

void RootEnd(const AnimatorEvaluationConstant& constant, AnimatorEvaluationState& state,
             AnimationPassOutput& target)
{
    if (constant.hasRootTransform || state.extraValue)
        FillUnwrittenDefaults(constant, state, target);
}

void RootBlend(AnimatorEvaluationResult& result, const AnimatorEvaluationConstant& constant,
               AnimatorEvaluationState&, AnimationPassOutput& target, float weight)
{
    AnimationPassOutput& out = *result.output;
    if (out.motion != nullptr && target.motion != nullptr)
        MotionDeltaRecordBlend(*out.motion, *target.motion, kMotionForceRoot, constant.isHuman,
                               FullHumanPoseMask(), weight);
    const ValueArray* defaults = constant.context->defaultValues;
    if (defaults == nullptr)
        return;
    const int32_t position = constant.rootPositionIndex, rotation = constant.rootRotationIndex,
                  scale = constant.rootScaleIndex;
    if (constant.hasRootTransform)
    {
        // The result's bits for these three slots are cleared before every blend, so bits set by
        // an earlier output do not carry over.
        ClearTransformMask(position, rotation, scale, *out.writtenMask);
        BlendLayerTransform(position, rotation, scale, *defaults, *target.values, *target.writtenMask, false,
                            *out.values, *out.writtenMask, weight);
    }
}

void RootBlendWithExtra(AnimatorEvaluationResult& result, const AnimatorEvaluationConstant& constant,
                        AnimatorEvaluationState& state, AnimationPassOutput& target, float weight)
{
    RootBlend(result, constant, state, target, weight);
    const ValueArray* defaults = constant.context->defaultValues;
    // Tested again because RootBlend's early return on null defaults ends only that call.
    if (!state.extraValue || defaults == nullptr)
        return;
    AnimationPassOutput& out = *result.output;
    ClearFloatMask(*out.writtenMask);
    ValueArrayBlendLayerFloats(*defaults, *target.values, *target.writtenMask, false, *out.values,
                               *out.writtenMask, weight);
}

void PoseBegin(const AnimatorEvaluationConstant& constant, AnimatorEvaluationState&,
               AnimationPassOutput& target)
{
    ClearValueArrayMask(*target.writtenMask);
    if (constant.isHuman)
    {
        if (target.humanPose != nullptr)
            HumanPoseReset(*target.humanPose);
        if (target.humanPoseBase != nullptr)
            HumanPoseReset(*target.humanPoseBase);
        // Must be reset per output: PoseBlend reads this flag to decide whether the target's human
        // pose takes part.
        target.humanWritten = false;
    }
}

void PoseEnd(const AnimatorEvaluationConstant& constant, AnimatorEvaluationState& state,
             AnimationPassOutput& target)
{
    FillUnwrittenDefaults(constant, state, target);
}

void PoseBlend(AnimatorEvaluationResult& result, const AnimatorEvaluationConstant& constant,
               AnimatorEvaluationState&, AnimationPassOutput& target, float weight)
{
    AnimationPassOutput& out = *result.output;
    // An output that wrote no human pose is skipped, so the freshly reset pose in the target does
    // not dilute the result.
    if (constant.isHuman && target.humanWritten && out.humanPose != nullptr && target.humanPose != nullptr)
    {
        HumanPoseBlend(*out.humanPose, *target.humanPose, FullHumanPoseMask(), weight);
        if (out.humanPoseBase != nullptr && target.humanPoseBase != nullptr)
            HumanPoseBlend(*out.humanPoseBase, *target.humanPoseBase, FullHumanPoseMask(), weight);
        out.humanWritten = true;
    }
    if (constant.context->defaultValues != nullptr)
        ValueArrayBlendLayer(*constant.context->defaultValues, *target.values, *target.writtenMask, false,
                             *out.values, *out.writtenMask, weight);
}
} // namespace

const AnimatorPassSteps& GetRootMotionPassSteps()
{
    // The root-motion preparation belongs to the controller playable; no playable of this folder has one.
    static const AnimatorPassSteps steps{nullptr, RootBegin, RootBlendWithExtra, RootEnd,
                                         &AnimationPlayable::EvaluateRootMotion};
    return steps;
}

const AnimatorPassSteps& GetPosePassSteps()
{
    // The evaluate entry points to a virtual method, so calling it still reaches the playable's
    // own override.
    static const AnimatorPassSteps steps{nullptr, PoseBegin, PoseBlend, PoseEnd,
                                         &AnimationPlayable::EvaluatePose};
    return steps;
}

void FillUnwrittenDefaults(const AnimatorEvaluationConstant& constant, const AnimatorEvaluationState& state,
                           AnimationPassOutput& target)
{
    const ValueArray* defaults = constant.context != nullptr ? constant.context->defaultValues : nullptr;
    if (defaults == nullptr)
        return;
    // The mask serves as scratch here. With written 1,0,0 and binding 1,1,0, inverting gives 0,1,1
    // and the AND gives 0,1,0, so only the second value takes its default. The last inversion
    // leaves 1,0,1: defaulted slots stay unset, while slots outside the binding mask end up set.
    InvertValueArrayMask(*target.writtenMask);
    if (state.bindingMask != nullptr)
        AndValueArrayMask(*state.bindingMask, *target.writtenMask);
    ValueArrayCopyMasked(*defaults, *target.values, *target.writtenMask);
    InvertValueArrayMask(*target.writtenMask);
}

bool PlayableNeedsPreparation(const AnimationPlayable& playable)
{
    return playable.needsRebind || !playable.isBound;
}

// Binds a parent before its inputs and descends even through nodes that are already bound, since
// one further down may still need it.
void PreparePlayableTree(AnimationPlayable& playable, const AnimatorEvaluationConstant& constant)
{
    if (PlayableNeedsPreparation(playable) && constant.context != nullptr)
    {
        playable.Bind(*constant.context);
        playable.RequestBind(*constant.context);
    }
    const int32_t count = playable.GetInputCount();
    for (int32_t i = 0; i < count; ++i)
        if (AnimationPlayable* reached = playable.WalkInput(i))
            PreparePlayableTree(*reached, constant);
    playable.prepareAgain = false;
}

void EvaluateAnimatorOutputs(const AnimatorEvaluationConstant& constant, const AnimatorOutputEntry* outputs,
                             size_t outputCount, AnimatorEvaluationState& state,
                             AnimatorEvaluationResult& result, const AnimatorPassSteps& steps)
{
    if (constant.context == nullptr || constant.context->valueConstant == nullptr || result.output == nullptr)
        return;
    memory::KinevraAllocator allocator(kMemTempJobAlloc);
    // The weight must be exactly 1: a lone output at 0.5 still has to be blended through the
    // temporary.
    const bool direct = outputCount == 1 && outputs[0].weight == 1.0f;
    AnimationPassOutput* temporary = nullptr;
    if (!direct)
    {
        // The conditional applies to the whole OR, so motion is requested when there is root
        // motion or a human.
        temporary = CreateAnimationPoseOutput(
            *constant.context->valueConstant, constant.hasRootMotion || constant.isHuman ? 1u : 0u,
            constant.isHuman, constant.singleHumanPose ? 1u : 0u, allocator);
        if (temporary == nullptr)
            return;
    }
    for (size_t i = 0; i < outputCount; ++i)
    {
        AnimationPlayable* playable = ResolveAnimationPlayable(outputs[i].playable);
        if (playable == nullptr)
            continue;
        // Only the output's root is tested here; a stale node below a bound root is reached only
        // when the root's prepareAgain is set.
        if (PlayableNeedsPreparation(*playable) || playable->prepareAgain)
            PreparePlayableTree(*playable, constant);
        AnimationPassOutput& target = direct ? *result.output : *temporary;
        if (steps.prepare != nullptr)
            steps.prepare(constant, *playable);
        // Needed on each pass of the loop, because the temporary still holds the previous output's
        // values and mask.
        steps.begin(constant, state, target);
        AnimationPassOutputHolder holder{&target, 0};
        (playable->*steps.evaluate)(*constant.context, state.input, holder);
        // Accumulates over the outputs, so one that asks for foot IK is enough; the flag is not
        // cleared here.
        state.footIK |= holder.footIK;
        // Has to run before the blend, which reads the target's values and mask.
        steps.end(constant, state, target);
        if (!direct)
        {
            result.reference = state.reference;
            steps.blend(result, constant, state, target, outputs[i].weight);
        }
    }
    DestroyAnimationPoseOutput(temporary, allocator);
}
