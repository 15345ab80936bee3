/*
 * Turns sampled clip curves into corrected output values: additive clips have their reference
 * subtracted, and loop-blended clips get their start-to-stop difference added according to
 * normalized time. The float, root-transform and full-array paths share that order, and the
 * full-array path moves root motion into the bone chain ahead of both. The deltas are gathered
 * under the output's written mask, so the mask has to be complete beforehand. Human poses take a
 * separate path that subtracts a whole reference pose. When temporaries cannot be allocated, the
 * steps that need them are skipped and the values stay as they were.
 */
#include "Runtime/Animation/Playables/ClipEvaluationSteps.h"

#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonPoseValues.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

#include <optional>

namespace kinevra
{
namespace
{
// Start, stop and reference values of one correction, freed with it.
struct ClipDeltaArrays
{
    memory::KinevraAllocator allocator{kMemTempJobAlloc};
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* reference = nullptr;

    ClipDeltaArrays(const ValueArrayConstant& constant, bool floatsOnly)
    {
        // All three arrays are created from the same constant, so one slot index addresses the
        // same value in each of them.
        auto create = [&]() {
            return floatsOnly ? CreateFloatValueArray(constant, allocator)
                              : CreateValueArray(constant, allocator);
        };
        start = create();
        stop = create();
        reference = create();
    }
    ~ClipDeltaArrays()
    {
        DestroyValueArray(start, allocator);
        DestroyValueArray(stop, allocator);
        DestroyValueArray(reference, allocator);
    }
    // Creation can yield null for one array and succeed for the others; the caller skips its
    // corrections then, and the destructor still releases what was created.
    bool Valid() const { return start != nullptr && stop != nullptr && reference != nullptr; }
};

// The node slots are laid out as the skeleton-pose bindings read them: -1 is the unbound marker.
const BoneValueBinding* NodeBindings(const int32_t* nodeSlots)
{
    // The assertion pins the stride of the cast: the slots of node n start at nodeSlots[3 * n], so
    // those of node 2 are entries 6, 7 and 8.
    static_assert(sizeof(BoneValueBinding) == 3 * sizeof(int32_t), "node slot triples");
    return reinterpret_cast<const BoneValueBinding*>(nodeSlots);
}
} // namespace

float EvaluateClipAtTime(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                         ClipValueBuffer& output, ClipEvaluationCache& cache, float normalizedTime)
{
    // Both are filled by the time mapping. The cycle count is dropped, while the normalized time
    // is returned even when the clip is null and the output buffer is left untouched.
    float normalized = 0, cycles = 0;
    const float time = ClipTimeFromNormalized(constant.m_LoopTime, normalized, cycles, input.time < 0.0f,
                                              normalizedTime, constant.m_StartTime, constant.m_StopTime,
                                              constant.m_CycleOffset + input.cycleOffset, input.speed);
    if (!constant.m_Clip.IsNull())
        EvaluateClip(*constant.m_Clip, time, cache, output);
    return normalized;
}

void ApplyCurveCorrections(const ClipMuscleConstant& constant, const ValueArrayConstant& valueConstant,
                           const ClipValueBindings& bindings, AnimationPoseOutput& output, bool additive,
                           bool loopBlend, float normalizedTime)
{
    // Leaving here spares plain clips the three temporary arrays and the gathering of deltas.
    if (!additive && !loopBlend)
        return;
    ClipDeltaArrays deltas(valueConstant, true);
    if (!deltas.Valid())
        return;
    FloatDeltaValuesFromClip(constant, bindings, *output.writtenMask, *deltas.start, *deltas.stop,
                             *deltas.reference);
    if (additive)
        ValueArraySubtractFloats(*deltas.reference, *output.writtenMask, *output.values);
    if (loopBlend)
        ValueArrayAddDifferenceFloats(*deltas.start, *deltas.stop, *output.writtenMask, *output.values,
                                      normalizedTime);
}

void ApplyRootTransformCorrections(int32_t position, int32_t rotation, int32_t scale,
                                   const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                                   AnimationPoseOutput& output, float normalizedTime, bool additive,
                                   bool loopBlend)
{
    if (!additive && !loopBlend)
        return;
    // One transform each for start, stop and reference is enough here, so unlike the value-array
    // paths this one allocates nothing and has no failure case.
    xform start, stop, reference;
    BoneDeltaValuesFromClip(position, rotation, scale, constant, bindings, *output.writtenMask, start, stop,
                            reference);
    if (additive)
        SubtractTransform(position, rotation, scale, reference, *output.values);
    if (loopBlend)
        AddTransformDifference(position, rotation, scale, start, stop, *output.values, normalizedTime);
}

void ApplyValueArrayCorrections(const ClipMuscleConstant& constant, const ValueArrayConstant& valueConstant,
                                const ClipValueBindings& bindings, const AvatarConstant* avatar,
                                const int32_t* nodeSlots, AnimationPoseOutput& output, bool rootMotionWanted,
                                float normalizedTime, bool additive, bool loopBlend)
{
    // Left empty for a clip that is neither additive nor loop-blended, which may still need its
    // root-motion bone moved below.
    std::optional<ClipDeltaArrays> deltas;
    if (additive || loopBlend)
    {
        // Built in place because the type owns raw pointers: an implicit copy would free the same
        // arrays twice.
        deltas.emplace(valueConstant, false);
        if (deltas->Valid())
            DeltaValuesFromClip(constant, bindings, *output.writtenMask, *deltas->start, *deltas->stop,
                                *deltas->reference);
    }
    const bool deltasValid = deltas.has_value() && deltas->Valid();
    // This has to precede the loop blend, because it rewrites the start and stop arrays along with
    // the values. Their difference is then taken between poses whose root has already been moved
    // into the bone; otherwise it would describe a different chain from the one in the values.
    // Without valid deltas only the values are moved.
    if (rootMotionWanted && !additive && avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 &&
        nodeSlots != nullptr && output.motion != nullptr)
        ApplyRootMotionBone(*avatar, nodeSlots, *output.motion, *output.values,
                            deltasValid ? deltas->start : nullptr, deltasValid ? deltas->stop : nullptr,
                            loopBlend && deltasValid);
    if (deltasValid && additive)
        ValueArraySubtract(*deltas->reference, *output.writtenMask, *output.values);
    if (deltasValid && loopBlend)
        ValueArrayAddDifference(*deltas->start, *deltas->stop, *output.writtenMask, *output.values,
                                normalizedTime);
}

void ApplyRootMotionBone(const AvatarConstant& avatar, const int32_t* nodeSlots,
                         const MotionDeltaRecord& motion, ValueArray& values, ValueArray* start,
                         ValueArray* stop, bool loopBlend)
{
    if (avatar.m_RootMotionSkeleton.IsNull() || avatar.m_RootMotionSkeleton->m_Count == 0)
        return;
    // The two scratch poses are shared by up to three moves, since each move reads its chain from
    // its own value array before using them.
    memory::KinevraAllocator allocator(kMemTempJobAlloc);
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    if (local != nullptr && global != nullptr)
    {
        // Each array is paired with its own root transform: start with motionX2, stop with
        // motionX3 and the current values with motionX1.
        if (loopBlend && start != nullptr && stop != nullptr)
        {
            MoveRootIntoBoneChain(avatar, nodeSlots, motion.motionX2, *start, *local, *global);
            MoveRootIntoBoneChain(avatar, nodeSlots, motion.motionX3, *stop, *local, *global);
        }
        MoveRootIntoBoneChain(avatar, nodeSlots, motion.motionX1, values, *local, *global);
    }
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
}

void MoveRootIntoBoneChain(const AvatarConstant& avatar, const int32_t* nodeSlots, const xform& x,
                           ValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    // The root-motion skeleton ends in the root-motion bone, so its last node is the one to
    // compensate. An empty skeleton would give index -1 here; ApplyRootMotionBone returns early
    // for that case.
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    const int32_t bone = static_cast<int32_t>(skeleton.m_Count) - 1;
    const BoneValueBinding* bindings = NodeBindings(nodeSlots);
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.Get();
    SkeletonPoseChainFromValues(skeleton, *avatar.m_AvatarSkeletonPose, values, bindings, map, local, bone,
                                -1);
    LocalPoseToGlobal(skeleton, local, global);
    // Copied by value, because the next LocalPoseToGlobal overwrites the global pose with the one
    // built on the new root.
    const xform boneGlobal = global.m_X[bone];
    // Example with translations only and the bone directly below the root: the bone is at (0, 1,
    // 5) and x is (0, 0, 5). The parent's global becomes (0, 0, 5), so the bone's local becomes
    // (0, 1, 0). Composing x with it gives (0, 1, 5) again.
    local.m_X[0] = x;
    if (avatar.m_RootMotionBoneIndex > 0)
        LocalPoseToGlobal(skeleton, local, global);
    const int32_t parent = skeleton.m_Node[bone].m_ParentId;
    if (parent != -1)
        local.m_X[bone] = math::InverseCompose(global.m_X[parent], boneGlobal);
    // The root's own slots receive a default transform, since x now travels separately as motion;
    // writing x here as well would apply it twice.
    local.m_X[0] = xform();
    ValuesFromSkeletonPoseChain(skeleton, local, bindings, map, values, bone, -1);
}

void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const MuscleClipInput& input,
                           const ClipValueBuffer& values, AnimationPoseOutput& output, bool additive)
{
    // The pose is optional in the output, so a pass without one costs nothing here.
    if (output.humanPose == nullptr || values.values == nullptr)
        return;
    // Stands in for a missing motion record. It is declared at function scope because the
    // reference below may bind to it until the end.
    MotionDeltaRecord reset;
    MotionDeltaRecordReset(reset);
    const MotionDeltaRecord& motion = output.motion != nullptr ? *output.motion : reset;
    HumanPose& pose = *output.humanPose;
    EvaluateMuscleClipHumanPose(constant, input, values.values, motion, pose);
    if (additive)
    {
        // Reset first, because neither source below may exist; the subtraction then works against
        // the reset pose. With 120 curves, a reference pose of 120 values is used, while one of
        // 100 falls back to the start values.
        HumanPose reference;
        HumanPoseReset(reference);
        // A reference pose shorter than the clip's curves would be read past its end: the start values
        // stand in for it then.
        if (constant.m_ValueArrayReferencePoseCount != 0 &&
            constant.m_ValueArrayReferencePoseCount >= GetClipCurveCount(constant))
            HumanPoseFromSampledValues(constant, constant.m_ValueArrayReferencePose.Get(), reference);
        else if (constant.m_ValueArrayCount != 0)
            HumanPoseFromDeltaValues(constant, &constant.m_ValueArrayDelta[0].m_Start, reference);
        // The reference comes straight from the clip's stored values, so a mirrored clip needs it
        // mirrored too before the two are compared.
        if (constant.m_Mirror)
            HumanPoseMirror(reference);
        // The root is composed with the motion before the subtraction, so that the difference is
        // taken from the root with its motion included.
        pose.m_RootX = math::Compose(motion.motionX1, pose.m_RootX);
        HumanPoseSub(pose, pose, reference);
        // Goals carry no difference in an additive pose: whatever the subtraction left in their
        // transforms is replaced by the default.
        for (HumanGoal& goal : pose.m_GoalArray)
            goal.m_X = xform();
    }
    // Copied last, so the second pose receives the additive difference and not the absolute pose.
    if (output.humanPoseBase != nullptr)
        HumanPoseCopy(*output.humanPoseBase, pose, false);
}
} // namespace kinevra
