/*
 * Forwards script calls on audio clips, sources and mixer snapshots to the native objects behind
 * their wrappers, and the listener volume to the audio manager. Most calls resolve the wrapper
 * with RequireInstance and then make one native call. Pitch and delayed play first check their
 * argument and may log a warning, using an ID lookup that accepts a null wrapper.
 */
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

#include <cmath>

// PlimoEngine.AudioClip, AudioListener, AudioSource and Audio.AudioMixerSnapshot.

namespace
{
// The source's instance ID for a report; 0 when the wrapper has no living source.
int32_t ReportedInstanceID(ScriptingObjectPtr self)
{
    // Null is tested before the cached pointer is read, so a report can be made for a wrapper that
    // RequireInstance has not checked yet.
    Object* object = self != nullptr ? Scripting::GetCachedNativePointer(self) : nullptr;
    return object != nullptr ? object->GetInstanceID() : 0;
}

const double kSamplesPerSecond = 44100.0;
} // namespace

namespace PlimoBindings
{
float AudioClip_get_length(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<AudioClip>(self).GetLength();
}
PLIMO_REGISTER_BINDING(AudioClip, get_length, AudioClip_get_length)

void AudioListener_set_volume(float volume)
{
    // Without an audio manager the volume is dropped silently; it is not kept for later.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}
PLIMO_REGISTER_BINDING(AudioListener, set_volume, AudioListener_set_volume)

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<AudioSource>(self).GetVolume();
}
PLIMO_REGISTER_BINDING(AudioSource, get_volume, AudioSource_get_volume)

void AudioSource_set_volume(ScriptingObjectPtr self, float volume)
{
    Scripting::RequireInstance<AudioSource>(self).SetVolume(volume);
}
PLIMO_REGISTER_BINDING(AudioSource, set_volume, AudioSource_set_volume)

// Values that cannot be pitches are reported and dropped before the source is resolved: no raise.
void AudioSource_set_pitch(ScriptingObjectPtr self, float pitch)
{
    // Catches both positive and negative infinity. The source keeps its earlier pitch, since
    // SetPitch is not reached.
    if (std::isinf(pitch))
    {
        LogReport(kLogModeWarning, ReportedInstanceID(self),
                  "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    // NaN needs its own test because isinf is false for it.
    if (std::isnan(pitch))
    {
        LogReport(kLogModeWarning, ReportedInstanceID(self),
                  "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    // Only finite values get here, zero and negative ones included, and only now must the source
    // exist.
    Scripting::RequireInstance<AudioSource>(self).SetPitch(pitch);
}
PLIMO_REGISTER_BINDING(AudioSource, set_pitch, AudioSource_set_pitch)

float AudioSource_get_time(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<AudioSource>(self).GetTime();
}
PLIMO_REGISTER_BINDING(AudioSource, get_time, AudioSource_get_time)

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return Scripting::GetOrCreateScriptingWrapper(Scripting::RequireInstance<AudioSource>(self).GetClip());
}
PLIMO_REGISTER_BINDING(AudioSource, get_clip, AudioSource_get_clip)

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    Scripting::RequireInstance<AudioSource>(self).SetClip(Scripting::GetNativeObject<AudioClip>(clip));
}
PLIMO_REGISTER_BINDING(AudioSource, set_clip, AudioSource_set_clip)

// The delay counts samples at 44100 Hz; a negative time is a delay from the next schedule.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    // The warning does not stop playback: the delay is still honoured below. It is logged before
    // the source is resolved, so it appears even if that lookup then fails.
    if (delay != 0)
        LogReport(
            kLogModeWarning, ReportedInstanceID(self),
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    // The cast comes before the minus sign because delay is unsigned, and negating it as an
    // integer would wrap to a huge positive number. A delay of 22050 samples becomes -0.5 seconds,
    // and 0 becomes -0.0, which compares equal to zero.
    Scripting::RequireInstance<AudioSource>(self).Play(-static_cast<double>(delay) / kSamplesPerSecond);
}
PLIMO_REGISTER_BINDING(AudioSource, Play, AudioSource_Play)

void AudioSource_Stop(ScriptingObjectPtr self)
{
    Scripting::RequireInstance<AudioSource>(self).Stop(true);
}
PLIMO_REGISTER_BINDING(AudioSource, Stop, AudioSource_Stop)

bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<AudioSource>(self).IsPlaying();
}
PLIMO_REGISTER_BINDING(AudioSource, get_isPlaying, AudioSource_get_isPlaying)

void AudioSource_set_loop(ScriptingObjectPtr self, bool loop)
{
    Scripting::RequireInstance<AudioSource>(self).SetLoop(loop);
}
PLIMO_REGISTER_BINDING(AudioSource, set_loop, AudioSource_set_loop)

void AudioMixerSnapshot_TransitionTo(ScriptingObjectPtr self, float timeToReach)
{
    AudioMixerSnapshot& snapshot = Scripting::RequireInstance<AudioMixerSnapshot>(self);
    // The transition is run by the mixer that the snapshot names; a snapshot without one is left
    // alone and nothing is reported.
    if (AudioMixer* mixer = snapshot.GetAudioMixer())
        mixer->TransitionToSnapshot(&snapshot, timeToReach);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioMixerSnapshot, TransitionTo, AudioMixerSnapshot_TransitionTo)
} // namespace PlimoBindings
