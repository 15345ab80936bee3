#pragma once

#include "Managed/PlimoEngine/Animation/AnimatorStateRecords.h"
#include "Managed/PlimoEngine/Core/MarkerAttributes.h"
#include "Managed/PlimoEngine/Core/Object.h"

// The wrappers of the animation system's engine objects. Game code drives an animator by parameter
// hashes, computed once with StringToHash.

namespace PlimoEngine
{
class Animator : public Behaviour
{
    PLIMO_CLASS(Animator, Behaviour)
public:
    float GetFloat(int32_t id) { return GetFloatID(id); }
    void SetFloat(int32_t id, float value) { SetFloatID(id, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(id, value); }
    void SetTrigger(int32_t id) { SetTriggerID(id); }
    bool GetBool(int32_t id) { return GetBoolID(id); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex);
    // Zero outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    void set_speed(float value);
    // CRC-32 of the name's UTF-8 text, signed; 0 for null.
    static int32_t StringToHash(brenic::Ref<System::String> name);
    void SetFloatID(int32_t id, float value);
    float GetFloatID(int32_t id);
    void SetBoolID(int32_t id, bool value);
    void SetTriggerID(int32_t id);
    bool GetBoolID(int32_t id);
};

// The legacy animation's state of one clip, which legacy events name.
class AnimationState : public TrackedReference
{
    PLIMO_CLASS(AnimationState, TrackedReference)
};

class Motion : public Object
{
    PLIMO_CLASS(Motion, Object)
};

class AnimationClip : public Motion
{
    PLIMO_CLASS(AnimationClip, Motion)
};

class RuntimeAnimatorController : public Object
{
    PLIMO_CLASS(RuntimeAnimatorController, Object)
};

class AvatarMask : public Object
{
    PLIMO_CLASS(AvatarMask, Object)
};
} // namespace PlimoEngine
