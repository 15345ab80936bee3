#pragma once

#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/Memories.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdint>

// The per-animator records an avatar evaluates with: what the animator fills each frame, the scratch of
// retargeting and IK, and the buffers each evaluation writes. Creators give null when memory runs out;
// destroyers accept null.
namespace kinevra
{
struct HumanPose;
struct MotionDeltaRecord;
struct SkeletonMatrixPose;
struct ValueArray;
struct ValueArrayMask;

struct AvatarInput
{
    float deltaTime = 0;
    // The animator's own: the root-motion target it asks for, and a blend factor.
    int32_t targetIndex = -1;
    float factor = 1;
    float feetPivotActive = 1;
    bool stabilizeFeet = false;
    bool skipHumanPose = false;
    bool keepDeltas = false;
    bool footGoalsActive = false;
    // Set when this frame's human pose was written into the skeleton pose.
    bool humanPoseWritten = false;
};

struct alignas(16) AvatarWorkspace
{
    // Of the human skeleton; null without a human with nodes.
    SkeletonPose* humanLocalPose = nullptr;
    SkeletonPose* humanGlobalPose = nullptr;
    SkeletonPose* humanScratchPose = nullptr;
    xform avatarX;
    bool computeGoalHints = false;
    bool ikPassEnabled = false;
    bool writePending = false;
};

struct AvatarOutput
{
    ValueArray* values = nullptr;
    ValueArrayMask* writtenMask = nullptr;
    SkeletonPose* skeletonPose = nullptr;
    SkeletonMatrixPose* skeletonMatrixPose = nullptr;
    MotionDeltaRecord* motion = nullptr;
    HumanPose* humanPose = nullptr;
    HumanPose* humanPoseBase = nullptr;
};

// The parts stay their creator's; only the index arrays are the constant's. With a human the human
// index arrays are filled, else with a root-motion bone the root-motion index array.
AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose,
                                     SkeletonPose* defaultPose, Human* human, Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const xform& rootMotionBoneX,
                                     memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);

AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
// The first-evaluation flag survives only frames the animator reports as zero.
void UpdateAvatarFirstEval(AvatarMemory& memory, float x);

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

// humanOnly: only the skeleton pose, and only for a human with an avatar skeleton.
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool humanOnly, memory::Allocator& allocator);
// The value buffers of one binding, and the motion record when withMotion; false when memory ran out.
bool AttachAvatarOutputValues(AvatarOutput& output, bool withMotion, const ValueArrayConstant& constant,
                              memory::Allocator& allocator);
void DetachAvatarOutputValues(AvatarOutput& output, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// Whether the constant has a human description whose skeleton has nodes.
bool HasHumanSkeleton(const AvatarConstant& constant);
} // namespace kinevra
