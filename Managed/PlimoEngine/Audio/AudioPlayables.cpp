/*
 * Creates audio clip players, mixers and outputs in a playable graph and adjusts them through
 * engine calls looked up by signature text. The sound settings stay in the engine: the wrappers
 * carry a handle, and their getters and setters pass its address on. Create has the engine fill a
 * handle and then wraps it. Start and pause delays are checked against the current ones before
 * they are stored, with a warning for the first and an exception for the second. Seek sets time,
 * duration and both delays together, then starts playback.
 */
#include "Managed/PlimoEngine/Audio/AudioPlayables.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Playables/EngineHandles.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

#include <limits>

using brenic::Ref;
using brenic::Strings;
using PlimoEngine::Playables::Engine;

// Builds the lookup text from its pieces: AudioClipPlayable, ValidateType and HANDLE_ARG give
// "PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_ValidateType(PlimoEngine.Playables.PlayableHandle&)".
// The text names the managed parameters and the last argument gives the native function type, so a
// change to one needs the same change in the other.
#define AUDIO_CALL(Class, Name, Arguments, ...)                                                                \
    PLIMO_ICALL("PlimoEngine.Audio." #Class "::INTERNAL_CALL_" #Name "(" Arguments ")", __VA_ARGS__)
// The trailing & marks a by-reference parameter, which the native function types take as a
// pointer.
#define HANDLE_ARG "PlimoEngine.Playables.PlayableHandle&"
#define GRAPH_ARG "PlimoEngine.Playables.PlayableGraph&"

namespace PlimoEngine::Audio
{
namespace
{
// Begins with a space because it follows the number directly. The 0.05 is written out here, so it
// has to change together with kMinimumDelay.
const char kDelaySuffix[] = " seconds; delays under 0.05 seconds may not be met while the clip plays.";

// The fixed prefix, the current delay in its text form, the shared suffix.
Ref<System::String> DelayText(const char* prefix, double current)
{
    // The double is boxed so that the number is formatted by the managed ToString; a current delay
    // of 0.02 reads "0.02 seconds; delays under ...".
    return Strings::Concat(Strings::FromUtf8(prefix),
                           brenic::ObjectToString(
                               Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<double>(), &current))),
                           Strings::FromUtf8(kDelaySuffix));
}
} // namespace

// AudioClipPlayable

AudioClipPlayable AudioClipPlayable::Create(PlayableGraph graph, Ref<AudioClip> clip, bool looping)
{
    // The engine fills this handle through a reference. A failed call resets it to null, so
    // whatever the call may have left in it is never wrapped.
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!InternalCreateAudioClipPlayable(graph, clip, looping, handle))
        handle = PlayableHandle::get_Null();
    const AudioClipPlayable playable = New(handle);
    // The length can be read only from a clip that exists. Without one, no duration is set here.
    if (Object::op_Inequality(clip, nullptr))
        Playables::PlayableExtensions::SetDuration(playable, clip->get_length());
    return playable;
}

// Warns but never refuses, so the caller goes on to store the value. It must run before the store,
// because it reads the delay that the store replaces.
void AudioClipPlayable::ValidateStartDelay(double value)
{
    const double current = GetStartDelayInternal(m_Handle);
    const bool playing = GetIsPlayingInternal(m_Handle);
    // While playing, a new delay under 0.05 warns whatever the current one is. A new delay of 0.5
    // warns if the current one is 0.02, but not if it is 0, which is below kStartDelaySet and
    // counts as none, nor if it is 0.3.
    if (playing && (value < kMinimumDelay || (current >= kStartDelaySet && current < kMinimumDelay)))
        Debug::LogWarning(
            DelayText("A start delay is scheduled while the clip plays; its current start delay is ", current),
            nullptr);
}

void AudioClipPlayable::SetStartDelay(double value)
{
    ValidateStartDelay(value);
    SetStartDelayInternal(m_Handle, value);
}

// Takes the play state from the handle, where the start delay check asks the audio engine whether
// the clip is playing. A clip that is not playing accepts any value.
void AudioClipPlayable::SetPauseDelay(double value)
{
    const double current = GetPauseDelayInternal(m_Handle);
    // Exactly 0 means that no pause is scheduled. While playing, a new delay of 0.2 passes over a
    // current 0 or 0.3 but raises over 0.03. A new delay of 0 raises too, being under 0.05, so a
    // pending pause cannot be cleared this way during playback.
    if (m_Handle.GetPlayState() == Playables::PlayState::Playing &&
        (value < kMinimumDelay || (current != 0.0 && current < kMinimumDelay)))
    {
        Ref<System::String> message =
            DelayText("A pause delay cannot be scheduled while the clip plays; its current pause delay is ", current);
        // Raising leaves the method before the store below, so the earlier pause delay stays in
        // force.
        brenic::Raise(brenic::CreateException(brenic::ClassOf<System::ArgumentException>(),
                                              Strings::ToUtf8(message).c_str()));
    }
    SetPauseDelayInternal(m_Handle, value);
}

