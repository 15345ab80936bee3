/*
 * Connects the managed audio classes to the engine in both directions. Calls on clips, sources,
 * the listener and mixer snapshots go out through internal calls found by their full managed
 * signature. In the other direction the engine calls the Invoke methods, which pass the event on
 * to a delegate if one is set. The configuration event is a single static delegate that add and
 * remove replace with a new combined one. The descriptions at the end register classes, fields and
 * methods by name with the runtime.
 */
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
using PlimoEngine::AudioClip;
using PlimoEngine::AudioListener;
using PlimoEngine::AudioSettings;
using PlimoEngine::AudioSource;
using PlimoEngine::Audio::AudioMixerSnapshot;

typedef brenic::Array<float> SampleArray;

Ref<AudioSettings::AudioConfigurationChangeHandler> AudioSettings::OnAudioConfigurationChanged;

void AudioClip::PCMReaderCallback::Invoke(Ref<SampleArray> data)
{
    brenic::InvokeDelegate(this, data);
}

void AudioClip::PCMSetPositionCallback::Invoke(int32_t position)
{
    brenic::InvokeDelegate(this, position);
}

float AudioClip::get_length()
{
    // The text names the engine function and the pointer type says how to call it. The compiler
    // can't compare the two, so they must be changed together. Instance methods pass this as the
    // first argument.
    return PLIMO_ICALL("PlimoEngine.AudioClip::get_length()", float (*)(System::Object*))(this);
}

void AudioClip::InvokePCMReaderCallback_Internal(Ref<SampleArray> data)
{
    if (m_PCMReaderCallback)
        m_PCMReaderCallback->Invoke(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback)
        m_PCMSetPositionCallback->Invoke(position);
}

float AudioSource::get_volume()
{
    return PLIMO_ICALL("PlimoEngine.AudioSource::get_volume()", float (*)(System::Object*))(this);
}

void AudioSource::set_volume(float value)
{
    // The value goes out as given; no range is applied on this side.
    PLIMO_ICALL("PlimoEngine.AudioSource::set_volume(System.Single)", void (*)(System::Object*, float))
    (this, value);
}

void AudioSource::set_pitch(float value)
{
    PLIMO_ICALL("PlimoEngine.AudioSource::set_pitch(System.Single)", void (*)(System::Object*, float))
    (this, value);
}

float AudioSource::get_time()
{
    return PLIMO_ICALL("PlimoEngine.AudioSource::get_time()", float (*)(System::Object*))(this);
}

Ref<AudioClip> AudioSource::get_clip()
{
    // The engine returns an untyped object, which FromObject turns into a clip reference.
    return Ref<AudioClip>::FromObject(
        PLIMO_ICALL("PlimoEngine.AudioSource::get_clip()", System::Object * (*)(System::Object*))(this));
}

void AudioSource::set_clip(Ref<AudioClip> value)
{
    // No null test is made here; the reference's raw pointer goes straight to the engine.
    PLIMO_ICALL("PlimoEngine.AudioSource::set_clip(PlimoEngine.AudioClip)",
                void (*)(System::Object*, System::Object*))
    (this, value.Get());
}

void AudioSource::Play(uint64_t delay)
{
    // With the delay counted at 44100 per second, 22050 waits half a second. Play() without an
    // argument comes through here with 0.
    PLIMO_ICALL("PlimoEngine.AudioSource::Play(System.UInt64)", void (*)(System::Object*, uint64_t))
    (this, delay);
}

void AudioSource::Stop()
{
    PLIMO_ICALL("PlimoEngine.AudioSource::Stop()", void (*)(System::Object*))(this);
}

bool AudioSource::get_isPlaying()
{
    return PLIMO_ICALL("PlimoEngine.AudioSource::get_isPlaying()", bool (*)(System::Object*))(this);
}

