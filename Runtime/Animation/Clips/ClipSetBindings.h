#pragma once

#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

#include <cstdint>

class AnimationClip;

struct ClipSetTransformBinding
{
    uint32_t path;
    uint32_t attribute;
};

// The bindings of many clips merged into one value layout: one value per distinct binding, each clip
// mapping its curves onto it. Transform bindings that hold the same value in every clip are constant
// and listed after the varying ones' count.
struct ClipSetBindings
{
    uint64_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint64_t referenceBindingCount = 0;
    GenericBinding* referenceBindings = nullptr;
    // One past the last varying transform binding in sorted order; 0 when none varies.
    uint64_t varyingTransformCount = 0;
    uint64_t transformBindingCount = 0;
    ClipSetTransformBinding* transformBindings = nullptr;
    // The 3 or 4 components of every constant transform binding, in sorted order.
    uint64_t constantValueCount = 0;
    float* constantValues = nullptr;
    kinevra::AnimationClipSet* clipSet = nullptr;
};

// Null clips get an empty entry; clips without a muscle clip contribute no binding. Null when memory
// runs out.
ClipSetBindings* BuildClipSetBindings(AnimationClip* const* clips, size_t count,
                                      kinevra::memory::Allocator& allocator);
// Unresolved references give null clips.
ClipSetBindings* BuildClipSetBindingsFromReferences(const PPtr<AnimationClip>* clips, size_t count,
                                                    kinevra::memory::Allocator& allocator);
void DestroyClipSetBindings(ClipSetBindings* bindings, kinevra::memory::Allocator& allocator);

// 4 for a quaternion rotation, 3 for position, scale and Euler rotation, else 1.
uint32_t TransformAttributeComponentCount(uint32_t attribute);
