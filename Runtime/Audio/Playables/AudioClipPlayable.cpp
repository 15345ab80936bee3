/*
 * Keeps one sound channel in step with a playable's local time. Setters, seeks and speed changes
 * only raise request flags; UpdateAudio then acts on them, calling Schedule to open or re-time the
 * channel or StopAtClock to end it, and clears them. AdvanceTime counts the same start and pause
 * delays down in local time that Schedule turns into DSP clock values. The group callbacks move
 * the live channel between its channel group and the kit's master group. The channel handle may
 * have no instance at any point, so its users test for one first.
 */
#include "Runtime/Audio/Playables/AudioClipPlayable.h"

#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Source/AudioSource.h"

#include <cmath>
#include <limits>

namespace
{
// Scripts set any local time: a negative, huge or NaN sample count saturates instead of wrapping.
uint32_t SaturatedSampleCount(double samples)
{
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    if (!(samples > 0.0))
        return 0;
    if (samples >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(samples);
}

uint32_t SaturatedAdd(uint32_t a, uint32_t b)
{
    // Compares against the room left above b, since a + b itself would already have wrapped.
    return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b;
}

// The clock value r × seconds after c, rounded to the nearest sample.
uint64_t ClockAfter(uint64_t clock, uint32_t sampleRate, double seconds)
{
    // The added half makes the truncating cast below round to nearest: 0.5 s at 48000 Hz gives
    // 24000.5, so a clock of 1000 becomes 25000.
    const double samples = static_cast<double>(sampleRate) * seconds + 0.5;
    if (!(samples > 0.0))
        return clock;
    // Just under 2^64, so the cast to a 64-bit integer stays within range.
    if (samples >= 1.8e19)
        return std::numeric_limits<uint64_t>::max();
    return clock + static_cast<uint64_t>(samples);
}

// The kit's setDelay takes a 64-bit clock as two 32-bit halves. The low half alone would wrap
// after 2^32 samples, about 24.9 hours at 48000 Hz.
uint32_t HighWord(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}
uint32_t LowWord(uint64_t value)
{
    return static_cast<uint32_t>(value);
}
} // namespace

AudioClip* AudioClipPlayable::GetClip() const
{
    return m_Clip;
}

void AudioClipPlayable::SetClip(AudioClip* clip)
{
    StopChannel();
    m_Clip = clip;
}

void AudioClipPlayable::SetLooped(bool looped)
{
    // Stored as well as sent to a live channel, because Schedule reads it both to wrap the start
    // position and to set up a new channel.
    m_Looped = looped;
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 198, "m_Channel.SetLoop(m_Looped)", instance->SetLoop(m_Looped));
}

bool AudioClipPlayable::IsPlaying() const
{
    const SoundChannelInstance* instance = m_Channel.GetInstance();
    return instance != nullptr && instance->isPlaying();
}

void AudioClipPlayable::SetStartDelay(double delay)
{
    // Or-ed in, so that setting an unchanged delay does not erase a request still waiting for
    // UpdateAudio.
    m_RescheduleRequested |= delay != m_StartDelay;
    m_StartDelay = delay;
}

void AudioClipPlayable::SetPauseDelay(double delay)
{
    m_RescheduleRequested |= delay != m_PauseDelay;
    m_PauseDelay = delay;
}

void AudioClipPlayable::PrepareFrame(const PlayableFrameInfo& frame)
{
    // The delays are converted to real time with the speed, so a new speed makes the scheduled
    // clocks stale. The comparison is with the last accepted speed, so tiny changes add up until
    // they pass the tolerance.
    if (std::fabs(m_LastSpeed - frame.effectiveSpeed) > 1e-6f)
    {
        m_LastSpeed = frame.effectiveSpeed;
        m_RescheduleRequested = true;
    }
    AudioPlayable::PrepareFrame(frame);
}

void AudioClipPlayable::SetTime(double time)
{
    // Schedule positions only a channel it creates, so the flag makes UpdateAudio stop the current
    // one first.
    m_SeekRequested = true;
    AudioPlayable::SetTime(time);
}

