#pragma once

#include "Runtime/Audio/Playables/AudioPlayable.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class AudioClip;

// Plays one clip on a kit channel in step with its local time, started and stopped on the DSP clock.
// The start and pause delays are seconds of local time.
class AudioClipPlayable : public AudioPlayable
{
public:
    // Output samples between the clock of an update and the earliest start it schedules.
    static constexpr double kScheduleLeadSamples = 2048.0;

    AudioClipPlayable() = default;
    ~AudioClipPlayable() override = default;
    PlayableTypeName GetPlayableType() const override { return {"PlimoEngine.Audio", "AudioClipPlayable"}; }

    AudioClip* GetClip() const;
    // Stops the channel playing the previous clip.
    void SetClip(AudioClip* clip);
    bool GetLooped() const { return m_Looped; }
    void SetLooped(bool looped);
    bool IsPlaying() const;
    double GetStartDelay() const { return m_StartDelay; }
    void SetStartDelay(double delay);
    double GetPauseDelay() const { return m_PauseDelay; }
    void SetPauseDelay(double delay);

    void PrepareFrame(const PlayableFrameInfo& frame) override;
    void SetTime(double time) override;
    double AdvanceTime(double delta) override;
    // A clip playable has no inputs.
    bool ConnectInput(Playable* source, int32_t index) override;
    void OnApplicationPause(bool paused) override;
    void OnPlayStateChanged(int32_t effectivePlayState) override;
    void Release() override;

    void AttachToGroup(audiokit::System* system) override;
    void UpdateAudio(audiokit::System* system, AudioSource* target, bool playing, uint64_t audioClock,
                     uint32_t sampleRate) override;
    void DetachFromGroup(audiokit::System* system) override;
    void SetChainWeight(float weight) override;

    // Starts the channel at the sample of the local time, on the DSP clock; false when nothing could be
    // scheduled (no clip, or past the end of a clip that does not loop).
    bool Schedule(uint64_t audioClock, uint32_t sampleRate);
    void StopAtClock(uint64_t audioClock);

    const SoundChannel& GetChannel() const { return m_Channel; }
    bool IsScheduled() const { return m_Scheduled; }

private:
    void StopChannel();

    PPtr<AudioClip> m_Clip;
    bool m_Looped = false;
    bool m_Scheduled = false;
    double m_StartDelay = 0.0;
    double m_PauseDelay = 0.0;
    bool m_SeekRequested = false;
    bool m_RescheduleRequested = false;
    float m_LastSpeed = 1.0f;
    SoundChannel m_Channel;
};
