#pragma once

#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class AudioClip;

// Plays one clip in a graph, with start and pause delays in seconds.
class AudioClipPlayable : public Playable
{
public:
    AudioClipPlayable() : Playable(kPlayableKindAudio) {}
    PlayableTypeName GetPlayableType() const override { return {"PlimoEngine.Audio", "AudioClipPlayable"}; }
    // Audio playables never call scripts.
    bool CanRunMultithreaded() override { return true; }

    AudioClip* GetClip() const;
    void SetClip(AudioClip* clip);
    bool GetLooped() const { return m_Looped; }
    void SetLooped(bool looped) { m_Looped = looped; }
    // No channel plays while audio is disabled.
    bool IsChannelPlaying() const { return false; }
    double GetStartDelay() const { return m_StartDelay; }
    void SetStartDelay(double delay) { m_StartDelay = delay; }
    double GetPauseDelay() const { return m_PauseDelay; }
    void SetPauseDelay(double delay) { m_PauseDelay = delay; }

private:
    PPtr<AudioClip> m_Clip;
    bool m_Looped = false;
    double m_StartDelay = 0.0;
    double m_PauseDelay = 0.0;
};

// Mixes its inputs, optionally scaling them so that their volumes add up to one.
class AudioMixerPlayable : public Playable
{
public:
    AudioMixerPlayable() : Playable(kPlayableKindAudio) {}
    PlayableTypeName GetPlayableType() const override { return {"PlimoEngine.Audio", "AudioMixerPlayable"}; }
    bool CanRunMultithreaded() override { return true; }

    bool GetAutoNormalize() const { return m_AutoNormalize; }
    void SetAutoNormalize(bool normalize) { m_AutoNormalize = normalize; }

private:
    bool m_AutoNormalize = true;
};

// Sends a graph's sound to an audio source, kept by instance ID.
class AudioPlayableOutput : public PlayableOutput
{
public:
    explicit AudioPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindAudio) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Audio", "AudioPlayableOutput"};
    }
    // The sources are driven by the audio system's own batch step, which registers here once it exists.
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>&) override {}
    void OnTopologyChanged() override {}

    int32_t GetTarget() const { return m_Target; }
    void SetTarget(int32_t sourceInstanceID)
    {
        m_Target = sourceInstanceID;
        MarkChanged();
    }

private:
    int32_t m_Target = 0;
};
