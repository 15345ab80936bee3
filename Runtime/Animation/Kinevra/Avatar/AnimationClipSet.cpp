/*
 * Builds and frees the clip set record. Creation returns a set whose other fields keep their
 * defaults, so whoever fills in the bindings and the value constant passes them to the set, and
 * destruction releases them with the same allocator.
 */
#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"

#include <initializer_list>

namespace kinevra
{
AnimationClipSet* CreateAnimationClipSet(uint32_t clipCount, memory::Allocator& allocator)
{
    AnimationClipSet* set = NewRecords<AnimationClipSet>(allocator, 1);
    if (set == nullptr || clipCount == 0)
        return set;
    set->clips = NewRecords<AnimationClipSetEntry>(allocator, clipCount);
    if (set->clips == nullptr)
    {
        // The record goes back too, so a failed call leaves nothing allocated.
        allocator.Deallocate(set);
        return nullptr;
    }
    // Set only once the entries exist, since DestroyAnimationClipSet walks clips by this count.
    set->clipCount = clipCount;
    return set;
}

void DestroyAnimationClipSet(AnimationClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; i < set->clipCount; ++i)
    {
        ClipValueBindings& bindings = set->clips[i].bindings;
        for (const int16_t* array : {bindings.positions, bindings.quaternions, bindings.eulers, bindings.eulerOrders,
                                     bindings.scales, bindings.floats, bindings.ints})
            allocator.Deallocate(const_cast<int16_t*>(array));
    }
    allocator.Deallocate(set->clips);
    DestroyValueArrayConstant(set->valueConstant, allocator);
    allocator.Deallocate(set);
}
} // namespace kinevra
