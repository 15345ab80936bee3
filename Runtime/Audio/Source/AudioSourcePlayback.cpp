#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Source/AudioSourceSupport.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cmath>

namespace
{
const int kCompressionPCM = 0;
}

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
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                  "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not work as "
                  "expected.");
    SetupGroups();
    // Creating the channel below loads a clip whose sound is not there yet.

    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->setChannelGroup(m_dryGroup);
        if (channel->m_Paused)
        {
            ApplyProperties();
            ApplyCacheToChannel(*channel);
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true, 0);
        if (!m_Channel.IsValid())
            return;
    }
    else
    {
        // Filter-only playback needs a script filter on the game object; none can be found yet.
        const GameObject* gameObject = GetGameObjectPtr();
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                  "audiosource (%s).",
                  gameObject != nullptr ? gameObject->GetName() : "");
    }

    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    channel->setChannelGroup(m_dryGroup);
    ApplyFilterChain();
    ApplyProperties();
    ApplyCacheToChannel(*channel);
    m_Paused = false;
    channel->SetPositionPCM(0);
    manager->ScheduleAudioSource(*this, time);
}

void AudioSource::Stop(bool all)
{
    (void)all;
    m_HasScheduledStart = false;
    if (!m_Channel.IsNull())
    {
        if (SoundChannelInstance* channel = m_Channel.GetInstance())
            channel->Stop();
        m_Channel.ClearInstance();
        m_Channel.Release();
    }
    RemoveFromAudioManagerIfIdle(false);
}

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
            if (m_PauseClock == 0)
                m_PauseClock = manager->GetDSPClock();
        }
        else if (m_PauseClock != 0)
        {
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
        LogReport(kLogModeWarning, GetInstanceID(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    const AudioClip* clip = m_audioClip;
    if (clip != nullptr && pitch < 0.0f && clip->GetCompressionFormat() != kCompressionPCM &&
        clip->GetLoadType() != AudioClip::kDecompressOnLoad)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                  "supported for AudioClips which are stored in an uncompressed format or will be decompressed "
                  "at load time.");
        return;
    }
    if (m_Pitch != pitch)
        m_Pitch = pitch;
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
    // No spatializer unit exists yet, so only a change of the setting is a new spatialization.
    if (m_Spatialize != spatialize)
    {
        m_Spatialize = spatialize;
        ++m_SpatializationRevision;
    }
}
