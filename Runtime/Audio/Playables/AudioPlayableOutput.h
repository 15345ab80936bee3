#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"

#include <cstddef>
#include <cstdint>

class AudioSource;

// Sends a graph's sound to an audio source (kept by instance ID), or, without one, to the manager's
// group for sound without effects. Evaluation only notes the audio clock; the kit is brought in line by
// OnApplyFMOD at director stage 5.
class AudioPlayableOutput : public PlayableOutput
{
public:
    static constexpr int32_t kApplyStage = 5;

    explicit AudioPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindAudio) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Audio", "AudioPlayableOutput"};
    }
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks) override
    {
        callbacks.push_back(OutputBatchCallback{&OnApplyFMOD, kApplyStage});
    }
    void OnTopologyChanged() override { m_Refresh = true; }
    void OnPrepareFrame(const PlayableFrameInfo& frame) override
    {
        m_AudioClock = frame.audioClock;
        m_SampleRate = frame.sampleRate;
    }

    // Regroups the trees whose shape or target changed, then hands every audio playable its weights,
    // play state and the audio clock of the evaluation.
    static void OnApplyFMOD(PlayableOutput* const* outputs, size_t count);

    // Null when none is set or it is gone.
    AudioSource* GetTarget() const;
    int32_t GetTargetInstanceID() const { return m_Target; }
    void SetTarget(const AudioSource* source);
    void SetTargetInstanceID(int32_t instanceID)
    {
        m_Target = instanceID;
        m_Refresh = true;
    }

    bool IsRefreshRequested() const { return m_Refresh; }
    uint64_t GetAudioClock() const { return m_AudioClock; }
    uint32_t GetSampleRate() const { return m_SampleRate; }

private:
    void Apply(audiokit::System* system);

    int32_t m_Target = 0;
    bool m_Refresh = false;
    uint64_t m_AudioClock = 0;
    uint32_t m_SampleRate = 0;
};
