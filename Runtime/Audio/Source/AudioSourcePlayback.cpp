/*
 * Runs a source's main channel from creation through pausing to stopping, and hands pitch and
 * looping changes straight to it. Play prepares the routing, resumes a paused channel or makes a
 * new one from the clip or a script filter, and leaves the start to the manager's schedule, which
 * answers through SetScheduledStart. The methods share m_Channel, m_Paused and
 * m_HasScheduledStart: the pause state a channel gets combines the source's own flag with the
 * manager's, and a scheduled start moves by the length of a manager pause. Stop drops the channel
 * and lets the source leave the manager's lists.
 */
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cmath>

namespace
{
// SetPitch accepts a negative pitch for clips in this format whatever their load type.
const int kCompressionPCM = 0;
}

// Ends without a new sound when audio is off, the source is inactive or no channel can be made.
// The time counts for a new start; resuming a paused channel ignores it.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        LogReport(kLogModeWarning, GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    AudioClip* clip = m_audioClip;
    if (clip != nullptr && clip->IsAmbisonic() && m_Spatialize)
        LogReport(
            kLogModeWarning, GetInstanceID(),
            "Playing an ambisonic audio clip on a spatialized audio source is not expected. "
            "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not work as "
            "expected.");
    // The groups must exist before a channel can be put into m_dryGroup, so this comes ahead of
    // both the resume and the new start.
    SetupGroups();
    // Creating the channel below loads a clip whose sound is not there yet.

    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->setChannelGroup(m_dryGroup);
        // A paused channel is resumed, not rewound. Its flag is also set while the manager pauses
        // sources; then UpdatePauseState keeps it paused although m_Paused is cleared here.
        if (channel->m_Paused)
        {
            ApplyProperties();
            ApplyCacheToChannel(*channel);
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // A channel that is not paused is ended first, so a second Play restarts the sound instead
        // of layering it.
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        if (!m_Channel.IsValid())
            return;
    }
    else if (!PlayFilter())
        return;

    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    channel->setChannelGroup(m_dryGroup);
    if (clip != nullptr && clip->IsAmbisonic())
        SetupAmbisonicDecoder(*channel);
    // PlayFilter may have set m_PlayingDSP since SetupGroups ran; this pass skips that unit and so
    // does not put it back into the wet group.
    ApplyFilterChain();
    ApplyProperties();
    // The default for changesOnly sends the whole cache, since a new channel has received none of
    // it yet.
    ApplyCacheToChannel(*channel);
    m_Paused = false;
    channel->SetPositionPCM(0);
    manager->ScheduleAudioSource(*this, time);
}

// Takes the first unit in component order; its user data leads back to the AudioCustomFilter,
// which must not be serving a listener. On success m_Channel wraps the kit channel, and
// m_PlayingDSP names the unit until Stop.
bool AudioSource::PlayFilter()
{
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    GetFilterDSPs(dsps, true);
    if (dsps.empty())
    {
        const GameObject* gameObject = GetGameObjectPtr();
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                  "audiosource (%s).",
                  gameObject != nullptr ? gameObject->GetName() : "");
        return false;
    }
    audiokit::DSP* dsp = dsps[0];
    void* userData = nullptr;
    dsp->getUserData(&userData);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter == nullptr)
        return false;
    if (filter->m_Listener != nullptr)
    {
        LogReport(
            kLogModeWarning, GetInstanceID(),
            "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
            "lowpass are instantiated separately, the custom script DSP filter components may only be used "
            "by either the AudioSource or AudioListener at a time. In this case it was attached to the "
            "AudioListener first, so it remains connected to this.");
        return false;
    }
    filter->m_PlayingSource = this;
    m_PlayingDSP = dsp;
    // SetupGroups may just have placed this unit in the wet group through ApplyFilterChain, so it
    // is taken out before it plays on a channel of its own.
    AUDIO_KIT_CALL(m_PlayingDSP->remove());
    audiokit::System* system = GetAudioManagerPtr()->GetFMODSystem();
    audiokit::Channel* fmodChannel = nullptr;
    const audiokit::Result result =
        system != nullptr ? system->playDSP(-1, m_PlayingDSP, true, &fmodChannel) : audiokit::kErrNotReady;
    // Running out of channels gets a warning, while other failures are logged as errors with the
    // kit's text.
    if (result == audiokit::kErrChannelAlloc)
    {
        LogReport(kLogModeWarning, GetInstanceID(), "Ran out of virtual channels. Sound will not be played.");
        return false;
    }
    if (result != audiokit::kOK)
    {
        LogReport(kLogModeError, GetInstanceID(), "Sound could not be played. FMOD Error: %s",
                  audiokit::ErrorString(result));
        return false;
    }
    const unsigned mode = audiokit::kModeSoftware | audiokit::kMode3D | audiokit::kModeLoopNormal;
    AUDIO_KIT_CALL(fmodChannel->setMode(mode));
    int samplerate = 0;
    AUDIO_KIT_CALL(system->getSoftwareFormat(&samplerate, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The filter's channel runs at the software mixer's own sample rate, as there is no clip to
    // give one.
    AUDIO_KIT_CALL(fmodChannel->setFrequency(static_cast<float>(samplerate)));
    // No clip sound exists here, so the wrapper starts with an empty sound handle and is given the
    // kit channel afterwards.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(fmodChannel);
    return true;
}

void AudioSource::Stop(bool all)
{
    // Both callers stop everything the source plays: its channel and a directly played filter.
    (void)all;
    m_HasScheduledStart = false;
    if (!m_Channel.IsNull())
    {
        if (SoundChannelInstance* channel = m_Channel.GetInstance())
            channel->Stop();
        m_Channel.ClearInstance();
        m_Channel.Release();
    }
    // A directly played filter is detached, and the links between it and the source are cleared on
    // both sides, which frees the filter for a later Play.
    if (m_PlayingDSP != nullptr)
    {
        AUDIO_KIT_CALL(m_PlayingDSP->remove());
        void* userData = nullptr;
        AUDIO_KIT_CALL(m_PlayingDSP->getUserData(&userData));
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->m_PlayingSource = nullptr;
        m_PlayingDSP = nullptr;
    }
    // This must follow the release of m_Channel, because a source with a valid channel does not
    // count as idle.
    RemoveFromAudioManagerIfIdle(false);
}

// The flag is set only once a channel holds the delay, since UpdatePauseState relies on it to
// decide whether there is a start to move.
void AudioSource::SetScheduledStart(uint64_t clock)
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    channel->setDelay(audiokit::kDelayDSPClockStart, static_cast<uint32_t>(clock >> 32),
                      static_cast<uint32_t>(clock & 0xffffffffu));
    m_HasScheduledStart = true;
}

