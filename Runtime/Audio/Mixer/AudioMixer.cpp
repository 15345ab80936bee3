#include "Runtime/Audio/Mixer/AudioMixer.h"

#include "Runtime/Audio/Mixer/AudioMixerGroup.h"

#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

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

template <class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_OutputGroup);
    TRANSFER(m_MasterGroup);
    TRANSFER(m_Snapshots);
    transfer.Align();
    TRANSFER(m_StartSnapshot);
    TRANSFER(m_SuspendThreshold);
    TRANSFER(m_EnableSuspend);
    transfer.Align();
    TRANSFER(m_UpdateMode);
    transfer.Align();
    if constexpr (std::is_base_of_v<ReferenceRemapTransfer, TransferFunction>)
        return; // the constant holds no object references
    else
    {
        void* const previousUserData = transfer.GetUserData();
        transfer.SetUserData(static_cast<kinevra::memory::Allocator*>(&m_Allocator));
        if constexpr (kinevra::kIsTypeTreeBuild<TransferFunction>)
        {
            AudioMixerConstant layout;
            transfer.Transfer(layout, "m_MixerConstant");
        }
        else if constexpr (kinevra::kIsStreamedWrite<TransferFunction>)
        {
            if (m_Constant != nullptr)
                transfer.Transfer(*m_Constant, "m_MixerConstant");
            else
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName());
                AudioMixerConstant empty;
                transfer.Transfer(empty, "m_MixerConstant");
            }
        }
        else
        {
            // A second read starts from a fresh record: nothing of the old one survives in it.
            ReleaseConstant();
            m_Constant = CreateMixerConstant(m_Allocator);
            if (m_Constant != nullptr)
                transfer.Transfer(*m_Constant, "m_MixerConstant");
            else
                kinevra::FailRead(transfer);
        }
        transfer.Align();
        transfer.SetUserData(previousUserData);
        if constexpr (kinevra::kIsReader<TransferFunction>)
            RefuseDamagedConstant();
    }
}

template <class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AudioMixer);
    TRANSFER(m_SnapshotID);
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
