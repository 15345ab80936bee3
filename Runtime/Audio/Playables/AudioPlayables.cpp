/*
 * Reads and stores the clip that a clip playable refers to.
 */
#include "Runtime/Audio/Playables/AudioPlayables.h"

#include "Runtime/Audio/Clip/AudioClip.h"

AudioClip* AudioClipPlayable::GetClip() const
{
    return m_Clip;
}

void AudioClipPlayable::SetClip(AudioClip* clip)
{
    m_Clip = clip;
}
