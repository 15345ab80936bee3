/*
 * Blends the poses of weighted inputs in two passes, root motion and pose, and rearranges the
 * inputs of a state machine's mixer when a transition ends or is interrupted. Both passes run
 * through Mix, which counts the contributing inputs, then clears the output, hands over to the
 * only input, or has each input write to a scratch output and sums the results. The scratch
 * buffers last from one evaluation to the next and are rebuilt when the binding layout differs.
 * The state machine part moves playables between three slots, and m_PoseIndex tells which of the
 * two layouts holds.
 */
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"

#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"

using namespace kinevra;

namespace
{
// Clears the root values to be the start of a weighted sum. The rotation becomes four zeros, not
// the identity, because an identity would count as a contribution of its own. A negative index
// means the binding has no such root value.
void ZeroRootTransform(const AnimationBindingContext& context, ValueArray& values)
{
    if (context.rootPositionIndex >= 0)
        values.m_PositionValues[context.rootPositionIndex] = float3(0, 0, 0, 0);
    if (context.rootRotationIndex >= 0)
        values.m_QuaternionValues[context.rootRotationIndex] = float4(0, 0, 0, 0);
    if (context.rootScaleIndex >= 0)
        values.m_ScaleValues[context.rootScaleIndex] = float3(0, 0, 0, 0);
}

void ZeroFloats(ValueArray& values)
{
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues[i] = 0;
}

// A human binding carries motion even without root motion. Mix asks this when clearing,
// accumulating and finishing the motion, and the three must agree, or a sum would start from old
// data or stay unfinished.
bool MixerCarriesMotion(const AnimationBindingContext& context)
{
    return context.hasRootMotion || context.isHuman;
}
} // namespace

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    FreeScratch();
}

void AnimationMixerPlayable::Bind(const AnimationBindingContext& context)
{
    // A failure here goes unreported, as Mix calls PrepareScratch again before each blend.
    if (!isBound)
        PrepareScratch(context);
    AnimationPlayable::Bind(context);
}

void AnimationMixerPlayable::Unbind()
{
    FreeScratch();
    AnimationPlayable::Unbind();
}

// Returns true once both buffers match the context. The value constant is compared by pointer, not
// by content, together with the three flags.
bool AnimationMixerPlayable::PrepareScratch(const AnimationBindingContext& context)
{
    if (m_Scratch != nullptr && m_ScratchConstant == context.valueConstant &&
        m_ScratchMotion == context.hasRootMotion && m_ScratchHuman == context.isHuman &&
        m_ScratchSingle == context.singleHumanPose)
        return true;
    FreeScratch();
    if (context.valueConstant == nullptr)
        return false;
    m_Scratch = CreateAnimationPassOutput(context, GetAllocator());
    m_Weights = CreateValueArrayWeight(*context.valueConstant, GetAllocator());
    if (m_Scratch == nullptr || m_Weights == nullptr)
    {
        // One of the two may have been created, so both go through the same release and the next
        // call starts afresh.
        FreeScratch();
        return false;
    }
    m_ScratchConstant = context.valueConstant;
    m_ScratchMotion = context.hasRootMotion;
    m_ScratchHuman = context.isHuman;
    m_ScratchSingle = context.singleHumanPose;
    return true;
}

// Runs on unbind, on rebuild and in the destructor, so the pointers are nulled to keep a later
// call from freeing the same buffers again. Without a scratch output, PrepareScratch can't take
// its early return.
void AnimationMixerPlayable::FreeScratch()
{
    DestroyAnimationPoseOutput(m_Scratch, GetAllocator());
    DestroyValueArrayWeight(m_Weights, GetAllocator());
    m_Scratch = nullptr;
    m_Weights = nullptr;
    m_ScratchConstant = nullptr;
}

void AnimationMixerPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                                const AnimationPassInput& input,
                                                AnimationPassOutputHolder& output)
{
    Mix(Pass::kRootMotion, context, input, output);
}

