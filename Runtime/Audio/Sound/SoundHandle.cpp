/*
 * Counts the references to loaded kit sounds, steps their loading and starts channels on them. A
 * handle and its sound instance meet in a shared weak block: the instance holds one reference
 * itself, each handle adds another, and clearing the block's target makes the handles read null.
 * When a handle lets go, Reset has the old instance check whether only its own reference is left;
 * if so, the instance queues itself with the manager, which deletes it during an update. Channels
 * asked for before the sound is loaded wait in the instance's pending list.
 */
#include "Runtime/Audio/Sound/SoundHandle.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/Core/Logging/LogMessage.h"

template <>
struct SoundUserDataType<SoundHandle::Instance>
{
    static constexpr const char* kText =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
};

// A null instance, or one whose block Dispose has already dropped, gives a null handle.
SoundHandle::SoundHandle(Instance* instance) : m_Block(instance != nullptr ? instance->m_Block : nullptr)
{
    if (m_Block != nullptr)
        m_Block->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Block(other.m_Block)
{
    if (m_Block != nullptr)
        m_Block->AddRef();
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Block != m_Block)
        Reset(other.m_Block);
    return *this;
}

SoundHandle::~SoundHandle()
{
    Reset(nullptr);
}

void SoundHandle::Release()
{
    Reset(nullptr);
}

void SoundHandle::Reset(SharedData* block)
{
    SharedData* previous = m_Block;
    // The instance is read out first, because the block must not be touched once this handle's
    // reference is dropped.
    Instance* previousInstance = previous != nullptr ? previous->Target() : nullptr;
    m_Block = block;
    if (m_Block != nullptr)
        m_Block->AddRef();
    DropWeakReference(previous);
    // Asked only after the drop, as the count must already be without this handle to read 1.
    if (previousInstance != nullptr)
        previousInstance->ReleaseIfNotReferenced();
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Block != nullptr ? m_Block->Target() : nullptr;
}

// Gives null for a sound that is gone, so a caller checks IsValid before calling through it; the
// handle's own GetLoadState answers 0 instead.
SoundHandleAPI* SoundHandle::operator->() const
{
    CheckMainThread("SoundHandleAPI *SoundHandle::operator->() const");
    return GetInstance();
}

unsigned SoundHandle::GetLoadState() const
{
    const Instance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : kLoadStateNone;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    CheckMainThread("SoundChannel SoundHandle::CreateChannel(bool)");
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == SoundHandle::kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

unsigned SoundHandleAPI::GetLoadState() const
{
    return static_cast<const SoundHandle::Instance*>(this)->m_LoadState;
}

uint32_t SoundHandleAPI::GetLengthPCM() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    unsigned length = 0;
    if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        AUDIO_KIT_CALL(instance->m_Sound->getLength(&length, audiokit::kTimeUnitPCM));
    return length;
}

float SoundHandleAPI::GetLengthMS() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    unsigned length = 0;
    if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        AUDIO_KIT_CALL(instance->m_Sound->getLength(&length, audiokit::kTimeUnitMS));
    return static_cast<float>(length);
}

float SoundHandleAPI::GetFrequency() const
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(this);
    float frequency = 0.0f;
    if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        AUDIO_KIT_CALL(instance->m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
    return frequency;
}

// The family links start as a ring of one, so LeaveFamily and the splice in CreateChannel need no
// null checks. The block's own reference is the 1 that ReleaseIfNotReferenced compares with.
SoundHandleInstance::SoundHandleInstance(SoundManager& manager)
    : m_Manager(manager), m_ManagerNode(this), m_UserData(MakeSoundUserData(this)), m_FamilyPrevious(this),
      m_FamilyNext(this), m_Block(NewWeakBlock(this))
{
}

// Runs after Dispose but also without it, as for a failed creation or a last handle let go. The
// block may therefore be null already, and leaving the family a second time changes nothing.
SoundHandleInstance::~SoundHandleInstance()
{
    StopAllChannels();
    if (m_Block != nullptr)
    {
        m_Block->ClearTarget();
        DropWeakReference(m_Block);
        m_Block = nullptr;
    }
    LeaveFamily();
    // While a container is held, only the container is released and not the subsound taken from
    // it; m_Sound is released itself only when it stands alone.
    if (m_FSB != nullptr)
        AUDIO_KIT_CALL(m_FSB->release());
    else if (m_Sound != nullptr)
        AUDIO_KIT_CALL(m_Sound->release());
    m_ManagerNode.RemoveFromList();
    DropWeakReference(m_Clip);
}

SampleClip* SoundHandle::Instance::GetClip() const
{
    return m_Clip != nullptr ? m_Clip->Target() : nullptr;
}

void SoundHandle::Instance::LeaveFamily()
{
    m_FamilyPrevious->m_FamilyNext = m_FamilyNext;
    m_FamilyNext->m_FamilyPrevious = m_FamilyPrevious;
    m_FamilyPrevious = m_FamilyNext = this;
}

void SoundHandle::Instance::StopAllChannels()
{
    // Stopping destroys the channel, which leaves the list.
    while (!m_Channels.IsEmpty())
    {
        SoundChannelInstance* channel = m_Channels.First()->GetOwner();
        // Unlinked before Stop, because the channel may no longer exist afterwards; this also
        // shortens the list on every pass.
        channel->m_SoundNode.RemoveFromList();
        channel->Stop();
    }
    m_PendingChannels.Clear();
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    // A count of 1 is the instance's own reference, so no handle is left. A sound that still loads
    // stays in the manager's loading list.
    if (m_Block == nullptr || m_Block->GetRefCount() != 1)
        return;
    if (m_LoadState == SoundHandle::kLoadStateLoaded || m_LoadState == SoundHandle::kLoadStateFailed)
        m_Manager.DisposeSound(this);
}

