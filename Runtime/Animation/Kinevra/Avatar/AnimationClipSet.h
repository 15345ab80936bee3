#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipValues.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"
#include "Runtime/Animation/Kinevra/Memory/Allocator.h"

#include <cstdint>

class AnimationClip;
class Object;
template <class T>
class PPtr;

namespace kinevra
{
// One clip of a clip set: which of its curves feed each value of the set's common layout.
struct AnimationClipSetEntry
{
    AnimationClip* clip = nullptr;
    // How many of the clip's curves the evaluation reads.
    uint32_t boundValueCount = 0;
    // Owned arrays; the ints are the object-reference values.
    ClipValueBindings bindings;
    const PPtr<Object>* pptrCurveMapping = nullptr;
};

// The clips an animator controller (or an animator binding its own clips) plays through one value layout.
struct AnimationClipSet
{
    uint32_t clipCount = 0;
    AnimationClipSetEntry* clips = nullptr;
    // Owned.
    ValueArrayConstant* valueConstant = nullptr;
    int32_t gravityWeightIndex = -1;
    int32_t clipSetKind = -1;
    uint32_t flags = 0;
};

constexpr uint32_t kClipSetHasRootMotion = 0x1;

// No entry array for 0 clips; null when memory runs out.
AnimationClipSet* CreateAnimationClipSet(uint32_t clipCount, memory::Allocator& allocator);
// Frees each entry's arrays, the entries, the value constant and the record; null is accepted.
void DestroyAnimationClipSet(AnimationClipSet* set, memory::Allocator& allocator);
} // namespace kinevra
