#pragma once

#include "Managed/PlimoEngine/Core/Object.h"

#include <cstdint>

// The wrappers of the audio system's engine objects: sources play clips, the listener's volume is the
// global one, snapshots blend their mixer. Clips that make their samples by script call back into
// managed code from the engine's audio threads.

namespace PlimoEngine
{
class AudioClip : public Object
{
    PLIMO_CLASS(AudioClip, Object)
public:
    class PCMReaderCallback : public System::MulticastDelegate
    {
        PLIMO_CLASS(PCMReaderCallback, System::MulticastDelegate)
    public:
        void Invoke(brenic::Ref<brenic::Array<float>> data);
    };
    class PCMSetPositionCallback : public System::MulticastDelegate
    {
        PLIMO_CLASS(PCMSetPositionCallback, System::MulticastDelegate)
    public:
        void Invoke(int32_t position);
    };

    float get_length();
    // Called by the engine on an audio thread; nothing happens without a callback.
    void InvokePCMReaderCallback_Internal(brenic::Ref<brenic::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    brenic::Ref<PCMReaderCallback> m_PCMReaderCallback;
    brenic::Ref<PCMSetPositionCallback> m_PCMSetPositionCallback;
};

class AudioBehaviour : public Behaviour
{
    PLIMO_CLASS(AudioBehaviour, Behaviour)
};

class AudioSource : public AudioBehaviour
{
    PLIMO_CLASS(AudioSource, AudioBehaviour)
public:
    float get_volume();
    void set_volume(float value);
    void set_pitch(float value);
    float get_time();
    brenic::Ref<AudioClip> get_clip();
    void set_clip(brenic::Ref<AudioClip> value);
    // The delay counts samples at 44100 per second.
    void Play(uint64_t delay);
    void Play() { Play(0); }
    void Stop();
    bool get_isPlaying();
    void set_loop(bool value);
};

class AudioListener : public AudioBehaviour
{
    PLIMO_CLASS(AudioListener, AudioBehaviour)
public:
    static void set_volume(float value);
};

class AudioSettings : public System::Object
{
    PLIMO_CLASS(AudioSettings, System::Object)
public:
    class AudioConfigurationChangeHandler : public System::MulticastDelegate
    {
        PLIMO_CLASS(AudioConfigurationChangeHandler, System::MulticastDelegate)
    public:
        void Invoke(bool deviceWasChanged);
    };

    static void add_OnAudioConfigurationChanged(brenic::Ref<AudioConfigurationChangeHandler> value);
    static void remove_OnAudioConfigurationChanged(brenic::Ref<AudioConfigurationChangeHandler> value);
    // Called by the engine when the output configuration changed.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);

    static brenic::Ref<AudioConfigurationChangeHandler> OnAudioConfigurationChanged;
};

namespace Audio
{
class AudioMixerSnapshot : public Object
{
    PLIMO_CLASS(AudioMixerSnapshot, Object)
public:
    void TransitionTo(float timeToReach);
};
} // namespace Audio
} // namespace PlimoEngine
