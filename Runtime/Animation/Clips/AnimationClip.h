#pragma once

#include "Runtime/SceneGraph/Tags/NamedObject.h"

// What can be played by the animation system.
class Motion : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    Motion(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Curves over time; so far only its identity.
class AnimationClip : public Motion
{
    PLIMO_DECLARE_OBJECT_CLASS(AnimationClip, Motion)
public:
    AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode) : Motion(label, mode) {}
};