// Plays from startTime after startDelay, for the given duration or, when that is zero or negative,
// without a set end. Seek(2, 0.5, 3) sets duration 5, pause delay 3.5 and time 2.
void AudioClipPlayable::Seek(double startTime, double startDelay, double duration)
{
    ValidateStartDelay(startDelay);
    SetStartDelayInternal(m_Handle, startDelay);
    double pauseDelay = 0.0;
    if (duration > 0.0)
    {
        // The handle's duration is an end position on the clip's own time line, hence startTime is
        // added. The pause delay counts from now, hence startDelay is added instead.
        m_Handle.SetDuration(startTime + duration);
        pauseDelay = startDelay + duration;
    }
    else
    {
        // The largest double stands for no end, and pauseDelay keeps its 0, which clears any pause
        // scheduled earlier.
        m_Handle.SetDuration(std::numeric_limits<double>::max());
    }
    // Stored directly and not through SetPauseDelay, whose check would raise for a 0 or a short
    // delay while the clip is already playing.
    SetPauseDelayInternal(m_Handle, pauseDelay);
    m_Handle.SetTime(startTime);
    // Comes last, so that playback is requested with the time, duration and delays already in
    // place.
    m_Handle.SetPlayState(Playables::PlayState::Playing);
}

bool AudioClipPlayable::InternalCreateAudioClipPlayable(PlayableGraph& graph, Ref<AudioClip> clip, bool looping,
                                                        PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, InternalCreateAudioClipPlayable,
                      GRAPH_ARG ",PlimoEngine.AudioClip,System.Boolean," HANDLE_ARG,
                      bool (*)(::PlayableGraphHandle*, System::Object*, bool, ::PlayableHandle*))(
        Engine(graph), clip.Get(), looping, Engine(handle));
}

bool AudioClipPlayable::ValidateType(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, ValidateType, HANDLE_ARG, bool (*)(::PlayableHandle*))(Engine(handle));
}

Ref<AudioClip> AudioClipPlayable::GetClipInternal(PlayableHandle& handle)
{
    // The engine returns an untyped object pointer, which is wrapped as an AudioClip reference
    // here.
    return Ref<AudioClip>::FromObject(
        AUDIO_CALL(AudioClipPlayable, GetClipInternal, HANDLE_ARG, System::Object* (*)(::PlayableHandle*))(
            Engine(handle)));
}

void AudioClipPlayable::SetClipInternal(PlayableHandle& handle, Ref<AudioClip> clip)
{
    AUDIO_CALL(AudioClipPlayable, SetClipInternal, HANDLE_ARG ",PlimoEngine.AudioClip",
               void (*)(::PlayableHandle*, System::Object*))(Engine(handle), clip.Get());
}

bool AudioClipPlayable::GetLoopedInternal(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, GetLoopedInternal, HANDLE_ARG, bool (*)(::PlayableHandle*))(Engine(handle));
}

void AudioClipPlayable::SetLoopedInternal(PlayableHandle& handle, bool value)
{
    AUDIO_CALL(AudioClipPlayable, SetLoopedInternal, HANDLE_ARG ",System.Boolean",
               void (*)(::PlayableHandle*, bool))(Engine(handle), value);
}

bool AudioClipPlayable::GetIsPlayingInternal(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, GetIsPlayingInternal, HANDLE_ARG,
                      bool (*)(::PlayableHandle*))(Engine(handle));
}

double AudioClipPlayable::GetStartDelayInternal(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, GetStartDelayInternal, HANDLE_ARG,
                      double (*)(::PlayableHandle*))(Engine(handle));
}

void AudioClipPlayable::SetStartDelayInternal(PlayableHandle& handle, double value)
{
    AUDIO_CALL(AudioClipPlayable, SetStartDelayInternal, HANDLE_ARG ",System.Double",
               void (*)(::PlayableHandle*, double))(Engine(handle), value);
}

double AudioClipPlayable::GetPauseDelayInternal(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioClipPlayable, GetPauseDelayInternal, HANDLE_ARG,
                      double (*)(::PlayableHandle*))(Engine(handle));
}

void AudioClipPlayable::SetPauseDelayInternal(PlayableHandle& handle, double value)
{
    AUDIO_CALL(AudioClipPlayable, SetPauseDelayInternal, HANDLE_ARG ",System.Double",
               void (*)(::PlayableHandle*, double))(Engine(handle), value);
}

// AudioMixerPlayable

AudioMixerPlayable AudioMixerPlayable::Create(PlayableGraph graph, int32_t inputCount, bool normalizeInputVolumes)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    // Kept as a statement of its own because the call fills handle. Inside the argument list
    // below, C++ would not fix whether the handle is read before or after that.
    const bool created = CreateAudioMixerPlayableInternal(graph, inputCount, normalizeInputVolumes, handle);
    return Created(created, handle);
}

