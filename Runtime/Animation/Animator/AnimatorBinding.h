#pragma once

#include "Runtime/Animation/Binding/AnimatorBindingSupport.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

struct ClipSetBindings;
class Transform;

// The avatar's skeleton on the transforms below the Animator: one slot per skeleton node, or, without
// a transform hierarchy, the direct children of the skeleton root that drive a node.
struct AnimatorSkeletonBindings
{
    struct ExposedTransform
    {
        Transform* transform;
        int32_t ownNode;
        int32_t drivenNode;
    };
    // One per skeleton node, null where unbound; or the exposed transforms' transforms, in their order.
    AvatarBoundObjects bound;
    uint32_t transformChangeMask = 0;
    // The local poses of the bound transforms at binding time, one per non-null slot in slot order.
    dynamic_array<TransformDefault> capturedPose{kMemAnimation};
    dynamic_array<ExposedTransform> exposed{kMemAnimation};
};

// Every value slot of the clips an Animator plays, each connected to what it drives.
struct AnimatorGenericBindings
{
    // Binding type (position 1, rotation 2, scale 3, Euler 4) and path of the kept transform bindings,
    // and their targets (null when not found or left to the human pose).
    dynamic_array<TransformCurveBinding> transformCurves{kMemAnimation};
    AvatarBoundObjects transformTargets;
    uint32_t transformChangeMask = 0;
    // Without a hierarchy: per exposed transform, whether its node has an animated scale.
    dynamic_array<uint8_t> exposedScaled{kMemAnimation};
    GenericBoundObjects properties;
    AnimatorBindingMemory* memory = nullptr;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    bool transformsComplete = false;
};

// The clip-set bindings an Animator binds with: its controller's (borrowed) or its own.
struct AnimatorGenericBindingsHolder
{
    AnimatorGenericBindings* bindings = nullptr;
    MemLabelIdentifier label = kMemAnimation;
    void (*release)(ClipSetBindings*, kinevra::memory::Allocator&) = nullptr;
    ClipSetBindings* clipSetBindings = nullptr;
};

// What an Animator builds for its avatar when it binds, released together when it unbinds.
struct AnimatorAvatarRuntime
{
    const kinevra::AvatarConstant* avatarConstant = nullptr;
    kinevra::AvatarInput* input = nullptr;
    kinevra::AvatarOutput* output = nullptr;
    kinevra::AvatarMemory* memory = nullptr;
    kinevra::AvatarWorkspace* workspace = nullptr;
    AnimatorSkeletonBindings skeleton;
    Transform* skeletonRoot = nullptr;
    bool ownsAvatarConstant = false;
    bool isAvatarBound = false;
    kinevra::memory::KinevraAllocator allocator{kMemAnimation};
    AnimatorGenericBindingsHolder generic;
    // The last evaluation job that read this block.
    JobDoneFence evaluationFence;
};
