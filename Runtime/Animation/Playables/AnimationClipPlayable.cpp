/*
 * Plays one clip into the buffers of an animator's passes and reports the stretch of clip time it
 * covered for events. Bind looks up the clip's bindings and allocates the evaluation cache, the
 * sample buffer and a saved motion record. EvaluateRootMotion samples the clip at the previous and
 * the current time and leaves the samples, the cycle time and the motion behind; EvaluatePose
 * reuses them without sampling again, so it must run second, with the time unchanged in between.
 * SetTime and AdvanceTime keep the previous time, from which both the motion and the event range
 * start. A null m_Constant marks the unbound state throughout.
 */
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/ClipEvaluationSteps.h"

#include <cmath>
#include <cstring>

using namespace kinevra;

namespace kinevra
{
xform ExpressInRootSpace(const xform& root, const xform& target)
{
    return math::InverseCompose(root, target);
}
} // namespace kinevra

namespace
{
// 32 + 32 + 6 = 70 bits. The motion record is saved with this full mask; the narrowing to the
// layer's body parts comes later, when EvaluatePose copies it out with input.humanMask.
constexpr HumanPoseMask kEveryHumanBit{{~0u, ~0u, 63u}};

// A clip's root transform at sampled values, through the root slots' bindings.
xform BoundRootTransform(const AnimationBindingContext& context, const ClipValueBindings& bindings,
                         const float* s)
{
    // A part without a binding keeps the value that xform starts with.
    xform x;
    // -1 stands for a missing table, an unbound slot or a table entry that is itself -1, so the
    // callers need one test for all three.
    auto binding = [](const int16_t* table, int32_t slot)
    { return table != nullptr && slot != -1 ? table[slot] : -1; };
    if (const int32_t b = binding(bindings.positions, context.rootPositionIndex); b != -1)
        x.t = float3(s[b], s[b + 1], s[b + 2], 0);
    // Quaternion curves take precedence over Euler curves for the same slot. Both results are
    // normalized, because four components sampled one by one need not form a unit quaternion.
    if (const int32_t b = binding(bindings.quaternions, context.rootRotationIndex); b != -1)
        x.q = math::Normalize(float4(s[b], s[b + 1], s[b + 2], s[b + 3]));
    else if (const int32_t e = binding(bindings.eulers, context.rootRotationIndex); e != -1)
        x.q = math::Normalize(EulerDegreesToQuaternion(float3(s[e], s[e + 1], s[e + 2]),
                                                       bindings.eulerOrders[context.rootRotationIndex]));
    if (const int32_t b = binding(bindings.scales, context.rootScaleIndex); b != -1)
        x.s = float3(s[b], s[b + 1], s[b + 2], 0);
    return x;
}

void CopyGenericMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    // Floats go through the shared helper. Ints are copied up to the shorter of the two counts:
    // with 5 ints in the destination and 3 in the source, flags 3 and 4 keep their old state.
    CopyFloatMask(source, destination);
    for (uint32_t i = 0; i < destination.m_IntCount && i < source.m_IntCount; ++i)
        destination.m_IntValues[i] = source.m_IntValues[i];
}

void ScaleMotionVectors(MotionDeltaRecord& record)
{
    // Turns rates into amounts for the step: a velocity of 2 over an elapsed time of 0.5 becomes
    // 1. It works in place, so a second call on the same record would scale twice.
    const float k = record.elapsedTime;
    record.velocity = math::Scale(record.velocity, k);
    record.angularVelocity = math::Scale(record.angularVelocity, k);
}

// The clip-time rule on a time in seconds, for event windows.
float EventClipTime(const ClipMuscleConstant* constant, bool loop, float seconds, float length,
                    bool backwards, float cycleOffset, float speed, float& cycles)
{
    // A clip of length 0 divides by 1, which avoids a division by zero and passes the seconds on
    // as they are.
    const float divisor = length == 0.0f ? 1.0f : length;
    const float start = constant != nullptr ? constant->m_StartTime : 0.0f;
    const float stop = constant != nullptr ? constant->m_StopTime : 0.0f;
    // The call needs this variable, but its value is not handed on; callers get the clip time as
    // the result and the loop count through cycles.
    float normalized = 0;
    return ClipTimeFromNormalized(loop, normalized, cycles, backwards, seconds / divisor, start, stop,
                                  cycleOffset, speed);
}
} // namespace

AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeBoundState();
}