void AnimationMixerPlayable::EvaluatePose(const AnimationBindingContext& context,
                                          const AnimationPassInput& input, AnimationPassOutputHolder& output)
{
    Mix(Pass::kPose, context, input, output);
}

// Evaluates one pass into holder. The root motion pass handles motion, the root transform and, on
// request, the floats; the pose pass handles the whole value array and the human poses.
void AnimationMixerPlayable::Mix(Pass pass, const AnimationBindingContext& context,
                                 const AnimationPassInput& input, AnimationPassOutputHolder& holder)
{
    AnimationPassOutput& out = *holder.output;
    const int32_t count = GetInputCount();
    int32_t activeCount = 0;
    AnimationPlayable* single = nullptr;
    float singleWeight = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Input& slot = GetInput(i);
        // Written as a negated test so that a NaN weight is skipped along with zero and negative
        // ones. The blending loop below repeats the same conditions, so both loops pick the same
        // inputs.
        if (slot.source == nullptr || !(slot.weight > 0))
            continue;
        if (AnimationPlayable* reached = WalkInput(i))
        {
            ++activeCount;
            single = reached;
            singleWeight = slot.weight;
        }
    }

    const int32_t position = context.rootPositionIndex, rotation = context.rootRotationIndex,
                  scale = context.rootScaleIndex;
    if (activeCount == 0)
    {
        if (pass == Pass::kRootMotion)
        {
            // Only the parts this pass is responsible for are marked unwritten; the pose pass
            // clears the whole mask.
            if (context.hasTransforms)
                ClearTransformMask(position, rotation, scale, *out.writtenMask);
            if (input.hasGenericValues)
                ClearFloatMask(*out.writtenMask);
            ResetAnimationPoseMotion(out);
        }
        else
        {
            ClearValueArrayMask(*out.writtenMask);
            ResetAnimationPoseHuman(out);
        }
        return;
    }
    // A lone input at full weight writes straight into the caller's holder, with no scratch and no
    // blending. A lone input at 0.5 must take the long way, since the defaults have to supply the
    // other half.
    if (activeCount == 1 && singleWeight == 1.0f)
    {
        if (pass == Pass::kRootMotion)
            single->EvaluateRootMotion(context, input, holder);
        else
            single->EvaluatePose(context, input, holder);
        return;
    }
    if (!PrepareScratch(context))
        return;

    // begin
    if (pass == Pass::kRootMotion)
    {
        if (MixerCarriesMotion(context) && out.motion != nullptr)
            MotionDeltaRecordClearForAccumulation(*out.motion);
        if (context.hasTransforms)
            ZeroRootTransform(context, *out.values);
        if (input.hasGenericValues)
            ZeroFloats(*out.values);
    }
    else
    {
        ClearValueArrayMask(*out.writtenMask);
        if (context.isHuman)
        {
            if (out.humanPose != nullptr)
                HumanPoseZero(*out.humanPose);
            if (out.humanPoseBase != nullptr)
                HumanPoseZero(*out.humanPoseBase);
        }
    }
    // The weights are kept between passes, so the totals of the previous pass must go before
    // anything is added.
    ClearValueArrayWeight(*m_Weights);

    const bool withFeet = context.isHuman;
    float sum = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Input& slot = GetInput(i);
        if (slot.source == nullptr || !(slot.weight > 0))
            continue;
        AnimationPlayable* reached = WalkInput(i);
        if (reached == nullptr)
            continue;
        const float w = slot.weight;
        AnimationPassOutput& temp = *m_Scratch;
        // Each input starts from nothing written, so one input's values never count for the next.
        ClearValueArrayMask(*temp.writtenMask);
        temp.motionWritten = false;
        temp.humanWritten = false;
        // The holder starts with no foot IK, so a flag found in it afterwards comes from this
        // input.
        AnimationPassOutputHolder tempHolder{&temp, 0};
        if (pass == Pass::kRootMotion)
        {
            reached->EvaluateRootMotion(context, input, tempHolder);
            out.motionWritten = out.motionWritten || temp.motionWritten;
            if (MixerCarriesMotion(context) && out.motion != nullptr && temp.motion != nullptr)
                MotionDeltaRecordAccumulate(*out.motion, *temp.motion, kMotionForceRoot, withFeet,
                                            input.humanMask, w);
            if (context.hasTransforms)
                AccumulateTransform(position, rotation, scale, *temp.values, *temp.writtenMask, *out.values,
                                    *out.writtenMask, *m_Weights, w);
            if (input.hasGenericValues)
                ValueArrayAccumulateFloats(*temp.values, *temp.writtenMask, *out.values, *out.writtenMask,
                                           *m_Weights, w);
        }
        else
        {
            reached->EvaluatePose(context, input, tempHolder);
            ValueArrayAccumulate(*temp.values, *temp.writtenMask, *out.values, *out.writtenMask, *m_Weights,
                                 w);
            if (context.isHuman)
            {
                // Flags are combined with OR: one input asking for foot IK is enough, whatever its
                // weight.
                holder.footIK |= tempHolder.footIK;
                out.humanWritten = out.humanWritten || temp.humanWritten;
                if (out.humanPose != nullptr && temp.humanPose != nullptr)
                    HumanPoseAccumulate(*out.humanPose, *temp.humanPose, w);
                if (out.humanPoseBase != nullptr && temp.humanPoseBase != nullptr)
                    HumanPoseAccumulate(*out.humanPoseBase, *temp.humanPoseBase, w);
            }
        }
        // Inputs of 0.3 and 0.5 give 0.8. This total serves the motion and human poses, while
        // m_Weights keeps the totals for the value array.
        sum += w;
    }

    // finish
    const ValueArray* defaults = input.additive ? nullptr : input.Defaults(context);
    // An additive pass has null defaults here; otherwise they fill in for weight the inputs did
    // not supply, such as 0.2 when the inputs add up to 0.8.
    if (pass == Pass::kRootMotion)
    {
        if (context.hasTransforms)
            CompleteTransformWithDefault(position, rotation, scale, defaults, *out.writtenMask, *m_Weights,
                                         *out.values);
        if (input.hasGenericValues)
            ValueArrayCompleteFloatsWithDefault(defaults, *out.writtenMask, *m_Weights, *out.values);
        if (MixerCarriesMotion(context) && out.motion != nullptr)
            MotionDeltaRecordAccumulateEnd(*out.motion, kMotionForceRoot, withFeet, input.humanMask, &sum);
    }
    else
    {
        ValueArrayCompleteWithDefault(defaults, *out.writtenMask, *m_Weights, *out.values);
        if (context.isHuman)
        {
            if (out.humanPose != nullptr)
                HumanPoseAccumulateEnd(*out.humanPose, sum);
            if (out.humanPoseBase != nullptr)
                HumanPoseAccumulateEnd(*out.humanPoseBase, sum);
        }
    }
}

