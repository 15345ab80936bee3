/*
 * Keeps one heap-allocated record of managed class pointers, filled by walking a table that pairs
 * a class name with the record field that receives it. The getter builds the record on demand and
 * then lists the fill and the clear with the scripting runtime, so later starts and tear-downs run
 * them without passing through the getter. The functions share the record pointer and the
 * registration flag without a lock.
 */
#include "Runtime/Animation/Scripting/AnimationScriptingClasses.h"

#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstddef>
#include <cstring>

namespace
{
struct ClassSlot
{
    const char* namespaze;
    const char* name;
    bool required;
    // Byte position of the receiving field inside the record, which lets one loop fill fields of
    // different names.
    size_t offset;
};

const char kAssembly[] = "PlimoEngine.dll";
const char kEngine[] = "PlimoEngine";
const char kAnimations[] = "PlimoEngine.Animations";

#define ANIMATION_CLASS_SLOT(ns, name, required, field) {ns, name, required, offsetof(AnimationScriptingClasses, field)}
// In lookup order.
const ClassSlot kSlots[] = {
    ANIMATION_CLASS_SLOT(kEngine, "AnimationEvent", true, animationEvent),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimationClipPlayable", true, animationClipPlayable),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimationLayerMixerPlayable", true, animationLayerMixerPlayable),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimationMixerPlayable", true, animationMixerPlayable),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimationOffsetPlayable", true, animationOffsetPlayable),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimationPlayableOutput", true, animationPlayableOutput),
    ANIMATION_CLASS_SLOT(kAnimations, "AnimatorControllerPlayable", true, animatorControllerPlayable),
    ANIMATION_CLASS_SLOT(kEngine, "AnimationState", false, animationState),
    ANIMATION_CLASS_SLOT(kEngine, "Animator", false, animator),
    ANIMATION_CLASS_SLOT(kEngine, "AnimatorClipInfo", false, animatorClipInfo),
    ANIMATION_CLASS_SLOT(kEngine, "AnimatorControllerParameter", false, animatorControllerParameter),
    ANIMATION_CLASS_SLOT(kEngine, "AnimatorStateInfo", true, animatorStateInfo),
    ANIMATION_CLASS_SLOT(kEngine, "AnimatorTransitionInfo", true, animatorTransitionInfo),
    ANIMATION_CLASS_SLOT(kEngine, "HumanBone", true, humanBone),
    ANIMATION_CLASS_SLOT(kEngine, "SharedBetweenAnimatorsAttribute", true, sharedBetweenAnimatorsAttribute),
    ANIMATION_CLASS_SLOT(kEngine, "SkeletonBone", true, skeletonBone),
    ANIMATION_CLASS_SLOT(kEngine, "StateMachineBehaviour", true, stateMachineBehaviour),
};
#undef ANIMATION_CLASS_SLOT
// Stops the build when a field is added without a row or a row without a field: 17 rows times the
// pointer size must equal the size of 17 pointers. It compares totals, so each row must still name
// its own field.
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) * sizeof(void*) == sizeof(AnimationScriptingClasses));

AnimationScriptingClasses* s_Classes = nullptr;
bool s_Registered = false;
} // namespace

void FillAnimationScriptingClasses()
{
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // Frees an earlier record so that a repeated fill does not leak it. A pointer obtained from
    // the getter is therefore good only until the next fill or clear.
    ClearAnimationScriptingClasses();
    void* memory = AllocateWithLabel(sizeof(AnimationScriptingClasses), 16, kMemScriptManager,
                                     kAllocateOptionsNone);
    // Makes a slot that has not been looked up read as null.
    std::memset(memory, 0, sizeof(AnimationScriptingClasses));
    // Published before the lookups: a lookup that asks for the record sees the part already filled.
    s_Classes = static_cast<AnimationScriptingClasses*>(memory);
    // Without a lookup hook the record stays published with its fields null.
    if (hooks.findClass == nullptr)
        return;
    for (const ClassSlot& slot : kSlots)
    {
        void* klass = hooks.findClass(kAssembly, slot.namespaze, slot.name, slot.required);
        // Copies the pointer by byte offset, so the loop needs no field name.
        std::memcpy(static_cast<char*>(memory) + slot.offset, &klass, sizeof klass);
    }
}

void ClearAnimationScriptingClasses()
{
    // Makes a clear before the first fill, or a second clear, do nothing, so the fill can call it
    // unconditionally.
    if (s_Classes == nullptr)
        return;
    FreeWithLabel(s_Classes, kMemScriptManager);
    s_Classes = nullptr;
}

AnimationScriptingClasses* GetAnimationScriptingClasses()
{
    if (s_Classes != nullptr)
        return s_Classes;
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // Tests the hook before allocating, so a call made too early leaves no empty record behind and
    // a later call can still fill it.
    if (hooks.findClass == nullptr)
        return nullptr;
    FillAnimationScriptingClasses();
    RegisterAnimationScriptingClasses();
    return s_Classes;
}

void RegisterAnimationScriptingClasses()
{
    // Once: the lists run the pair again on every later start and tear-down.
    const AnimationScriptingHooks& hooks = GetAnimationScriptingHooks();
    // A missing hook leaves the flag unset, so a later call can still register.
    if (s_Registered || hooks.registerInitAndCleanup == nullptr)
        return;
    hooks.registerInitAndCleanup(&FillAnimationScriptingClasses, &ClearAnimationScriptingClasses);
    s_Registered = true;
}
