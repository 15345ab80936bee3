#include "Runtime/Audio/Mixer/AudioMixer.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioMixer, 240);
PLIMO_REGISTER_CLASS(AudioMixerSnapshot, 272);

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::TransitionToSnapshot(int32_t snapshotInstanceID, float timeToReach)
{
    (void)timeToReach;
    if (IsAudioDisabled())
        return;
    if (!m_Initialized)
    {
        LogReport(kLogModeError, GetInstanceID(), "Mixer is not initialized");
        return;
    }
    m_TargetSnapshot = snapshotInstanceID;
}