// Goes by slot, not by layout: while an interruption shows, asking for the current state returns
// the pose in input 0.
Playable* AnimationStateMachineMixerPlayable::GetStateMixer(bool current) const
{
    const int32_t index = current ? 0 : 1;
    return index < GetInputCount() ? GetInput(index).source : nullptr;
}

Playable* AnimationStateMachineMixerPlayable::GetInterruptionPose() const
{
    return m_PoseIndex >= 0 && m_PoseIndex < GetInputCount() ? GetInput(m_PoseIndex).source : nullptr;
}

namespace
{
void ClearTopologyFlag(Playable* playable)
{
    if (playable != nullptr && playable != kOutputClaimedMarker &&
        playable->GetKind() == kPlayableKindAnimation)
        static_cast<AnimationPlayable*>(playable)->topologyChanged = false;
}
} // namespace

// Expects the slot to be detached already. A null source leaves it empty, yet the mixer's own flag
// is still cleared, which also covers the detaching before it.
void AnimationStateMachineMixerPlayable::Rewire(int32_t index, Playable* source)
{
    if (source != nullptr)
        Playable::Connect(source, this, 0, index);
    ClearTopologyFlag(source);
    topologyChanged = false;
}

void AnimationStateMachineMixerPlayable::EndTransition()
{
    if (GetInputCount() < 3)
        return;
    // Read before detaching, because the slots no longer give these playables afterwards.
    Playable* current = GetInput(0).source;
    Playable* next = GetInput(1).source;
    // Normal layout: the two states swap slots and the pose stays in input 2.
    if (m_PoseIndex != 0)
    {
        for (int32_t i : {0, 1})
        {
            Playable* old = GetInput(i).source;
            DetachInput(*this, i);
            ClearTopologyFlag(old);
        }
        Rewire(0, next);
        Rewire(1, current);
        if (AnimationPlayable* previous = WalkInput(1))
        {
            const int32_t count = previous->GetInputCount();
            // Empties the finished state, now in input 1, but leaves its last input alone: of
            // three inputs, 0 and 1 lose their weight and any clip, and 2 is untouched.
            for (int32_t i = 0; i + 1 < count; ++i)
            {
                previous->SetInputWeight(i, 0.0f);
                if (AnimationClipPlayable* clip =
                        dynamic_cast<AnimationClipPlayable*>(previous->WalkInput(i)))
                    clip->SetClip(nullptr);
            }
        }
    }
    else
    {
        // Interrupted layout: input 0 holds the pose and input 2 the earlier current state.
        // Rotating all three restores the normal order, with the next state as current.
        Playable* pose = current;
        Playable* previous = GetInput(2).source;
        for (int32_t i : {0, 1, 2})
        {
            Playable* old = GetInput(i).source;
            DetachInput(*this, i);
            ClearTopologyFlag(old);
        }
        Rewire(0, next);
        Rewire(1, previous);
        Rewire(2, pose);
        // Stored after the rewiring with release order, so a thread that reads 2 through
        // GetPoseIndex also sees the new connections.
        m_PoseIndex.store(2, std::memory_order_release);
        if (AnimationPosePlayable* posePlayable = dynamic_cast<AnimationPosePlayable*>(pose))
            posePlayable->reportFootIK = false;
    }
    // In both layouts the outgoing state is now in 1 and the pose in 2; at zero weight Mix skips
    // them.
    SetInputWeight(1, 0.0f);
    SetInputWeight(2, 0.0f);
}

