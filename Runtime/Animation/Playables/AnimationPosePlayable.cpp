/*
 * Holds one copied pass output and plays it back in place of evaluating inputs. Bind allocates the
 * buffer, CapturePoses fills it when captureRequested is set, and the two evaluate passes copy it
 * out: root motion, the root transform and float values in the first, the remaining values and the
 * human pose in the second. Until a buffer exists both passes leave the output untouched.
 */
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"

#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

using namespace kinevra;

AnimationPosePlayable::~AnimationPosePlayable()
{
    // Unbind sets the pointer to null, so a release before destruction does not free the buffer
    // twice.
    DestroyAnimationPoseOutput(m_Captured, GetAllocator());
}

void AnimationPosePlayable::Bind(const AnimationBindingContext& context)
{
    if (!isBound && m_Captured == nullptr && context.valueConstant != nullptr)
        m_Captured = CreateAnimationPassOutput(context, GetAllocator());
    AnimationPlayable::Bind(context);
}

void AnimationPosePlayable::Unbind()
{
    // The captured pose is lost with the binding; after a rebind the playable needs a new request
    // to hold one again.
    DestroyAnimationPoseOutput(m_Captured, GetAllocator());
    m_Captured = nullptr;
    AnimationPlayable::Unbind();
}

void AnimationPosePlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                               const AnimationPassInput& input,
                                               AnimationPassOutputHolder& holder)
{
    if (m_Captured == nullptr)
        return;
    AnimationPassOutput& out = *holder.output;
    CopyAnimationPoseMotion(*m_Captured, out, kMotionForceRoot, context.isHuman, FullHumanPoseMask());
    if (context.hasTransforms)
    {
        CopyTransformMask(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex,
                          *m_Captured->writtenMask, *out.writtenMask);
        CopyTransformValues(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex,
                            *m_Captured->values, *out.values);
    }
    if (input.hasGenericValues)
    {
        OrFloatMask(*m_Captured->writtenMask, *out.writtenMask);
        ValueArrayCopyFloatsMasked(*m_Captured->values, *out.values, *m_Captured->writtenMask);
    }
    out.motionWritten = context.hasRootMotion;
}

void AnimationPosePlayable::EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput&,
                                         AnimationPassOutputHolder& holder)
{
    if (m_Captured == nullptr)
        return;
    AnimationPassOutput& out = *holder.output;
    // The masks are merged first, then the root is taken out before the copy: the root-motion pass
    // already placed it, and copying it here would write it again.
    OrValueArrayMask(*m_Captured->writtenMask, *out.writtenMask);
    if (context.hasTransforms)
        ClearTransformMask(context.rootPositionIndex, context.rootRotationIndex, context.rootScaleIndex,
                           *out.writtenMask);
    ValueArrayCopyMasked(*m_Captured->values, *out.values, *out.writtenMask);
    if (context.isHuman)
    {
        if (out.humanPose != nullptr && m_Captured->humanPose != nullptr)
            HumanPoseCopy(*out.humanPose, *m_Captured->humanPose, false);
        if (out.humanPoseBase != nullptr && m_Captured->humanPoseBase != nullptr)
            HumanPoseCopy(*out.humanPoseBase, *m_Captured->humanPoseBase, false);
        out.humanWritten = true;
        holder.footIK = reportFootIK ? 1 : 0;
    }
}

void AnimationPosePlayable::CapturePoses(const AnimationBindingContext& context,
                                         const AnimationPassOutput* output)
{
    // The request stays set while there is no output or no buffer, so a capture that could not be
    // made is tried at the next call.
    if (captureRequested && output != nullptr && m_Captured != nullptr)
    {
        CopyAnimationPoseOutput(*output, *m_Captured, kMotionForceRoot, true, FullHumanPoseMask());
        captureRequested = false;
    }
    AnimationPlayable::CapturePoses(context, output);
}
