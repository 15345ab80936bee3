/*
 * Connects the managed audio playables and the audio output to their native objects. Managed code
 * passes a pointer to a handle or graph record; the binding resolves it through the Scripting
 * checks, works on the object found and keeps nothing between calls. The create calls go the other
 * way: they validate the graph, build a playable or output in it, write its handle into the
 * caller's record and return true, or return false when the graph yields none. The registration
 * line after a binding ties it to its managed method name, so the two must change together.
 */
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Playables/AudioPlayables.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/PlayableHandleChecks.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <cstring>

// PlimoEngine.Audio playables and output, and PlimoEngine.Playables.AudioPlayableGraphExtensions.

namespace
{
// Resolves the handle anew on each call and hands back a reference, so the bindings below need no
// null test of their own. The pointer is dereferenced first and must point to a handle record. Use
// the reference within the call; nothing here keeps the playable alive.
AudioClipPlayable& ClipPlayable(PlayableHandle* handle)
{
    return Scripting::RequirePlayable<AudioClipPlayable>(*handle);
}
// The same resolution for the mixer's bindings; the template argument sets which playable type the
// handle has to name.
AudioMixerPlayable& MixerPlayable(PlayableHandle* handle)
{
    return Scripting::RequirePlayable<AudioMixerPlayable>(*handle);
}
} // namespace

namespace PlimoBindings
{
ScriptingObjectPtr AudioClipPlayable_GetClipInternal(PlayableHandle* handle)
{
    return Scripting::GetOrCreateScriptingWrapper(ClipPlayable(handle).GetClip());
}
// Expands to a function Register_Audio_AudioClipPlayable_INTERNAL_CALL_GetClipInternal, which adds
// the key "PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetClipInternal". The key has no
// argument types, so the compiler cannot notice when the C++ parameters and the managed
// declaration differ.
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_GetClipInternal,
                          AudioClipPlayable_GetClipInternal)

void AudioClipPlayable_SetClipInternal(PlayableHandle* handle, ScriptingObjectPtr clip)
{
    // A null wrapper, one whose clip is gone or one of another type comes out of GetNativeObject
    // as null, so SetClip must accept null; this binding does not raise for the clip.
    ClipPlayable(handle).SetClip(Scripting::GetNativeObject<AudioClip>(clip));
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_SetClipInternal,
                          AudioClipPlayable_SetClipInternal)

bool AudioClipPlayable_GetLoopedInternal(PlayableHandle* handle)
{
    return ClipPlayable(handle).GetLooped();
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_GetLoopedInternal,
                          AudioClipPlayable_GetLoopedInternal)

void AudioClipPlayable_SetLoopedInternal(PlayableHandle* handle, bool looped)
{
    ClipPlayable(handle).SetLooped(looped);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_SetLoopedInternal,
                          AudioClipPlayable_SetLoopedInternal)

bool AudioClipPlayable_GetIsPlayingInternal(PlayableHandle* handle)
{
    return ClipPlayable(handle).IsPlaying();
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_GetIsPlayingInternal,
                          AudioClipPlayable_GetIsPlayingInternal)

double AudioClipPlayable_GetStartDelayInternal(PlayableHandle* handle)
{
    return ClipPlayable(handle).GetStartDelay();
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_GetStartDelayInternal,
                          AudioClipPlayable_GetStartDelayInternal)

void AudioClipPlayable_SetStartDelayInternal(PlayableHandle* handle, double delay)
{
    // The delay is handed on as given; this layer applies no range check or rounding.
    ClipPlayable(handle).SetStartDelay(delay);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_SetStartDelayInternal,
                          AudioClipPlayable_SetStartDelayInternal)

double AudioClipPlayable_GetPauseDelayInternal(PlayableHandle* handle)
{
    return ClipPlayable(handle).GetPauseDelay();
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_GetPauseDelayInternal,
                          AudioClipPlayable_GetPauseDelayInternal)

void AudioClipPlayable_SetPauseDelayInternal(PlayableHandle* handle, double delay)
{
    ClipPlayable(handle).SetPauseDelay(delay);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_SetPauseDelayInternal,
                          AudioClipPlayable_SetPauseDelayInternal)

bool AudioClipPlayable_InternalCreateAudioClipPlayable(PlayableGraphHandle* graph, ScriptingObjectPtr clip,
                                                       bool looping, PlayableHandle* handle)
{
    // The graph is validated before anything is created, so a bad graph handle is dealt with while
    // the caller's record is still untouched.
    AudioClipPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AudioClipPlayable>();
    // On failure *handle keeps its old value, so the caller has to look at the returned bool
    // before using it.
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    // Clip and loop flag are set on the new playable directly, without going back through the
    // handle. As in SetClipInternal, a null clip reaches SetClip as null and the call still
    // returns true.
    playable->SetClip(Scripting::GetNativeObject<AudioClip>(clip));
    playable->SetLooped(looping);
    return true;
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_InternalCreateAudioClipPlayable,
                          AudioClipPlayable_InternalCreateAudioClipPlayable)

