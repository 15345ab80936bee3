/*
 * Builds, frees, copies and clears the bundle of buffers that one evaluation node writes. Which
 * optional records exist is fixed at creation, and later calls find out by testing the pointers
 * for null. The allocator passed at creation must be passed again to free the bundle, since the
 * bundle does not remember it.
 */
#include "Runtime/Animation/Kinevra/Motion/AnimationPoseOutput.h"

#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

#include <new>

namespace kinevra
{
namespace
{
// The allocator returns raw memory, so the record is constructed in place. Destruction hands the
// memory back without running a destructor, so T must not need one.
template <typename T>
T* NewRecord(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory != nullptr ? new (memory) T() : nullptr;
}
} // namespace

AnimationPoseOutput* CreateAnimationPoseOutput(const ValueArrayConstant& constant, uint32_t hasMotion,
                                               bool isHuman, uint32_t withoutBase,
                                               memory::Allocator& allocator)
{
    AnimationPoseOutput* output = NewRecord<AnimationPoseOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->values = CreateValueArray(constant, allocator);
    output->writtenMask = CreateValueArrayMask(constant, allocator);
    // A failure is noted and building goes on; the single check at the end undoes everything. That
    // works because pointers not yet filled are null from the member initialisers.
    bool complete = output->values != nullptr && output->writtenMask != nullptr;
    if ((hasMotion & 1u) != 0 || isHuman)
    {
        output->motion = NewRecord<MotionDeltaRecord>(allocator);
        complete = complete && output->motion != nullptr;
    }
    if (isHuman)
    {
        output->humanPose = NewRecord<HumanPose>(allocator);
        complete = complete && output->humanPose != nullptr;
        if (output->humanPose != nullptr)
            HumanPoseReset(*output->humanPose);
        if ((withoutBase & 1u) == 0)
        {
            output->humanPoseBase = NewRecord<HumanPose>(allocator);
            complete = complete && output->humanPoseBase != nullptr;
            if (output->humanPoseBase != nullptr)
                HumanPoseReset(*output->humanPoseBase);
        }
    }
    if (!complete)
    {
        DestroyAnimationPoseOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// The bundle itself goes last, as its members are read up to then. With an allocator whose
// Deallocate does nothing, the memory stays in use until its block is released.
void DestroyAnimationPoseOutput(AnimationPoseOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->values, allocator);
    DestroyValueArrayMask(output->writtenMask, allocator);
    allocator.Deallocate(output->motion);
    allocator.Deallocate(output->humanPose);
    allocator.Deallocate(output->humanPoseBase);
    allocator.Deallocate(output);
}

void CopyAnimationPoseMotion(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                             int32_t forceRoot, bool withFeet, const HumanPoseMask& mask)
{
    // When either side lacks the record, the destination stays as it was. The motionWritten flag
    // is not copied, so a caller that relies on it must set it.
    if (source.motion != nullptr && destination.motion != nullptr)
        MotionDeltaRecordCopy(*destination.motion, *source.motion, forceRoot, withFeet, mask);
}

void CopyAnimationPoseHuman(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                            const HumanPoseMask& mask)
{
    if (source.humanPose != nullptr && destination.humanPose != nullptr)
        HumanPoseCopyMasked(*destination.humanPose, *source.humanPose, mask);
    if (source.humanPoseBase != nullptr && destination.humanPoseBase != nullptr)
        HumanPoseCopyMasked(*destination.humanPoseBase, *source.humanPoseBase, mask);
}

void CopyAnimationPoseOutput(const AnimationPoseOutput& source, AnimationPoseOutput& destination,
                             int32_t forceRoot, bool withFeet, const HumanPoseMask& mask)
{
    // Values and their mask are copied without regard to the human mask, and both bundles must
    // have them: there is no null test here, unlike for the optional records.
    ValueArrayCopy(*source.values, *destination.values);
    CopyValueArrayMask(*source.writtenMask, *destination.writtenMask);
    CopyAnimationPoseMotion(source, destination, forceRoot, withFeet, mask);
    if (withFeet)
        CopyAnimationPoseHuman(source, destination, mask);
}

void ResetAnimationPoseMotion(AnimationPoseOutput& output)
{
    if (output.motion != nullptr)
        MotionDeltaRecordReset(*output.motion);
    // The flag drops even when there is no record to reset. Values and writtenMask are left alone.
    output.motionWritten = false;
}

void ResetAnimationPoseHuman(AnimationPoseOutput& output)
{
    if (output.humanPose != nullptr)
        HumanPoseClearValues(*output.humanPose);
    if (output.humanPoseBase != nullptr)
        HumanPoseClearValues(*output.humanPoseBase);
    output.humanWritten = false;
}
} // namespace kinevra