void AudioSource::set_loop(bool value)
{
    PLIMO_ICALL("PlimoEngine.AudioSource::set_loop(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

void AudioListener::set_volume(float value)
{
    // Static, so no object is passed and the pointer type has the float alone.
    PLIMO_ICALL("PlimoEngine.AudioListener::set_volume(System.Single)", void (*)(float))(value);
}

void AudioSettings::AudioConfigurationChangeHandler::Invoke(bool deviceWasChanged)
{
    brenic::InvokeDelegate(this, deviceWasChanged);
}

void AudioSettings::add_OnAudioConfigurationChanged(Ref<AudioConfigurationChangeHandler> value)
{
    // The static field belongs to the class, so the class is initialized before the field is read
    // or written.
    brenic::EnsureClassInitialized(brenic::ClassOf<AudioSettings>());
    // Delegates are immutable: Combine leaves both inputs alone and returns a new list with the
    // value at its end, so the result must be stored. It is typed as the base delegate, hence the
    // conversion back.
    OnAudioConfigurationChanged = Ref<AudioConfigurationChangeHandler>::FromObject(
        System::Delegate::Combine(OnAudioConfigurationChanged, value).GetObject());
}

void AudioSettings::remove_OnAudioConfigurationChanged(Ref<AudioConfigurationChangeHandler> value)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<AudioSettings>());
    // Remove takes out the last match only: from A, B, A, removing A leaves A, B. A handler that
    // isn't in the list changes nothing, and removing the last one left gives null.
    OnAudioConfigurationChanged = Ref<AudioConfigurationChangeHandler>::FromObject(
        System::Delegate::Remove(OnAudioConfigurationChanged, value).GetObject());
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // Read once: a handler that changes the event does not change this call.
    Ref<AudioConfigurationChangeHandler> handler = OnAudioConfigurationChanged;
    // Null when nobody has subscribed, or when the last handler was removed.
    if (handler)
        handler->Invoke(deviceWasChanged);
}

void AudioMixerSnapshot::TransitionTo(float timeToReach)
{
    // The signature includes the Audio namespace, as does the class description below; the two
    // must agree with the managed name.
    PLIMO_ICALL("PlimoEngine.Audio.AudioMixerSnapshot::TransitionTo(System.Single)",
                void (*)(System::Object*, float))
    (this, timeToReach);
}

PLIMO_DESCRIBE(AudioClip::PCMReaderCallback, kPlimoEngineImage, "PlimoEngine", "PCMReaderCallback")
{
    // Nested types are found through their outer class, so the plain name needs this link to
    // AudioClip.
    d.NestedIn<AudioClip>();
    d.Method("Invoke", &AudioClip::PCMReaderCallback::Invoke);
}

PLIMO_DESCRIBE(AudioClip::PCMSetPositionCallback, kPlimoEngineImage, "PlimoEngine", "PCMSetPositionCallback")
{
    d.NestedIn<AudioClip>();
    d.Method("Invoke", &AudioClip::PCMSetPositionCallback::Invoke);
}

PLIMO_DESCRIBE(AudioClip, kPlimoEngineImage, "PlimoEngine", "AudioClip")
{
    d.Field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback);
    d.Field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback);
    d.Method("get_length", &AudioClip::get_length);
    d.Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal);
    d.Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal);
}
// Has no members of its own; it stands between Behaviour and both AudioSource and AudioListener,
// whose base it is.
PLIMO_DESCRIBE(PlimoEngine::AudioBehaviour, kPlimoEngineImage, "PlimoEngine", "AudioBehaviour")
{
}
PLIMO_DESCRIBE(AudioSource, kPlimoEngineImage, "PlimoEngine", "AudioSource")
{
    d.Method("get_volume", &AudioSource::get_volume);
    d.Method("set_volume", &AudioSource::set_volume);
    d.Method("set_pitch", &AudioSource::set_pitch);
    d.Method("get_time", &AudioSource::get_time);
    d.Method("get_clip", &AudioSource::get_clip);
    d.Method("set_clip", &AudioSource::set_clip);
    // Play is overloaded, so &AudioSource::Play alone is ambiguous; the cast picks the form with
    // the delay, and the next line the one without.
    d.Method("Play", static_cast<void (AudioSource::*)(uint64_t)>(&AudioSource::Play));
    d.Method("Play", static_cast<void (AudioSource::*)()>(&AudioSource::Play));
    d.Method("Stop", &AudioSource::Stop);
    d.Method("get_isPlaying", &AudioSource::get_isPlaying);
    d.Method("set_loop", &AudioSource::set_loop);
}
PLIMO_DESCRIBE(AudioListener, kPlimoEngineImage, "PlimoEngine", "AudioListener")
{
    d.Method("set_volume", &AudioListener::set_volume);
}
PLIMO_DESCRIBE(AudioSettings::AudioConfigurationChangeHandler, kPlimoEngineImage, "PlimoEngine",
               "AudioConfigurationChangeHandler")
{
    d.NestedIn<AudioSettings>();
    d.Method("Invoke", &AudioSettings::AudioConfigurationChangeHandler::Invoke);
}
PLIMO_DESCRIBE(AudioSettings, kPlimoEngineImage, "PlimoEngine", "AudioSettings")
{
    // A static field has no offset in an object, so it is registered by its address through
    // StaticField and not through Field.
    d.StaticField("OnAudioConfigurationChanged", &AudioSettings::OnAudioConfigurationChanged);
    d.Method("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged);
}
PLIMO_DESCRIBE(AudioMixerSnapshot, kPlimoEngineImage, "PlimoEngine.Audio", "AudioMixerSnapshot")
{
    d.Method("TransitionTo", &AudioMixerSnapshot::TransitionTo);
}