// Compares the managed types by name: the playable's type operation names its managed value type.
bool AudioClipPlayable_ValidateType(PlayableHandle* handle)
{
    // RequirePlayable without a type argument accepts a playable of another kind. That matters
    // here: the question is what the handle names, so a mismatch has to end in false and not in a
    // failed type check.
    const PlayableTypeName type = Scripting::RequirePlayable(*handle).GetPlayableType();
    // Both parts must match. A playable that reports "PlimoEngine.Audio" and "AudioMixerPlayable"
    // passes the first comparison, fails the second and gives false.
    return std::strcmp(type.namespaze, "PlimoEngine.Audio") == 0 &&
           std::strcmp(type.name, "AudioClipPlayable") == 0;
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioClipPlayable, INTERNAL_CALL_ValidateType,
                          AudioClipPlayable_ValidateType)

bool AudioMixerPlayable_GetAutoNormalizeInternal(PlayableHandle* handle)
{
    return MixerPlayable(handle).GetAutoNormalize();
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioMixerPlayable, INTERNAL_CALL_GetAutoNormalizeInternal,
                          AudioMixerPlayable_GetAutoNormalizeInternal)

void AudioMixerPlayable_SetAutoNormalizeInternal(PlayableHandle* handle, bool normalize)
{
    MixerPlayable(handle).SetAutoNormalize(normalize);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioMixerPlayable, INTERNAL_CALL_SetAutoNormalizeInternal,
                          AudioMixerPlayable_SetAutoNormalizeInternal)

bool AudioMixerPlayable_CreateAudioMixerPlayableInternal(PlayableGraphHandle* graph, int32_t inputCount,
                                                         bool normalizeInputVolumes, PlayableHandle* handle)
{
    AudioMixerPlayable* playable =
        Scripting::ValidatePlayableGraph(*graph).CreatePlayable<AudioMixerPlayable>();
    if (playable == nullptr)
        return false;
    *handle = playable->GetHandle();
    // The handle is already stored when the input count is set, so if this step raises, the
    // caller's record names the new playable and the normalize flag has not been applied.
    Scripting::SetPlayableInputCountOrRaise(*playable, inputCount);
    playable->SetAutoNormalize(normalizeInputVolumes);
    return true;
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioMixerPlayable, INTERNAL_CALL_CreateAudioMixerPlayableInternal,
                          AudioMixerPlayable_CreateAudioMixerPlayableInternal)

bool AudioPlayableGraphExtensions_InternalCreateAudioOutput(PlayableGraphHandle* graph,
                                                            ScriptingStringPtr name,
                                                            PlayableOutputHandle* output)
{
    PlayableGraph& target = Scripting::ValidatePlayableGraph(*graph);
    // The converted name is a temporary that lives until the end of this statement. Its c_str()
    // pointer is good for the CreateOutput call and no longer, so do not split the pointer off
    // into a variable.
    AudioPlayableOutput* created = target.CreateOutput<AudioPlayableOutput>(ToUTF8(name).c_str());
    if (created == nullptr)
        return false;
    *output = created->GetHandle();
    return true;
}
// Registered under Playables, unlike the other bindings here, because the managed extension class
// sits in "PlimoEngine.Playables"; with Audio the key would name a different class.
PLIMO_REGISTER_BINDING_IN(Playables, AudioPlayableGraphExtensions, INTERNAL_CALL_InternalCreateAudioOutput,
                          AudioPlayableGraphExtensions_InternalCreateAudioOutput)

ScriptingObjectPtr AudioPlayableOutput_InternalGetTarget(PlayableOutputHandle* output)
{
    // The output holds its target as an instance ID, not as a pointer, so the managed object is
    // looked up afresh on each read.
    const int32_t target = Scripting::RequireOutput<AudioPlayableOutput>(*output).GetTargetInstanceID();
    return Scripting::InstanceIDToScriptingObject(target);
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioPlayableOutput, INTERNAL_CALL_InternalGetTarget,
                          AudioPlayableOutput_InternalGetTarget)

void AudioPlayableOutput_InternalSetTarget(PlayableOutputHandle* output, ScriptingObjectPtr source)
{
    AudioPlayableOutput& target = Scripting::RequireOutput<AudioPlayableOutput>(*output);
    // The counterpart of InternalGetTarget: only the ID taken from the wrapper is stored, and the
    // output gets no pointer to the source.
    target.SetTargetInstanceID(Scripting::GetInstanceIDFromScriptingWrapper(source));
}
PLIMO_REGISTER_BINDING_IN(Audio, AudioPlayableOutput, INTERNAL_CALL_InternalSetTarget,
                          AudioPlayableOutput_InternalSetTarget)
} // namespace PlimoBindings
