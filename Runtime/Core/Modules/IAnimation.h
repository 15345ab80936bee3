#pragma once

#include <cstdint>

class IAnimatedPropertyEvaluator;
class Object;
struct JobDoneFence;

// The interface through which engine code reaches the animation module: skinning, animators and playables;
// null when the module is absent. The core knows no animator or clip class: both are the engine objects
// they are. Classes hand their animation binders to the binding registry the module installs. The answers
// here are those of a module without the feature, so a stand-in only overrides what it plays.
class IAnimation
{
public:
    IAnimation() = default;
    IAnimation(const IAnimation&) = delete;
    IAnimation& operator=(const IAnimation&) = delete;
    virtual ~IAnimation() = default;

    // Skeleton nodes of bone path hashes for an animator without transform hierarchy; false when the
    // animator keeps its transforms (use the bones themselves) or when a bone has no node (logged; the
    // entries up to the failing one are written).
    virtual bool MatchBones(Object& animator, const uint32_t* boneHashes, int32_t count, uint16_t* indices)
    {
        (void)animator;
        (void)boneHashes;
        (void)count;
        (void)indices;
        return false;
    }
    // The fence of the animator's evaluation job this frame; a later job that reads its pose depends on
    // it and then stores its own fence there. Null without an animation module or for another object.
    virtual JobDoneFence* GetEvaluationFence(Object& animator)
    {
        (void)animator;
        return nullptr;
    }
    // Null for a null clip or another object; the evaluator is the caller's, released through the call
    // below.
    virtual IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* clip, void* target)
    {
        (void)clip;
        (void)target;
        return nullptr;
    }
    // Destroys the evaluator when set and always clears the pointer.
    virtual void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator)
    {
        if (evaluator != nullptr)
            *evaluator = nullptr;
    }
};