// Both delays run from the same moment, so the pause delay includes the wait for the start: with a
// start delay of 0.4 and a pause delay of 1.0, local time moves by 0.6 before the pause.
double AudioClipPlayable::AdvanceTime(double delta)
{
    // A time set explicitly stands this evaluation; the base only clears its flag.
    if (GetFlags() & kFlagTimeSet)
        return AudioPlayable::AdvanceTime(0.0);
    bool pauseNow = false;
    if (m_PauseDelay > 0.0)
    {
        if (m_PauseDelay - delta <= 0.0)
        {
            // The step is cut at the pause point. With 0.2 left and a delta of 0.5, only 0.2 goes
            // on to the start delay and the local time.
            delta = m_PauseDelay;
            m_PauseDelay = 0.0;
            pauseNow = true;
        }
        else
            m_PauseDelay -= delta;
    }
    if (m_StartDelay > 0.0)
    {
        if (m_StartDelay - delta < 0.0)
        {
            // Only what is left after the start delay moves the time: a delta of 0.5 against a
            // delay of 0.2 advances it by 0.3.
            delta -= m_StartDelay;
            m_StartDelay = 0.0;
        }
        else
        {
            m_StartDelay -= delta;
            delta = 0.0;
        }
    }
    const double time = AudioPlayable::AdvanceTime(delta);
    // The state changes after the time has moved, so the pause falls at the end of the cut step.
    if (pauseNow)
        SetPlayState(kPlayStatePaused);
    return time;
}

bool AudioClipPlayable::ConnectInput(Playable*, int32_t)
{
    return false;
}

void AudioClipPlayable::OnApplicationPause(bool paused)
{
    if (!paused)
        return;
    StopChannel();
    // Forgetting the schedule makes the next UpdateAudio that finds the playable playing schedule
    // it again from its local time.
    m_Scheduled = false;
}

void AudioClipPlayable::OnPlayStateChanged(int32_t effectivePlayState)
{
    if (effectivePlayState != kPlayStatePaused || !m_Scheduled)
        return;
    StopChannel();
    m_Scheduled = false;
}

void AudioClipPlayable::Release()
{
    // Stopped before the base class releases the channel group the sound may be playing in.
    StopChannel();
    AudioPlayable::Release();
}

void AudioClipPlayable::StopChannel()
{
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        instance->Stop();
}

void AudioClipPlayable::AttachToGroup(audiokit::System*)
{
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr)
        return;
    AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 197, "m_Channel.setChannelGroup(m_ChannelGroup)",
                        instance->setChannelGroup(m_ChannelGroup));
    // Takes the pause state from the play state, which also undoes the pause set by
    // DetachFromGroup.
    instance->m_Paused = GetPlayState() == kPlayStatePaused;
    instance->UpdatePauseState();
}

void AudioClipPlayable::DetachFromGroup(audiokit::System* system)
{
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr)
        return;
    // Silenced before it moves, and even without a kit system, so the sound is not heard through
    // the master group.
    instance->m_Paused = true;
    instance->UpdatePauseState();
    if (system == nullptr)
        return;
    // The channel needs another home because ReleaseDetachedGroup may release its present group
    // later in the same walk.
    audiokit::ChannelGroup* master = nullptr;
    if (AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 340, "fmodSystem->getMasterChannelGroup(&masterGroup)",
                            system->getMasterChannelGroup(&master)))
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 341, "m_Channel.setChannelGroup(masterGroup)",
                            instance->setChannelGroup(master));
}

void AudioClipPlayable::SetChainWeight(float weight)
{
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
    {
        instance->m_MixWeight = weight;
        instance->UpdateVolume();
    }
}

void AudioClipPlayable::UpdateAudio(audiokit::System*, AudioSource* target, bool playing, uint64_t audioClock,
                                    uint32_t sampleRate)
{
    // Starts from the current state, so an update with no request pending leaves a running
    // schedule alone.
    bool scheduled = m_Scheduled;
    if (playing)
    {
        if (!m_Scheduled || m_RescheduleRequested || m_SeekRequested)
        {
            if (m_SeekRequested)
                StopChannel();
            scheduled = Schedule(audioClock, sampleRate);
        }
    }
    else if (m_Scheduled)
        StopAtClock(audioClock);
    // A failed Schedule leaves this false, so the next playing update tries again. When not
    // playing it also turns false, so StopAtClock runs once per stop.
    m_Scheduled = playing && scheduled;
    m_SeekRequested = false;
    m_RescheduleRequested = false;

    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr)
        return;
    if (target != nullptr)
    {
        // With a target the source takes over the channel's update, and the neutral settings below
        // do not apply.
        target->AddChannelToUpdate(m_Channel);
        return;
    }
    AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 318, "m_Channel->set3DPanLevel(0.0f)", instance->set3DPanLevel(0.0f));
    AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 319, "m_Channel->setPan(0.0f)", instance->setPan(0.0f));
    audiokit::ReverbChannelProperties props = {0, 0, 0, nullptr};
    if (AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 322, "m_Channel->getReverbProperties(&props)",
                            instance->getReverbProperties(&props)))
    {
        // The properties are read first so that only the room level changes and the other fields
        // are written back as they were.
        props.room = -10000;
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 324, "m_Channel->setReverbProperties(&props)",
                            instance->setReverbProperties(props));
    }
}

