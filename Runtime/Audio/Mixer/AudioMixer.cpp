#include "Runtime/Audio/Mixer/AudioMixer.h"

#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Mixer/AudioMixerTransfer.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(AudioMixer, 240);
PLIMO_REGISTER_CLASS(AudioMixerSnapshot, 272);
PLIMO_REGISTER_CLASS(AudioMixerGroup, 273);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(label), m_Snapshots(label)
{
}

AudioMixer::~AudioMixer()
{
    ReleaseConstant();
}

void AudioMixer::ReleaseConstant()
{
    DestroyMixerConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
}

void AudioMixer::SetMixerConstant(AudioMixerConstant* constant)
{
    if (constant == m_Constant)
        return;
    ReleaseConstant();
    m_Constant = constant;
}

void AudioMixer::RefuseDamagedConstant()
{
    if (m_Constant == nullptr || ValidateMixerConstant(*m_Constant))
        return;
    LogReport(kLogModeError, GetInstanceID(), "AudioMixer %s has invalid mixer data.", GetName());
    ReleaseConstant();
}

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

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Children(label)
{
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID&) const
{
    return nullptr;
}

void AudioMixer::WakeUp()
{
}
