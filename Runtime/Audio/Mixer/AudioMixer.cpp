#include "Runtime/Audio/Mixer/AudioMixer.h"

#include "Runtime/Audio/Mixer/AudioMixerGroup.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

PLIMO_REGISTER_CLASS(AudioMixer, 240);
PLIMO_REGISTER_CLASS(AudioMixerSnapshot, 272);
PLIMO_REGISTER_CLASS(AudioMixerGroup, 273);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)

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

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Children(label)
{
}

template <class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AudioMixer);
    TRANSFER(m_GroupID);
    TRANSFER(m_Children);
    transfer.Align();
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const GUID&) const
{
    return nullptr;
}

void AudioMixer::WakeUp()
{
}