AnimationClip* AnimationClipPlayable::GetClip() const
{
    return m_Clip;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    // Setting the clip that is already there returns early, so it costs no rebind.
    if (clip == GetClip())
        return;
    m_Clip = clip;
    MarkNeedsRebind();
}

Object* AnimationClipPlayable::GetAsset() const
{
    return GetClip();
}

void AnimationClipPlayable::SetTime(double time)
{
    // Must be read before the base class moves the time; afterwards both times would be equal and
    // the step would hold neither motion nor events.
    m_PreviousClipTime = static_cast<float>(GetTime());
    Playable::SetTime(time);
}

double AnimationClipPlayable::AdvanceTime(double delta)
{
    // While kFlagTimeSet is on, the previous time, the event flags and the first-frame state stay
    // as they are, so a previous time stored by SetTime is not overwritten here.
    if ((GetFlags() & kFlagTimeSet) == 0)
    {
        m_PreviousClipTime = static_cast<float>(GetTime());
        eventFlags = kEventsPlain;
        // Leaving state 0 takes a non-zero step, but leaving state 1 takes just another call.
        // Steps of 0, 0.1 and 0 give the states 0, 1 and 2, and kEventsEntered is set in the
        // second call alone.
        if (firstFrameState == 1)
            firstFrameState = 2;
        else if (delta != 0.0 && firstFrameState == 0)
        {
            eventFlags = kEventsEntered;
            firstFrameState = 1;
        }
    }
    return Playable::AdvanceTime(delta);
}

void AnimationClipPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (AnimationClip* clip = GetClip())
        clips.push_back(clip);
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<Playable*>& playables)
{
    // The playable lists itself even when it has no clip, whereas CollectClips skips a null clip.
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

void AnimationClipPlayable::FreeBoundState()
{
    // Also runs on a half-built state from Bind and again from Unbind or the destructor, so the
    // pointers are nulled after freeing. m_Constant and m_Bindings are not owned and are merely
    // dropped; nulling m_Constant is what sends both passes down their unbound path.
    DestroyClipEvaluationCache(m_ClipMemory, GetAllocator());
    DestroyClipValueBuffer(m_ClipOutput, GetAllocator());
    GetAllocator().Deallocate(m_SavedMotion);
    m_ClipMemory = nullptr;
    m_ClipOutput = nullptr;
    m_SavedMotion = nullptr;
    m_Constant = nullptr;
    m_Bindings = nullptr;
}

void AnimationClipPlayable::Bind(const AnimationBindingContext& context)
{
    // Guards against allocating the buffers a second time. The base call at the end runs in either
    // case.
    if (!isBound)
    {
        AnimationClip* clip = GetClip();
        const AnimationClipBindingEntry* entry = nullptr;
        // Entries are matched by clip pointer and the first match wins. A null clip skips the
        // search altogether.
        for (uint32_t i = 0; clip != nullptr && i < context.clipEntryCount; ++i)
            if (context.clipEntries[i].clip == clip)
            {
                entry = &context.clipEntries[i];
                break;
            }
        const ClipMuscleConstant* constant = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        // Without an entry or clip data nothing is allocated and m_Constant stays null, which the
        // passes treat as an unbound clip.
        if (entry != nullptr && constant != nullptr && !constant->m_Clip.IsNull())
        {
            m_HasMotionCurves |= ClipHasMotionCurves(*constant) || ClipHasRootCurves(*constant);
            m_HasHumanCurves |= ClipHasHumanCurves(*constant);
            const Clip& curves = *constant->m_Clip;
            const uint32_t count =
                context.transformsComplete ? entry->boundValueCount : GetClipCurveCount(curves);
            m_ClipMemory = CreateClipEvaluationCache(curves, count, GetAllocator());
            m_ClipOutput = CreateClipValueBuffer(curves, GetAllocator());
            bool complete =
                m_ClipMemory != nullptr && (m_ClipOutput != nullptr || GetClipCurveCount(curves) == 0);
            // EvaluatePose dereferences m_SavedMotion under these same two flags, so they must not
            // change while the playable stays bound. The reset gives the record a defined content
            // before the first root motion pass.
            if (complete && (context.hasRootMotion || context.isHuman))
            {
                m_SavedMotion = NewRecords<MotionDeltaRecord>(GetAllocator(), 1);
                complete = m_SavedMotion != nullptr;
                if (complete)
                    MotionDeltaRecordReset(*m_SavedMotion);
            }
            // All or nothing: m_Constant is set once each needed buffer exists, and a failed
            // allocation frees the others. The passes can therefore test m_Constant alone.
            if (complete)
            {
                m_Constant = constant;
                // Points into the context's entry array, so that array has to outlive the binding.
                m_Bindings = entry;
            }
            else
                FreeBoundState();
        }
    }
    AnimationPlayable::Bind(context);
}

void AnimationClipPlayable::Unbind()
{
    FreeBoundState();
    AnimationPlayable::Unbind();
}

MuscleClipInput AnimationClipPlayable::MakeClipInput(const AnimationBindingContext& context) const
{
    const AnimationClip* clip = GetClip();
    const float length = clip != nullptr ? clip->GetAverageDuration() : 0.0f;
    MuscleClipInput input;
    // Both times are handed over in clip lengths: 3 seconds into a clip of 2 seconds gives 1.5. A
    // missing clip or a length of 0 gives 0 instead of dividing.
    input.time = length != 0.0f ? static_cast<float>(GetTime()) / length : 0.0f;
    input.previousTime = length != 0.0f ? m_PreviousClipTime / length : 0.0f;
    input.speed = speed;
    input.mirror = mirror;
    input.cycleOffset = cycleOffset;
    input.includeCycles = context.useTableCounts;
    input.removeStartOffset = removeStartOffset;
    return input;
}

const ValueArray* AnimationClipPlayable::UnboundSource(const AnimationBindingContext& context,
                                                       const AnimationPassInput& input) const
{
    // Current values serve as the source only when defaults are not written, the layer is not
    // additive and such values were passed in. An additive layer falls back to the defaults even
    // with writeDefaults off, as its values are differences.
    if (!input.additive && !writeDefaults && input.currentValues != nullptr)
        return input.currentValues;
    return input.Defaults(context);
}

void AnimationClipPlayable::EvaluateRootMotion(const AnimationBindingContext& context,
                                               const AnimationPassInput& input,
                                               AnimationPassOutputHolder& holder)
{
    AnimationPassOutput& out = *holder.output;
    out.motionWritten |= m_HasMotionCurves;
    const int32_t rootP = context.rootPositionIndex, rootR = context.rootRotationIndex,
                  rootS = context.rootScaleIndex;
    const bool writesValues = context.hasTransforms || input.hasGenericValues;
    if (m_Constant == nullptr)
    {
        // An unbound clip must not move the root, so whatever motion the buffer still holds from
        // before is reset.
        if (out.motion != nullptr)
            MotionDeltaRecordReset(*out.motion);
        if (!writesValues)
            return;
        ClearValueArrayMask(*out.writtenMask);
        // The root flags follow writeDefaults: when it is on they are off, which leaves the root
        // to the blends' defaults; when it is off they are on, and the current values are copied
        // in below to back them.
        SetTransformMask(rootP, rootR, rootS, *out.writtenMask, !writeDefaults);
        if (!writeDefaults && input.currentValues != nullptr)
        {
            CopyTransformValues(rootP, rootR, rootS, *input.currentValues, *out.values);
            if (input.hasGenericValues && input.valueMask != nullptr)
            {
                CopyGenericMask(*input.valueMask, *out.writtenMask);
                ValueArrayCopyFloatsMasked(*input.currentValues, *out.values, *out.writtenMask);
            }
        }
        return;
    }

    const ClipMuscleConstant& constant = *m_Constant;
    const ClipValueBindings& bindings = m_Bindings->bindings;
    const MuscleClipInput clipInput = MakeClipInput(context);
    const bool needMotion = (context.hasRootMotion || context.isHuman) && out.motion != nullptr;
    memory::KinevraAllocator temporary(kMemTempJobAlloc);
    ClipValueBuffer* previous = nullptr;
    if (needMotion)
    {
        // The motion of a step is the difference between two sample sets, so the previous time
        // needs a buffer of its own. It is temporary and is destroyed once the motion has been
        // computed.
        previous = CreateClipValueBuffer(*constant.m_Clip, temporary);
        if (previous != nullptr)
            EvaluateClipAtTime(constant, clipInput, *previous, *m_ClipMemory, clipInput.previousTime);
    }
    // Evaluated after the previous time, so the shared cache ends at the current time, as do
    // m_ClipOutput and m_CycleTime, which EvaluatePose reads later.
    m_CycleTime = EvaluateClipAtTime(constant, clipInput, *m_ClipOutput, *m_ClipMemory, clipInput.time);

    const ValueArray* source = UnboundSource(context, input);
    if (writesValues && source != nullptr)
    {
        ClearValueArrayMask(*out.writtenMask);
        // Of the transforms only the root's are written in this pass; the other bones follow in
        // EvaluatePose. The source supplies what the clip does not bind, and !writeDefaults
        // decides whether such values count as written.
        BoneValuesFromClipSamples(rootP, rootR, rootS, *source, *m_ClipOutput, bindings, *out.values,
                                  *out.writtenMask, !writeDefaults);
        if (input.hasGenericValues)
        {
            FloatValuesFromClipSamples(*source, *m_ClipOutput, bindings, *out.values, *out.writtenMask,
                                       !writeDefaults, input.valueMask);
            IntValuesFromClipSamples(*source, *m_ClipOutput, bindings, sizeof(int32_t), *out.values,
                                     *out.writtenMask, !writeDefaults);
        }
    }

    if (needMotion)
    {
        MotionDeltaRecord& record = *out.motion;
        // When the temporary buffer could not be allocated there is no earlier sample to compare
        // with, so the step gets no motion.
        if (previous != nullptr)
            EvaluateMuscleClipMotion(constant, clipInput, previous->values, m_ClipOutput->values, record,
                                     context.isHuman);
        else
            MotionDeltaRecordReset(record);
        DestroyClipValueBuffer(previous, temporary);
        const AnimationRootMotionRequest* request = input.rootMotionRequest;
        // The velocities become amounts for the step unless a request asks for them as they are
        // through the first bit of its first flag byte.
        if (request == nullptr || (request->flags[0] & kRootMotionBlendLinearVelocity) == 0)
            ScaleMotionVectors(record);
        const int32_t special = context.specialValueIndex;
        // The weight comes from the bound float value if this pass wrote it; the written flag
        // keeps an old value in that slot from being used. Otherwise a humanoid, or an avatar with
        // a root motion bone, gets 1 or 0 from m_LoopBlendPositionY, and anything else gets 1.
        if (special != -1 && input.hasGenericValues && uint32_t(special) < out.writtenMask->m_FloatCount &&
            out.writtenMask->m_FloatValues[special])
            record.gravityWeight = out.values->m_FloatValues[special];
        else if (context.isHuman ||
                 (context.avatar != nullptr && context.avatar->m_RootMotionBoneIndex != -1))
            record.gravityWeight = constant.m_LoopBlendPositionY ? 1.0f : 0.0f;
        else
            record.gravityWeight = 1.0f;
        // Additive layers add no root motion. This comes last on purpose: it also wipes the
        // gravity weight set just above.
        if (input.additive)
            MotionDeltaRecordReset(record);
    }

    if (writesValues)
    {
        // Loop blending applies only to a clip that loops; m_LoopBlend alone has no effect. The
        // corrections come after the gravity weight was read, so that weight is taken from the
        // uncorrected curve.
        const bool loopBlend = constant.m_LoopTime && constant.m_LoopBlend;
        ApplyRootTransformCorrections(rootP, rootR, rootS, constant, bindings, out, m_CycleTime,
                                      input.additive, loopBlend);
        if (input.hasGenericValues && context.valueConstant != nullptr)
            ApplyCurveCorrections(constant, *context.valueConstant, bindings, out, input.additive, loopBlend,
                                  m_CycleTime);
    }

    if (needMotion)
    {
        // Saved before the target is predicted, so the prediction goes to out.motion and not into
        // the saved record. EvaluatePose copies the record into the output it is given.
        if (context.hasRootMotion)
            MotionDeltaRecordCopy(*m_SavedMotion, *out.motion, kMotionForceRoot, false, kEveryHumanBit);
        if (context.isHuman)
            MotionDeltaRecordCopy(*m_SavedMotion, *out.motion, 0, true, kEveryHumanBit);
        if (input.rootMotionRequest != nullptr && input.rootMotionRequest->targetIndex != -1)
            PredictTarget(context, clipInput, *input.rootMotionRequest, *out.motion);
    }
}

void AnimationClipPlayable::PredictTarget(const AnimationBindingContext& context,
                                          const MuscleClipInput& clipInput,
                                          const AnimationRootMotionRequest& request,
                                          MotionDeltaRecord& record)
{
    const ClipMuscleConstant& constant = *m_Constant;
    memory::KinevraAllocator temporary(kMemTempJobAlloc);
    // The target lies at another time of the clip. Sampling it through a cloned cache and a
    // separate buffer leaves m_ClipMemory and m_ClipOutput at the current time for EvaluatePose.
    // If either allocation fails, record.targetX is left untouched.
    ClipEvaluationCache* cache = CloneClipEvaluationCache(*m_ClipMemory, temporary);
    ClipValueBuffer* values = CreateClipValueBuffer(*constant.m_Clip, temporary);
    if (cache != nullptr && values != nullptr && values->values != nullptr)
    {
        EvaluateClipAtTime(constant, clipInput, *values, *cache, request.targetNormalizedTime);
        xform x = context.isHuman ? ClipGroupSampledX(constant, values->values, kRootGroupBase)
                                  : BoundRootTransform(context, m_Bindings->bindings, values->values);
        // Index 1 takes the body and 2 to 5 take goals 0 to 3, so index 4 reads m_GoalArray[2].
        // The range check keeps the array access in bounds; with any other index x remains the
        // root transform.
        if (context.isHuman && request.targetIndex >= 1 && request.targetIndex <= 5)
        {
            HumanPose pose;
            HumanPoseFromSampledValues(constant, values->values, pose);
            const xform& target =
                request.targetIndex == 1 ? pose.m_RootX : pose.m_GoalArray[request.targetIndex - 2].m_X;
            x = math::Compose(x, target);
        }
        // Relative to the root as the record has it, so the record must be filled before this
        // method is called.
        record.targetX = ExpressInRootSpace(record.motionX1, x);
    }
    DestroyClipEvaluationCache(cache, temporary);
    DestroyClipValueBuffer(values, temporary);
}

void AnimationClipPlayable::EvaluatePose(const AnimationBindingContext& context,
                                         const AnimationPassInput& input, AnimationPassOutputHolder& holder)
{
    AnimationPassOutput& out = *holder.output;
    const int32_t rootP = context.rootPositionIndex, rootR = context.rootRotationIndex,
                  rootS = context.rootScaleIndex;
    if (m_Constant == nullptr)
    {
        // With defaults on, an unbound clip claims no value at all and the blends fill in the
        // defaults.
        if (writeDefaults)
        {
            ClearValueArrayMask(*out.writtenMask);
            return;
        }
        // With defaults off it claims all values except the root transform, which
        // EvaluateRootMotion has dealt with. The generic flags are then narrowed to what the pass
        // may write, and the current values are copied under the resulting mask.
        SetValueArrayMask(*out.writtenMask, true);
        ClearTransformMask(rootP, rootR, rootS, *out.writtenMask);
        if (input.valueMask != nullptr)
            CopyGenericMask(*input.valueMask, *out.writtenMask);
        if (input.currentValues != nullptr)
            ValueArrayCopyMasked(*input.currentValues, *out.values, *out.writtenMask);
        return;
    }

    const ClipMuscleConstant& constant = *m_Constant;
    const ClipValueBindings& bindings = m_Bindings->bindings;
    // The root part is restored in full; the human part further down goes through input.humanMask,
    // so a layer passes on the motion of its own body parts only.
    if (context.hasRootMotion && out.motion != nullptr)
        MotionDeltaRecordCopy(*out.motion, *m_SavedMotion, kMotionForceRoot, false, kEveryHumanBit);

    if (const ValueArray* source = UnboundSource(context, input);
        source != nullptr && context.valueConstant != nullptr)
    {
        // The pose pass writes every value the mask allows: transforms and the generic values alike, so
        // a curve on another component's property (a light's intensity) reaches its slot every frame.
        ValuesFromClipSamples(*source, *m_ClipOutput, bindings, sizeof(int32_t), *out.values, *out.writtenMask,
                              !writeDefaults, input.valueMask);
        ApplyValueArrayCorrections(constant, *context.valueConstant, bindings, context.avatar,
                                   context.nodeValueIndices, out, context.hasRootMotion, m_CycleTime,
                                   input.additive, constant.m_LoopTime && constant.m_LoopBlend);
    }

    if (context.isHuman)
    {
        // Or-ed in, so a request already made by another playable in the tree survives a clip that
        // does not ask for foot IK.
        holder.footIK |= applyFootIK ? 1 : 0;
        out.humanWritten |= m_HasHumanCurves;
        if (isBound)
        {
            if (out.motion != nullptr)
                MotionDeltaRecordCopy(*out.motion, *m_SavedMotion, 0, true, input.humanMask);
            // The input is built afresh from the playable's time, while the samples date from the
            // root motion pass. The two agree only if the time has not moved between the passes.
            EvaluateClipHumanPose(constant, MakeClipInput(context), *m_ClipOutput, out, input.additive);
        }
    }
}

void AnimationClipPlayable::GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight)
{
    AnimationClip* clip = GetClip();
    // A clip that has never advanced by a non-zero step reports nothing. At weight 0 the range is
    // still reported in a frame flagged as entered or exited, so events at the edges of a state
    // are not lost.
    if (firstFrameState != 0 && clip != nullptr && isBound && !clip->m_Events.empty() &&
        (weight > 0.0f || (eventFlags & (kEventsEntered | kEventsExited)) != 0))
    {
        const ClipMuscleConstant* constant = clip->GetMuscleClip();
        const bool loop = clip->IsLooping();
        const float length = clip->GetAverageDuration();
        const float now = static_cast<float>(GetTime());
        // Decided by the sign of the time, not of the speed.
        const bool backwards = now < 0.0f;
        const float offset = (constant != nullptr ? constant->m_CycleOffset : 0.0f) + cycleOffset;
        float cycles = 0, previousCycles = 0;
        float time = EventClipTime(constant, loop, now, length, backwards, offset, speed, cycles);
        float previous = EventClipTime(constant, loop, m_PreviousClipTime, length, backwards, offset, speed,
                                       previousCycles);
        // Undoes the wrap so the range is continuous. With length 2, a previous time of 1.8 in
        // cycle 0 and a time of 0.3 in cycle 1 give 0.3 + 1 * 2 = 2.3, hence the range 1.8 to 2.3.
        // Playing backwards from 0.3 in cycle 1 to 1.8 in cycle 0 gives -0.2.
        if ((speed >= 0.0f && cycles > previousCycles) || (speed < 0.0f && cycles < previousCycles))
            time += (cycles - previousCycles) * length;

        bool fire = true;
        // Widens the range a little against the playing direction, so an event exactly at the
        // start time, such as 0, falls inside it and not on its edge.
        if ((eventFlags & kEventsEntered) != 0)
            previous += speed >= 0.0f ? -1e-6f : 1e-6f;
        else if ((eventFlags & kEventsExited) != 0 && loop && exitRecord != nullptr)
        {
            float exitCycles = 0;
            float exit = std::modf(exitRecord->normalizedExitTime, &exitCycles);
            // An exit on a whole cycle means the end of the last loop, not its start: 2.25 gives
            // 0.25, but 2.0 gives 1.0. An exit time of 0 stays 0.
            if (exit == 0.0f && exitCycles != 0.0f)
                exit += 1.0f;
            exit += exitRecord->offset;
            // With a length of 2, an exit of 0.25 and no offset stops the events at 0.5 seconds;
            // an absolute record would stop them at 0.25.
            const float limit = exitRecord->absolute ? exit : exit * length;
            if (time > limit)
            {
                time = limit;
                float whole = 0;
                // A limit on a loop boundary, such as 2 seconds for a length of 2, would also be
                // time 0 of the next loop, which is not played; fire is cleared for that case.
                if (length != 0.0f && std::modf(limit / length, &whole) == 0.0f)
                    fire = false;
                // Keeps the range from running in reverse when the previous time already lies past
                // the limit; it becomes empty.
                if (previous > time)
                    previous = time;
            }
        }

        AnimationEventRange range;
        range.clip = clip;
        range.source = this;
        range.fromTime = previous;
        range.toTime = time;
        range.weight = weight;
        range.stateInfo = stateInfo;
        range.clipInstanceID = clip->GetInstanceID();
        float multiplier = 1.0f;
        // The state's speed multiplier is kept as raw bits in a word of stateInfo; memcpy reads
        // them as a float without breaking the aliasing rules. Without an exit record the
        // multiplier stays 1.
        if (exitRecord != nullptr)
            std::memcpy(&multiplier, &stateInfo.words[6], sizeof(multiplier));
        range.speed = speed * multiplier;
        range.fire = fire;
        ranges.push_back(range);
    }
    AnimationPlayable::GatherAnimationEvents(ranges, weight);
}
