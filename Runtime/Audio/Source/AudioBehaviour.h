#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

// Components that take part in audio.
class AudioBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};