bool AudioClipPlayable::Schedule(uint64_t audioClock, uint32_t sampleRate)
{
    AudioClip* clip = m_Clip;
    if (clip == nullptr || sampleRate == 0)
        return false;
    double startDelay = m_StartDelay;
    double pauseDelay = m_PauseDelay;
    // Delays are local time; the DSP clock runs in real samples.
    const float speed = m_LastSpeed;
    // A delay of 1 s at speed 2 is 0.5 s of real time. Zero, tiny and negative speeds leave the
    // delays unscaled, which keeps the division meaningful.
    if (speed > 0.00001f && std::fabs(speed - 1.0f) > 1e-6f)
    {
        startDelay /= speed;
        pauseDelay /= speed;
    }
    SoundChannelInstance* instance = m_Channel.GetInstance();
    // A channel that still exists keeps its position, group and loop setting; only its delays and
    // pause state are renewed below.
    if (instance == nullptr)
    {
        const double lead = kScheduleLeadSamples / sampleRate;
        const double frequency = clip->GetFrequency();
        uint32_t position = SaturatedSampleCount(frequency * GetTime());
        const uint32_t length = clip->GetSampleCount();
        // A sound due sooner than the lead starts that late, further into the clip, to stay in time.
        if (startDelay < lead)
        {
            // At 48000 Hz output the lead is about 0.0427 s, so a 44100 Hz clip with no delay
            // starts 1881 samples further in.
            position = SaturatedAdd(position, SaturatedSampleCount((lead - startDelay) * frequency));
            startDelay = lead;
        }
        if (position > length)
        {
            // Testing the length first also keeps the modulo below from dividing by zero. A
            // looping clip of 100000 samples asked for 250000 starts at 50000.
            if (length == 0 || !m_Looped)
                return false;
            position %= length;
        }
        SoundChannel channel = clip->CreateChannel(true, 0);
        instance = channel.GetInstance();
        if (instance == nullptr)
            return false;
        m_Channel = channel;
        instance->m_Pitch = m_LastSpeed;
        instance->UpdatePitch();
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 196, "m_Channel.SetPositionPCM(totalSeekPCM)",
                            instance->SetPositionPCM(position));
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 197, "m_Channel.setChannelGroup(m_ChannelGroup)",
                            instance->setChannelGroup(m_ChannelGroup));
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 198, "m_Channel.SetLoop(m_Looped)", instance->SetLoop(m_Looped));
    }
    if (startDelay > 0.0)
    {
        const uint64_t start = ClockAfter(audioClock, sampleRate, startDelay);
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 204,
                            "m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Plimo_HiWord(startSampleAbsolute), "
                            "Plimo_LoWord(startSampleAbsolute))",
                            instance->setDelay(audiokit::kDelayDSPClockStart, HighWord(start), LowWord(start)));
    }
    if (pauseDelay > 0.0)
    {
        const uint64_t end = ClockAfter(audioClock, sampleRate, pauseDelay);
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 221,
                            "m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, Plimo_HiWord(pauseSampleAbsolute), "
                            "Plimo_LoWord(pauseSampleAbsolute))",
                            instance->setDelay(audiokit::kDelayDSPClockEnd, HighWord(end), LowWord(end)));
    }
    // Unpaused last, once the position, group, loop setting and delays are in place.
    instance->m_Paused = false;
    instance->UpdatePauseState();
    return true;
}

void AudioClipPlayable::StopAtClock(uint64_t audioClock)
{
    // Ends the sound at a DSP clock value instead of calling Stop, so the end is timed on the same
    // clock as the start.
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        AUDIO_PLAYABLE_CALL(AUDIO_CLIP_PLAYABLE_PATH, 240,
                            "m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, Plimo_HiWord(dspClock), "
                            "Plimo_LoWord(dspClock))",
                            instance->setDelay(audiokit::kDelayDSPClockEnd, HighWord(audioClock), LowWord(audioClock)));
}