void AudioSource::ShiftScheduledStart(uint64_t ticks)
{
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    uint32_t high = 0, low = 0;
    channel->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
    // The halves are joined before adding so that a carry reaches the high word: high 1, low
    // 0xfffffff0 plus 0x20 ticks gives high 2, low 0x10.
    const uint64_t start = ((static_cast<uint64_t>(high) << 32) | low) + ticks;
    channel->setDelay(audiokit::kDelayDSPClockStart, static_cast<uint32_t>(start >> 32),
                      static_cast<uint32_t>(start & 0xffffffffu));
}

void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool external = manager != nullptr && manager->IsSourcePaused(false);
    if (manager != nullptr)
    {
        if (external)
        {
            // Zero means no manager pause is running, so repeated calls during one pause keep the
            // clock of its beginning.
            if (m_PauseClock == 0)
                m_PauseClock = manager->GetDSPClock();
        }
        else if (m_PauseClock != 0)
        {
            // The DSP clock runs on during the pause. With a pause from 48000 to 96000, a start
            // set for 72000 moves by 48000 to 120000 and keeps its remaining wait.
            if (m_HasScheduledStart)
                ShiftScheduledStart(manager->GetDSPClock() - m_PauseClock);
            m_PauseClock = 0;
        }
    }
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->m_Paused = external || m_Paused;
        channel->UpdatePauseState();
    }
}

// A source waiting in the manager's schedule counts as playing unless paused, and so does a
// channel still waiting for its sound to load.
bool AudioSource::IsPlaying() const
{
    if (m_ScheduledNode.IsLinked() && !m_Paused)
        return true;
    const SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr || channel->m_Paused)
        return false;
    return channel->isPlaying() || channel->IsWaitingForSound();
}

float AudioSource::GetTime() const
{
    const SoundChannelInstance* channel = m_Channel.GetInstance();
    return channel != nullptr ? static_cast<float>(channel->GetPositionMS()) * 0.001f : 0.0f;
}

void AudioSource::SetClip(AudioClip* clip)
{
    // Instance IDs are compared, with 0 standing for no clip, so the stored clip need not be
    // resolved.
    if (m_audioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_audioClip = clip;
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    // Backward playback needs PCM data or a clip decompressed on load. A refused pitch leaves both
    // m_Pitch and the channel as they were.
    const AudioClip* clip = m_audioClip;
    if (clip != nullptr && pitch < 0.0f && clip->GetCompressionFormat() != kCompressionPCM &&
        clip->GetLoadType() != AudioClip::kDecompressOnLoad)
    {
        LogReport(
            kLogModeWarning, GetInstanceID(),
            "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
            "supported for AudioClips which are stored in an uncompressed format or will be decompressed "
            "at load time.");
        return;
    }
    if (m_Pitch != pitch)
        m_Pitch = pitch;
    // The channel gets the pitch even when m_Pitch already held it, so the two cannot drift apart.
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->m_Pitch = pitch;
        channel->UpdatePitch();
    }
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = audiosource::Clamped(volume, 0.0f, 1.0f);
}

void AudioSource::SetLoop(bool loop)
{
    if (m_Loop != loop)
        m_Loop = loop;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->SetLoop(loop);
}

void AudioSource::SetSpatialize(bool spatialize)
{
    const bool changed = m_Spatialize != spatialize;
    m_Spatialize = spatialize;
    // Asking for a spatializer the source has not got (or dropping one it has) sets the groups up again
    // and is a new spatialization.
    const bool hasSpatializer = m_SpatializerDSP != nullptr;
    // The unit is tested, not just the setting: while no spatializer could be made, another call
    // with true tries again and raises the revision once more.
    if (spatialize != hasSpatializer)
    {
        SetupGroups();
        ++m_SpatializationRevision;
    }
    else if (changed)
        ++m_SpatializationRevision;
}
