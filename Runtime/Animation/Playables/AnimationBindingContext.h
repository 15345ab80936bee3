#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"
#include "Runtime/Animation/Kinevra/Clip/ClipValues.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Human/HumanPose.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Motion/AnimationPoseOutput.h"

#include <cstdint>

class AnimationClip;
class Playable;
struct GenericBinding;

namespace kinevra
{
struct AvatarConstant;
}

// One clip bound by an animator: how many of its curves it binds and to which values.
using AnimationClipBindingEntry = kinevra::AnimationClipSetEntry;

// What an animator hands every playable of one output when binding and evaluating; constant while the
// passes run.
struct AnimationBindingContext
{
    // Every output buffer is sized from it: {path hash, value kind, index in its array} per value.
    const kinevra::ValueArrayConstant* valueConstant = nullptr;
    const kinevra::ValueArray* defaultValues = nullptr;
    // The animator's value set; layer masks are built over it.
    const kinevra::ValueArrayConstant* valueSetConstant = nullptr;
    const kinevra::AvatarConstant* avatar = nullptr;
    // One generic curve binding per generic value, in value order.
    uint32_t genericBindingCount = 0;
    const GenericBinding* genericBindings = nullptr;
    const int32_t* nodeValueIndices = nullptr;
    const AnimationClipBindingEntry* clipEntries = nullptr;
    uint32_t clipEntryCount = 0;
    // A float value feeding the motion record's gravity weight, or -1.
    int32_t specialValueIndex = -1;
    uint32_t furtherCount = 0;
    // The root transform's values, -1 where not bound.
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    bool hasTransforms = false;
    bool transformsComplete = false;
    bool hasRootMotion = false;
    bool isHuman = false;
    bool singleHumanPose = false;
    bool useTableCounts = false;
    void* behaviourTarget = nullptr;
};

// The animator's avatar input for a frame.
struct AnimationRootMotionRequest
{
    float deltaTime = 0;
    // -1 none, 0 root, 1 body, 2..5 the four goals.
    int32_t targetIndex = -1;
    float targetNormalizedTime = 0;
    uint8_t flags[4] = {};
};

constexpr uint8_t kRootMotionBlendLinearVelocity = 0x1;

// What one pass call may do; playables copy and adjust it for their inputs.
struct AnimationPassInput
{
    bool hasGenericValues = false;
    // The values this pass may write.
    const kinevra::ValueArrayMask* valueMask = nullptr;
    // The animator's own; the controller playable drops its target once a transition is cleaned up.
    AnimationRootMotionRequest* rootMotionRequest = nullptr;
    // Values are differences for an additive layer.
    bool additive = false;
    kinevra::HumanPoseMask humanMask = kinevra::HumanPoseMask{{~0u, ~0u, 63u}};
    // Null: the context's defaults.
    const kinevra::ValueArray* defaultValuesOverride = nullptr;
    // What was written so far, for playables that write no defaults.
    const kinevra::ValueArray* currentValues = nullptr;

    const kinevra::ValueArray* Defaults(const AnimationBindingContext& context) const
    {
        return defaultValuesOverride != nullptr ? defaultValuesOverride : context.defaultValues;
    }
};

// The buffers a pass writes.
using AnimationPassOutput = kinevra::AnimationPoseOutput;

struct AnimationPassOutputHolder
{
    AnimationPassOutput* output = nullptr;
    // Foot IK requests the evaluated tree makes.
    uint8_t footIK = 0;
};

// Sized and flagged from the context; null when memory runs out.
inline AnimationPassOutput* CreateAnimationPassOutput(const AnimationBindingContext& context,
                                                      kinevra::memory::Allocator& allocator)
{
    return kinevra::CreateAnimationPoseOutput(*context.valueConstant, context.hasRootMotion ? 1u : 0u,
                                              context.isHuman, context.singleHumanPose ? 1u : 0u, allocator);
}

// A clip's events between two times in clip seconds, with the weight it plays at.
struct AnimationEventRange
{
    const AnimationClip* clip = nullptr;
    const Playable* source = nullptr;
    // The previous and the current time.
    double fromTime = 0;
    double toTime = 0;
    float weight = 0;
    AnimatorStateInfo stateInfo{};
    int32_t clipInstanceID = 0;
    float speed = 1;
    // Whether an event at time 0 fires when the last loop of a looping clip is reached.
    bool fire = true;
};