// Swaps the pose into input 0 and parks the current state in input 2 at zero weight, while the
// next state stays in input 1. It expects the normal layout, which UpdateInterruption checks
// first.
void AnimationStateMachineMixerPlayable::BeginInterruption(bool reportFootIK)
{
    if (GetInputCount() < 3)
        return;
    Playable* pose = GetInput(m_PoseIndex).source;
    Playable* current = GetInput(0).source;
    if (AnimationPosePlayable* posePlayable = dynamic_cast<AnimationPosePlayable*>(pose))
        posePlayable->reportFootIK = reportFootIK;
    for (int32_t i : {0, GetPoseIndex()})
    {
        Playable* old = GetInput(i).source;
        DetachInput(*this, i);
        ClearTopologyFlag(old);
    }
    Rewire(0, pose);
    Rewire(2, current);
    SetInputWeight(2, 0.0f);
    m_PoseIndex.store(0, std::memory_order_release);
}

// Acts only when the request and the layout disagree, so repeating the same request does nothing.
// A plain transition, with false and the pose in input 2, is not ended here; that takes a direct
// call to EndTransition.
void AnimationStateMachineMixerPlayable::UpdateInterruption(bool interrupted, bool reportFootIK)
{
    if (interrupted && m_PoseIndex != 0)
        BeginInterruption(reportFootIK);
    else if (!interrupted && m_PoseIndex == 0)
        EndTransition();
}
