#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

// The wrappers of the audio system's engine objects. Their members come with the scripts that use them;
// the engine calls reach them through the internal calls.

namespace PlimoEngine
{
class AudioClip : public Object
{
    PLIMO_CLASS(AudioClip, Object)
};

class AudioBehaviour : public Behaviour
{
    PLIMO_CLASS(AudioBehaviour, Behaviour)
};

class AudioSource : public AudioBehaviour
{
    PLIMO_CLASS(AudioSource, AudioBehaviour)
};

class AudioListener : public AudioBehaviour
{
    PLIMO_CLASS(AudioListener, AudioBehaviour)
};

namespace Audio
{
class AudioMixerSnapshot : public Object
{
    PLIMO_CLASS(AudioMixerSnapshot, Object)
};
} // namespace Audio
} // namespace PlimoEngine
