#include "Runtime/Audio/Source/AudioSource.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(AudioBehaviour, 180);
PLIMO_REGISTER_CLASS(AudioListener, 81);
PLIMO_REGISTER_CLASS(AudioSource, 82);

AudioSource::AudioSource(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioSource::~AudioSource() = default;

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
