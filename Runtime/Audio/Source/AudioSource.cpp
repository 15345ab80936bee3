#include "Runtime/Audio/Source/AudioSource.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(AudioBehaviour, 180);
PLIMO_REGISTER_CLASS(AudioListener, 81);
PLIMO_REGISTER_CLASS(AudioSource, 82);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

AudioSource::AudioSource(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioSource::~AudioSource()
{
    Stop(true);
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_Pitch, "m_Pitch");
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

void AudioSource::SetClip(AudioClip* clip)
{
    if (m_AudioClip == PPtr<AudioClip>(clip))
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetPitch(float pitch)
{
    m_Pitch = pitch;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
    {
        channel->m_Pitch = pitch;
        channel->UpdatePitch();
    }
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->SetLoop(loop);
}

void AudioSource::Play(double delay)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    Stop(false);
    AudioClip* clip = m_AudioClip;
    if (clip == nullptr)
        return;
    uint64_t start = 0;
    if (delay > 0.0)
        start = manager->GetDSPClock() + static_cast<uint64_t>(delay * manager->GetOutputSampleRate());
    m_Channel = clip->CreateChannel(true, start);
    SoundChannelInstance* channel = m_Channel.GetInstance();
    if (channel == nullptr)
        return;
    channel->setChannelGroup(manager->GetChannelGroup_FX_UseVolume());
    channel->SetLoop(m_Loop);
    channel->m_Volume = m_Volume;
    channel->UpdateVolume();
    channel->m_Pitch = m_Pitch;
    channel->UpdatePitch();
    channel->SetPositionPCM(0);
    m_Paused = false;
    channel->m_Paused = false;
    channel->UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    (void)stopOneShots;
    if (m_Channel.IsNull())
        return;
    if (SoundChannelInstance* channel = m_Channel.GetInstance())
        channel->Stop();
    m_Channel.ClearInstance();
    m_Channel.Release();
}

bool AudioSource::IsPlaying() const
{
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
