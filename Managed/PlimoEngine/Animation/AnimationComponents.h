#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

// The wrappers of the animation system's engine objects. Their members come with the scripts that use
// them; the engine calls reach them through the internal calls.

namespace PlimoEngine
{
class Animator : public Behaviour
{
    PLIMO_CLASS(Animator, Behaviour)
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