// Stopping the channels can drop the last handles and so queue the sound already; the second
// DisposeSound at the end then returns early. Clearing the target makes the remaining handles read
// null while the sound waits for deletion.
void SoundHandle::Instance::Dispose()
{
    StopAllChannels();
    if (m_Block != nullptr)
    {
        m_Block->ClearTarget();
        DropWeakReference(m_Block);
        m_Block = nullptr;
    }
    LeaveFamily();
    m_Manager.DisposeSound(this);
}

void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState == SoundHandle::kLoadStateLoadingContainer)
    {
        audiokit::OpenState open = audiokit::kOpenStateLoading;
        // An answer other than kOK leaves the state as it is, and the next update asks again.
        if (m_FSB == nullptr || m_FSB->getOpenState(&open, nullptr, nullptr) != audiokit::kOK)
            return;
        if (open == audiokit::kOpenStateError)
            m_LoadState = SoundHandle::kLoadStateFailed;
        else if (open == audiokit::kOpenStateReady)
        {
            if (audiokit::Sound* subsound =
                    GetSubSoundOfContainer(m_FSB, m_SubsoundIndex < 0 ? 0 : m_SubsoundIndex))
            {
                // The container stays in m_FSB, since the destructor releases the sound through
                // it. The subsound is polled from the next update on.
                m_Sound = subsound;
                m_LoadState = SoundHandle::kLoadStateLoadingSubsound;
            }
            else
            {
                // Without a subsound the container is itself the sound and is loaded in this same
                // step. CreateFMODSound already gave it its user data, which a subsound gets only
                // below.
                m_Sound = m_FSB;
                m_FSB = nullptr;
                m_LoadState = SoundHandle::kLoadStateLoaded;
            }
        }
    }
    else if (m_LoadState == SoundHandle::kLoadStateLoadingSubsound)
    {
        audiokit::OpenState open = audiokit::kOpenStateLoading;
        if (m_Sound == nullptr || m_Sound->getOpenState(&open, nullptr, nullptr) != audiokit::kOK)
            return;
        if (open == audiokit::kOpenStateError)
            m_LoadState = SoundHandle::kLoadStateFailed;
        else if (open == audiokit::kOpenStateReady)
        {
            AUDIO_KIT_CALL(m_Sound->setUserData(&m_UserData));
            m_LoadState = SoundHandle::kLoadStateLoaded;
        }
    }
}

// Starts paused whatever the caller asked for; the wanted pause state goes to SoundChannel::Create
// instead.
audiokit::Result SoundHandle::Instance::PlayOnKit(audiokit::Channel** channel)
{
    return m_Manager.GetSystem().playSound(-1, m_Sound, true, channel);
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == SoundHandle::kLoadStateFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        LogReport(kLogModeError, 0, "Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SampleClip* clip = GetClip();
    const int clipID = clip != nullptr ? clip->GetInstanceID() : 0;
    // Queued channels are in m_Channels too, so a stream that is still loading with one channel
    // waiting also takes this branch.
    if ((m_Flags & SoundHandle::kFlagStreaming) && !m_Channels.IsEmpty())
    {
        // A stream plays once at a time: the extra channel gets an instance of its own.
        SoundHandle extra = m_Manager.GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, clip);
        SoundHandleInstance* added = extra.GetInstance();
        if (added == nullptr)
            return SoundChannel();
        // Splices the new instance in right after this one; m_FamilyNext changes last, as the line
        // before still needs the old neighbour. With A alone in its ring, adding B gives A, B, A
        // in both directions.
        added->m_FamilyNext = m_FamilyNext;
        added->m_FamilyPrevious = this;
        m_FamilyNext->m_FamilyPrevious = added;
        m_FamilyNext = added;
        if (added->m_LoadState == SoundHandle::kLoadStateFailed)
        {
            added->Dispose();
            return SoundChannel();
        }
        handle = extra;
        // The new instance has no channels yet, so this call cannot reach the streaming branch
        // again.
        if (added->m_LoadState == SoundHandle::kLoadStateLoaded)
            return added->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        // Both lists are needed: the pending one to start the channel after loading, m_Channels so
        // that StopAllChannels finds it.
        added->m_PendingChannels.PushBack(channel->m_PendingNode);
        added->m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != SoundHandle::kLoadStateLoaded)
    {
        m_PendingChannels.PushBack(channel->m_PendingNode);
        m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    audiokit::Channel* kitChannel = nullptr;
    const audiokit::Result result = PlayOnKit(&kitChannel);
    if (result == audiokit::kOK)
    {
        channel->SetFMODChannel(kitChannel);
        m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    LogPlayResult(result, clipID);
    if (result == audiokit::kErrNotReady)
    {
        m_PendingChannels.PushBack(channel->m_PendingNode);
        m_Channels.PushBack(channel->m_SoundNode);
        return channel;
    }
    // Without a kit channel Stop destroys the instance at once, so the caller gets a null channel.
    channel->Stop();
    return SoundChannel();
}

// Null tells UpdateLoadState and IntegrateFMODSound to play the container itself.
audiokit::Sound* GetSubSoundOfContainer(audiokit::Sound* sound, int index)
{
    int numSubSounds = 0;
    if (!AUDIO_KIT_CALL(sound->getNumSubSounds(&numSubSounds)) || numSubSounds == 0)
        return nullptr;
    audiokit::Sound* subsound = nullptr;
    if (sound->getSubSound(index, &subsound) != audiokit::kOK)
        return nullptr;
    return subsound;
}