bool AudioMixerPlayable::CreateAudioMixerPlayableInternal(PlayableGraph& graph, int32_t inputCount,
                                                          bool normalizeInputVolumes, PlayableHandle& handle)
{
    return AUDIO_CALL(AudioMixerPlayable, CreateAudioMixerPlayableInternal,
                      GRAPH_ARG ",System.Int32,System.Boolean," HANDLE_ARG,
                      bool (*)(::PlayableGraphHandle*, int32_t, bool, ::PlayableHandle*))(
        Engine(graph), inputCount, normalizeInputVolumes, Engine(handle));
}

bool AudioMixerPlayable::GetAutoNormalizeInternal(PlayableHandle& handle)
{
    return AUDIO_CALL(AudioMixerPlayable, GetAutoNormalizeInternal, HANDLE_ARG,
                      bool (*)(::PlayableHandle*))(Engine(handle));
}

void AudioMixerPlayable::SetAutoNormalizeInternal(PlayableHandle& handle, bool value)
{
    AUDIO_CALL(AudioMixerPlayable, SetAutoNormalizeInternal, HANDLE_ARG ",System.Boolean",
               void (*)(::PlayableHandle*, bool))(Engine(handle), value);
}

// AudioPlayableOutput

AudioPlayableOutput AudioPlayableOutput::Create(PlayableGraph graph, Ref<System::String> name,
                                                Ref<AudioSource> target)
{
    PlayableOutputHandle handle = PlayableOutputHandle::get_Null();
    // A failed creation returns here, so SetTarget is never called on a null output.
    if (!Playables::AudioPlayableGraphExtensions::InternalCreateAudioOutput(graph, name, handle))
        return get_Null();
    AudioPlayableOutput output = New(handle);
    output.SetTarget(target);
    return output;
}

Ref<AudioSource> AudioPlayableOutput::InternalGetTarget(PlayableOutputHandle& handle)
{
    return Ref<AudioSource>::FromObject(
        AUDIO_CALL(AudioPlayableOutput, InternalGetTarget, "PlimoEngine.Playables.PlayableOutputHandle&",
                   System::Object* (*)(::PlayableOutputHandle*))(Engine(handle)));
}

void AudioPlayableOutput::InternalSetTarget(PlayableOutputHandle& handle, Ref<AudioSource> target)
{
    AUDIO_CALL(AudioPlayableOutput, InternalSetTarget,
               "PlimoEngine.Playables.PlayableOutputHandle&,PlimoEngine.AudioSource",
               void (*)(::PlayableOutputHandle*, System::Object*))(Engine(handle), target.Get());
}
} // namespace PlimoEngine::Audio

bool PlimoEngine::Playables::AudioPlayableGraphExtensions::InternalCreateAudioOutput(PlayableGraph& graph,
                                                                                     Ref<System::String> name,
                                                                                     PlayableOutputHandle& handle)
{
    // Spelled out in full because AUDIO_CALL puts its classes in PlimoEngine.Audio, while this one
    // belongs to PlimoEngine.Playables.
    return PLIMO_ICALL("PlimoEngine.Playables.AudioPlayableGraphExtensions::INTERNAL_CALL_InternalCreateAudioOutput("
                       "PlimoEngine.Playables.PlayableGraph&,System.String,"
                       "PlimoEngine.Playables.PlayableOutputHandle&)",
                       bool (*)(::PlayableGraphHandle*, System::String*, ::PlayableOutputHandle*))(
        Engine(graph), name.Get(), Engine(handle));
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Audio::AudioClipPlayable, kPlimoEngineImage, "PlimoEngine.Audio",
                          "AudioClipPlayable")
{
    // The handle is the one field described to the runtime, under the same name as in C++.
    d.Field("m_Handle", &PlimoEngine::Audio::AudioClipPlayable::m_Handle);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Audio::AudioMixerPlayable, kPlimoEngineImage, "PlimoEngine.Audio",
                          "AudioMixerPlayable")
{
    d.Field("m_Handle", &PlimoEngine::Audio::AudioMixerPlayable::m_Handle);
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Audio::AudioPlayableOutput, kPlimoEngineImage, "PlimoEngine.Audio",
                          "AudioPlayableOutput")
{
    d.Field("m_Handle", &PlimoEngine::Audio::AudioPlayableOutput::m_Handle);
}

// Described without methods: InternalCreateAudioOutput is called directly from C++ by
// AudioPlayableOutput::Create.
PLIMO_DESCRIBE(PlimoEngine::Playables::AudioPlayableGraphExtensions, kPlimoEngineImage, "PlimoEngine.Playables",
               "AudioPlayableGraphExtensions")
{
}

#undef GRAPH_ARG
#undef HANDLE_ARG
#undef AUDIO_CALL
