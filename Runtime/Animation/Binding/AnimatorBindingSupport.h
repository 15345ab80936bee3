#pragma once

#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonPoseValues.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <cstddef>
#include <cstdint>

class Object;
class Transform;

// The building blocks an Animator binds with: the transform walk with path hashes, the binding memory,
// forgetting destroyed objects, default capture and the changed-value scan. Main thread.

// One transform under the Animator, known by the CRC-32 of its path relative to it.
struct TransformBindingEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t skeletonIndex;
};

// Appends the transform and, depth first in child order, its descendants. With useSkeleton the
// skeleton index comes from the skeleton, else from the avatar's skeleton name array; -1 without one.
void CollectTransformBindings(Transform& transform, uint32_t runningHash,
                              dynamic_array<TransformBindingEntry>& out,
                              const kinevra::AvatarConstant* avatar, const kinevra::Skeleton* skeleton,
                              bool useSkeleton);

// What a transform curve drives; the binding type is its transform attribute code.
struct TransformCurveBinding
{
    uint32_t pathHash;
    int32_t bindingType;
};

// The value array an Animator binds into, its constant, and per skeleton node its value slots.
struct AnimatorBindingMemory
{
    kinevra::ValueArrayConstant* constant;
    kinevra::ValueArray* values;
    kinevra::BoneValueBinding* nodeSlots;
    Object* owner;
};

// Null when out of memory. The node slots exist only for a skeleton with nodes, all unbound.
AnimatorBindingMemory* CreateBindingMemory(Object* owner, const kinevra::ValueArrayConstant& constant,
                                           uint32_t entryCount, const kinevra::Skeleton* skeleton,
                                           kinevra::memory::Allocator& allocator);
void DestroyBindingMemory(AnimatorBindingMemory* memory, kinevra::memory::Allocator& allocator);

// Gives each transform curve the next slot of its kind (positions, rotations with Euler rotations,
// scales), counted whether or not a skeleton node takes it, and writes the slot into the node's triple.
// With useIndices the node is that of the binding's entry (an index of -1 skips the binding), else the
// skeleton node of the binding's path hash.
void AssignNodeSlots(const TransformCurveBinding* bindings, const kinevra::Skeleton* skeleton, size_t count,
                     const int32_t* entryIndices, const TransformBindingEntry* entries, bool useIndices,
                     kinevra::BoneValueBinding* nodeSlots);

// The objects an Animator's bindings point at. Entries of a destroyed object are set to null.
struct AvatarBoundObjects
{
    struct Entry
    {
        Object* object;
        int32_t index;
    };
    dynamic_array<Transform*> transforms{kMemAnimation};
    dynamic_array<Entry> objects{kMemAnimation};
};
struct GenericBoundObjects
{
    dynamic_array<BoundCurve> floats{kMemAnimation};
    dynamic_array<BoundCurve> references{kMemAnimation};
    dynamic_array<BoundCurve> integers{kMemAnimation};
};

// One destroy callback per distinct bound object; call Untrack before the record goes.
void TrackBoundObjects(AvatarBoundObjects& record);
void UntrackBoundObjects(AvatarBoundObjects& record);
void TrackBoundObjects(GenericBoundObjects& record);
void UntrackBoundObjects(GenericBoundObjects& record);

// The transforms' local position and rotation, one entry each; null transforms are skipped.
struct TransformDefault
{
    Vector3f position;
    Quaternionf rotation;
};
void CaptureTransformDefaults(const AvatarBoundObjects& record, dynamic_array<TransformDefault>& defaults);

// What ReadDefaultValues and FindLastChangedBinding read: the transform curves with their transforms
// (one each, null when gone), the generic curves and the avatar with its node slots.
struct AnimatorBindingView
{
    const TransformCurveBinding* transformCurves = nullptr;
    Transform* const* transforms = nullptr;
    size_t transformCount = 0;
    const BoundCurve* floatCurves = nullptr;
    size_t floatCount = 0;
    const BoundCurve* referenceCurves = nullptr;
    size_t referenceCount = 0;
    const kinevra::AvatarConstant* avatar = nullptr;
    const kinevra::BoneValueBinding* nodeSlots = nullptr;
};

void ReadDefaultValues(const AnimatorBindingView& bindings, kinevra::ValueArray& target,
                       bool readFromTransforms);
// From start on, one past the last transform curve whose current value differs from its defaults (the
// curves' floats in order: 3, 4, 3 and 3 for position, rotation, scale and Euler, else 1) by more than
// 1e-5; start when none does.
size_t FindLastChangedBinding(const AnimatorBindingView& bindings, const float* defaults, size_t start,
                              bool readFromTransforms);
// The floats a transform curve of that type takes.
uint32_t TransformCurveFloatCount(int32_t bindingType);
