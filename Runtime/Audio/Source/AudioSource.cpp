#include "Runtime/Audio/Source/AudioSource.h"

#include "Runtime/Audio/Clip/AudioClip.h"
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

AudioSource::~AudioSource() = default;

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

void AudioSource::Play(double delay)
{
    m_Playing = true;
    m_PlayDelay = delay;
}

void AudioSource::Stop(bool stopOneShots)
{
    (void)stopOneShots;
    m_Playing = false;
    m_PlayDelay = 0.0;
}
