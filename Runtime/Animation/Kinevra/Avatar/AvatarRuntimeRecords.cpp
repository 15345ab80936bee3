/*
 * Creates and destroys the records an avatar evaluation works on: the constant, input, memory,
 * workspace and output. A create function that needs several allocations either returns a complete
 * record or undoes its work and returns null, by handing the partly filled record to its own
 * destroy function. That relies on pointers not yet filled being null. Value arrays and the motion
 * record are attached to an output separately, since their layout comes from a value constant and
 * not from the avatar. A record must be destroyed with the allocator that made it.
 */
#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

namespace kinevra
{
namespace
{
// Records are built in allocator memory, so the destructor is run by hand before the memory is
// returned. Null is accepted.
template <typename T>
void DestroyRecord(T* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    record->~T();
    allocator.Deallocate(record);
}

// Lets a missing skeleton count as an empty one.
uint32_t NodeCount(const Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->m_Count : 0;
}
} // namespace

// Stricter than testing m_Human alone: a human without a skeleton, or with one of 0 nodes, does
// not count. The human passes and the workspace poses depend on this test.
bool HasHumanSkeleton(const AvatarConstant& constant)
{
    return !constant.m_Human.IsNull() && !constant.m_Human->m_Skeleton.IsNull() &&
           constant.m_Human->m_Skeleton->m_Count != 0;
}

// Stores the given pointers without copying what they point to, and DestroyAvatarConstant does not
// free them. They must outlive the constant and remain the caller's to release, also when this
// returns null. What the constant owns is the index maps built here.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator)
{
    AvatarConstant* constant = NewRecords<AvatarConstant>(allocator, 1);
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton = avatarSkeleton;
    constant->m_AvatarSkeletonPose = avatarSkeletonPose;
    constant->m_DefaultPose = defaultPose;
    constant->m_Human = human;
    constant->m_RootMotionSkeleton = rootMotionSkeleton;
    constant->m_RootMotionBoneIndex = rootMotionBoneIndex;
    constant->m_RootMotionBoneX = rootMotionBoneX;
    const Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    bool complete = true;
    if (human != nullptr)
    {
        // Both maps need both skeletons; a missing one leaves them empty rather than half made.
        const uint32_t humanNodes = NodeCount(humanSkeleton);
        const uint32_t avatarNodes = NodeCount(avatarSkeleton);
        if (humanNodes != 0 && avatarNodes != 0)
        {
            // One entry per human node holding an avatar node index, and one per avatar node for
            // the way back.
            int32_t* indices = NewRecords<int32_t>(allocator, humanNodes);
            int32_t* reverse = NewRecords<int32_t>(allocator, avatarNodes);
            complete = indices != nullptr && reverse != nullptr;
            if (complete)
            {
                MapSkeletonNodesById(indices, *humanSkeleton, *avatarSkeleton);
                // Reads the forward map, so that one has to be filled first.
                InvertNodeIndexMap(reverse, indices, *humanSkeleton, *avatarSkeleton);
                constant->m_HumanSkeletonIndexCount = humanNodes;
                constant->m_HumanSkeletonIndexArray = indices;
                constant->m_HumanSkeletonReverseIndexCount = avatarNodes;
                constant->m_HumanSkeletonReverseIndexArray = reverse;
            }
            else
            {
                // Neither array has been stored in the constant yet, so DestroyAvatarConstant
                // below would not find them.
                allocator.Deallocate(indices);
                allocator.Deallocate(reverse);
            }
        }
    }
    else if (rootMotionBoneIndex != -1 && NodeCount(rootMotionSkeleton) != 0 && avatarSkeleton != nullptr)
    {
        // Only an avatar without a human gets this map, and only if it names a root motion bone.
        int32_t* indices = NewRecords<int32_t>(allocator, rootMotionSkeleton->m_Count);
        complete = indices != nullptr;
        if (complete)
        {
            MapSkeletonNodesById(indices, *rootMotionSkeleton, *avatarSkeleton);
            constant->m_RootMotionSkeletonIndexCount = rootMotionSkeleton->m_Count;
            constant->m_RootMotionSkeletonIndexArray = indices;
        }
    }
    if (!complete)
    {
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Just the three maps; the skeletons, poses and human belong to whoever passed them in.
    allocator.Deallocate(constant->m_HumanSkeletonIndexArray.Get());
    allocator.Deallocate(constant->m_HumanSkeletonReverseIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionSkeletonIndexArray.Get());
    DestroyRecord(constant, allocator);
}

AvatarInput* CreateAvatarInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return NewRecords<AvatarInput>(allocator, 1);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    DestroyRecord(input, allocator);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return NewRecords<AvatarMemory>(allocator, 1);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    DestroyRecord(memory, allocator);
}

// A one-way switch: the flag survives as long as x is exactly 0 and, once cleared, is not set
// again here. Calls with 0, 0.02 and 0 leave true, false and false. While it is set, PlaceFootGoal
// does not stabilize the feet and PrepareRootMotion applies no pivot correction.
void UpdateAvatarFirstEval(AvatarMemory& memory, float x)
{
    memory.m_FirstEval = memory.m_FirstEval && x == 0.0f;
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = NewRecords<AvatarWorkspace>(allocator, 1);
    // Without a human the poses stay null, which is a valid workspace: the human passes test for
    // them and return. A null result means the allocation failed.
    if (workspace == nullptr || constant.m_AvatarSkeleton.IsNull() || !HasHumanSkeleton(constant))
        return workspace;
    // Three separate poses, because SolveHumanIK reads and writes the local and global ones while
    // the solver also needs scratch space.
    const Skeleton& humanSkeleton = *constant.m_Human->m_Skeleton;
    workspace->humanLocalPose = CreateSkeletonPose(humanSkeleton, allocator);
    workspace->humanGlobalPose = CreateSkeletonPose(humanSkeleton, allocator);
    workspace->humanScratchPose = CreateSkeletonPose(humanSkeleton, allocator);
    if (workspace->humanLocalPose == nullptr || workspace->humanGlobalPose == nullptr ||
        workspace->humanScratchPose == nullptr)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPose(workspace->humanScratchPose, allocator);
    DestroySkeletonPose(workspace->humanGlobalPose, allocator);
    DestroySkeletonPose(workspace->humanLocalPose, allocator);
    DestroyRecord(workspace, allocator);
}

// What is allocated depends on the avatar and humanOnly. A full output for an avatar with bones
// gets a local and a matrix pose, a humanOnly one gets just the local pose, and only if there is a
// human.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool humanOnly, memory::Allocator& allocator)
{
    AvatarOutput* output = NewRecords<AvatarOutput>(allocator, 1);
    if (output == nullptr)
        return nullptr;
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool hasHuman = !constant.m_Human.IsNull();
    bool complete = true;
    if (NodeCount(skeleton) != 0 && (!humanOnly || hasHuman))
    {
        output->skeletonPose = CreateSkeletonPose(*skeleton, allocator);
        complete = output->skeletonPose != nullptr;
        if (!humanOnly)
        {
            output->skeletonMatrixPose = CreateSkeletonMatrixPose(*skeleton, allocator);
            complete = complete && output->skeletonMatrixPose != nullptr;
        }
    }
    // Tests m_Human alone, so the muscle poses exist even when the human has no skeleton nodes.
    if (hasHuman)
    {
        output->humanPose = NewRecords<HumanPose>(allocator, 1);
        output->humanPoseBase = NewRecords<HumanPose>(allocator, 1);
        complete = complete && output->humanPose != nullptr && output->humanPoseBase != nullptr;
        // Resetting waits until both poses are known to exist, as either pointer may be null after
        // a failed allocation.
        if (complete)
        {
            HumanPoseReset(*output->humanPose);
            HumanPoseReset(*output->humanPoseBase);
        }
    }
    if (!complete)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// Overwrites the three pointers without freeing what they held, so an output that already has
// values must be detached first. Returns false when memory runs out, with the output detached
// again and still usable.
bool AttachAvatarOutputValues(AvatarOutput& output, bool withMotion, const ValueArrayConstant& constant,
                              memory::Allocator& allocator)
{
    if (withMotion)
    {
        output.motion = NewRecords<MotionDeltaRecord>(allocator, 1);
        // The null test only protects the reset; the failure itself is reported by the combined
        // check below.
        if (output.motion != nullptr)
            MotionDeltaRecordReset(*output.motion);
    }
    output.values = CreateValueArray(constant, allocator);
    output.writtenMask = CreateValueArrayMask(constant, allocator);
    if ((withMotion && output.motion == nullptr) || output.values == nullptr || output.writtenMask == nullptr)
    {
        DetachAvatarOutputValues(output, allocator);
        return false;
    }
    return true;
}

void DetachAvatarOutputValues(AvatarOutput& output, memory::Allocator& allocator)
{
    DestroyRecord(output.motion, allocator);
    DestroyValueArray(output.values, allocator);
    DestroyValueArrayMask(output.writtenMask, allocator);
    // Cleared so that a later DestroyAvatarOutput does not free the same records twice, and so
    // that new values can be attached.
    output.motion = nullptr;
    output.values = nullptr;
    output.writtenMask = nullptr;
}

void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->values, allocator);
    DestroyValueArrayMask(output->writtenMask, allocator);
    DestroySkeletonPose(output->skeletonPose, allocator);
    DestroySkeletonMatrixPose(output->skeletonMatrixPose, allocator);
    DestroyRecord(output->motion, allocator);
    DestroyRecord(output->humanPoseBase, allocator);
    DestroyRecord(output->humanPose, allocator);
    // The record goes last, since the calls above still read its pointers.
    DestroyRecord(output, allocator);
}
} // namespace kinevra
