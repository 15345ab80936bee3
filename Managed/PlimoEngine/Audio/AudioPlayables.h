/*
 * Declares thin value types over engine handles, along with the class that creates audio outputs.
 * The public accessors pass m_Handle to private static functions, which make the engine calls, so
 * a wrapper caches no setting and each read asks the engine again. Start and pause delays go
 * through checks before they are stored. A playable or an output is obtained from the static
 * Create of its type, which needs the graph it will belong to.
 */
#pragma once

#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Playables/Playables.h"

#include <cstdint>

// Sound in a playable graph: a clip player with scheduled start and pause delays, a mixer, and the
// output that sends the graph's sound to an audio source.

namespace PlimoEngine::Audio
{
using Playables::PlayableGraph;
using Playables::PlayableHandle;
using Playables::PlayableOutputHandle;

// Copies of this struct hold the same handle and so act on the same clip player. Delays are in
// seconds.
struct AudioClipPlayable : Playables::PlayableWrapper<AudioClipPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AudioClipPlayable)
public:
    // Passed by non-const reference to the internal calls, which is why even the getters are not
    // const and cannot be called on a const wrapper.
    PlayableHandle m_Handle;

    // The shortest delay scheduled without complaint while the clip plays.
    static constexpr double kMinimumDelay = 0.05;
    // A current start delay below this counts as none.
    static constexpr double kStartDelaySet = 0.00001;

    // Also sets the duration to the clip's length when a clip is given.
    static AudioClipPlayable Create(PlayableGraph graph, brenic::Ref<AudioClip> clip, bool looping);
    brenic::Ref<AudioClip> GetClip() { return GetClipInternal(m_Handle); }
    // Changes the clip alone. Unlike Create, it does not set the duration from the new clip's
    // length.
    void SetClip(brenic::Ref<AudioClip> value) { SetClipInternal(m_Handle, value); }
    bool GetLooped() { return GetLoopedInternal(m_Handle); }
    void SetLooped(bool value) { SetLoopedInternal(m_Handle, value); }
    // Asks the audio engine, not the handle's play state, which is what SetPauseDelay tests.
    bool IsPlaying() { return GetIsPlayingInternal(m_Handle); }
    double GetStartDelay() { return GetStartDelayInternal(m_Handle); }
    // Warns while playing when the delay is too short; stores it in any case.
    void SetStartDelay(double value);
    double GetPauseDelay() { return GetPauseDelayInternal(m_Handle); }
    // Raises ArgumentException while playing when the delay is too short, storing nothing.
    void SetPauseDelay(double value);
    // Durations are counted from startTime; the default 0 plays without a set end. A short
    // startDelay during playback brings a warning, but no delay makes this raise ArgumentException
    // as SetPauseDelay does.
    void Seek(double startTime, double startDelay, double duration = 0.0);

    // Returns false on failure, in which case the content of handle is not to be used; Create
    // replaces it with the null handle.
    static bool InternalCreateAudioClipPlayable(PlayableGraph& graph, brenic::Ref<AudioClip> clip, bool looping,
                                                PlayableHandle& handle);
    static bool ValidateType(PlayableHandle& handle);

private:
    void ValidateStartDelay(double value);
    static brenic::Ref<AudioClip> GetClipInternal(PlayableHandle& handle);
    static void SetClipInternal(PlayableHandle& handle, brenic::Ref<AudioClip> clip);
    static bool GetLoopedInternal(PlayableHandle& handle);
    static void SetLoopedInternal(PlayableHandle& handle, bool value);
    static bool GetIsPlayingInternal(PlayableHandle& handle);
    static double GetStartDelayInternal(PlayableHandle& handle);
    static void SetStartDelayInternal(PlayableHandle& handle, double value);
    static double GetPauseDelayInternal(PlayableHandle& handle);
    static void SetPauseDelayInternal(PlayableHandle& handle, double value);
};

struct AudioMixerPlayable : Playables::PlayableWrapper<AudioMixerPlayable, PlayableHandle>
{
    PLIMO_VALUE_TYPE(AudioMixerPlayable)
public:
    PlayableHandle m_Handle;

    // By default the mixer starts with no inputs and does not normalize their volumes.
    static AudioMixerPlayable Create(PlayableGraph graph, int32_t inputCount = 0, bool normalizeInputVolumes = false);
    bool GetAutoNormalize() { return GetAutoNormalizeInternal(m_Handle); }
    void SetAutoNormalize(bool value) { SetAutoNormalizeInternal(m_Handle, value); }

private:
    static bool CreateAudioMixerPlayableInternal(PlayableGraph& graph, int32_t inputCount, bool normalizeInputVolumes,
                                                 PlayableHandle& handle);
    static bool GetAutoNormalizeInternal(PlayableHandle& handle);
    static void SetAutoNormalizeInternal(PlayableHandle& handle, bool value);
};

struct AudioPlayableOutput : Playables::PlayableWrapper<AudioPlayableOutput, PlayableOutputHandle>
{
    PLIMO_VALUE_TYPE(AudioPlayableOutput)
public:
    PlayableOutputHandle m_Handle;

    // Returns the null output when the engine cannot create one; target is then ignored.
    static AudioPlayableOutput Create(PlayableGraph graph, brenic::Ref<System::String> name,
                                      brenic::Ref<AudioSource> target);
    // Wraps a null handle, so the result refers to no output in any graph.
    static AudioPlayableOutput get_Null() { return Around(PlayableOutputHandle::get_Null()); }
    brenic::Ref<AudioSource> GetTarget() { return InternalGetTarget(m_Handle); }
    void SetTarget(brenic::Ref<AudioSource> value) { InternalSetTarget(m_Handle, value); }

private:
    static brenic::Ref<AudioSource> InternalGetTarget(PlayableOutputHandle& handle);
    static void InternalSetTarget(PlayableOutputHandle& handle, brenic::Ref<AudioSource> target);
};
} // namespace PlimoEngine::Audio

namespace PlimoEngine::Playables
{
// Kept outside PlimoEngine::Audio to match the managed namespace under which it is described.
class AudioPlayableGraphExtensions : public System::Object
{
    PLIMO_CLASS(AudioPlayableGraphExtensions, System::Object)
public:
    // The result tells whether handle was filled; callers must test it before wrapping the handle.
    static bool InternalCreateAudioOutput(PlayableGraph& graph, brenic::Ref<System::String> name,
                                          PlayableOutputHandle& handle);
};
} // namespace PlimoEngine::Playables
