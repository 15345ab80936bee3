/*
 * Decides how a clip's sound is opened in the audio kit, when that happens and when the sound is
 * let go. Two routes fill m_Sound: LoadSound asks the SoundManager for a handle, while
 * PostLoadThreaded opens a pending instance that PostLoad integrates later. Both take their mode
 * from the stored description, which therefore has to be in place first. Teardown can be reached
 * from OnWillDestroy and from the destructor, so each part of it is written to take effect once.
 */
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Clip/AudioClipTransfer.h"

#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Sound/SoundManager.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

PLIMO_REGISTER_CLASS(SampleClip, 271);
PLIMO_REGISTER_CLASS(AudioClip, 83);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

namespace
{
// Script sample buffers are filled one at a time, whichever kit thread asks.
Mutex& ScriptBufferLock()
{
    // One lock for every clip, built at first use; the language makes that initialization
    // thread-safe.
    static Mutex lock;
    return lock;
}

// The clip may play: audio is on and its kit runs.
SoundManager* RunningSoundManager()
{
    // The manager itself can also be null, so callers need to test just the returned pointer.
    return IsAudioDisabled() ? nullptr : GetSoundManager();
}
} // namespace

SampleClip::SampleClip(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ModifiedNode(this), m_WeakBlock(NewWeakBlock(this))
{
}

SampleClip::~SampleClip()
{
    // Covers a clip destroyed without OnWillDestroy; otherwise m_CleanedUp makes this a no-op.
    CleanupSound();
}

void SampleClip::OnWillDestroy()
{
    CleanupSound();
}

void SampleClip::CleanupSound()
{
    // Once: before destruction on the main thread, and not again from the destructor a batch runs.
    if (m_CleanedUp)
        return;
    m_CleanedUp = true;
    // The sound goes first, while the weak block still leads to this clip.
    ReleaseSound();
    m_ModifiedNode.RemoveFromList();
    if (m_WeakBlock != nullptr)
    {
        // Other holders can outlive the clip's own reference, so the target is cleared before that
        // reference is dropped; afterwards the block may be gone.
        m_WeakBlock->ClearTarget();
        DropWeakReference(m_WeakBlock);
        m_WeakBlock = nullptr;
    }
}

// Only stores values. A sound that is already open keeps the mode it was opened with until
// ReloadSound.
void SampleClip::SetDescription(const Description& description, const StreamedResource& resource)
{
    m_LoadType = description.loadType;
    m_Channels = description.channels;
    m_Frequency = description.frequency;
    m_BitsPerSample = description.bitsPerSample;
    m_Length = description.length;
    m_IsTrackerFormat = description.isTrackerFormat;
    m_Ambisonic = description.ambisonic;
    m_SubsoundIndex = description.subsoundIndex;
    m_PreloadAudioData = description.preloadAudioData;
    m_LoadInBackground = description.loadInBackground;
    m_Legacy3D = description.legacy3D;
    m_CompressionFormat = description.compressionFormat;
    m_Resource = resource;
}

unsigned SampleClip::GetMode() const
{
    // The two bases share 0x12 and differ in one bit: 0x20 for these three formats, 0x40 for the
    // rest.
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8;
    unsigned mode = hardware ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
        mode |= audiokit::kModeAccurateTime;
        if (m_LoadInBackground)
            LogReport(
                kLogModeError, GetInstanceID(),
                "At present background loading of tracked music files is not supported and will therefore "
                "block the system. Consider changing the load type of the AudioClip such that it is loaded "
                "when the scene is initialized.");
    }
    else if (m_LoadInBackground)
        mode |= audiokit::kModeNonBlocking;
    // The correction works on a copy, so GetLoadType still reports the stored choice. A stereo
    // stream of 0.3 s opens as a compressed sample, while a six-channel clip set to compressed in
    // memory is streamed unless its format is 0.
    int loadType = m_LoadType;
    if (m_Channels <= 2 && m_LoadType == kStreaming && m_Length < 0.5f)
        loadType = kCompressedInMemory;
    else if (m_Channels >= 3 && m_LoadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;
    if (loadType == kStreaming)
        mode |= audiokit::kModeCreateStream;
    else if (loadType == kCompressedInMemory)
        mode |= audiokit::kModeCreateCompressedSample;
    else
        mode |= audiokit::kModeCreateSample;
    return mode;
}

unsigned SampleClip::GetHandleFlags() const
{
    // Asks for the corrected mode, not m_LoadType: a stream too short to be streamed gets no
    // streaming flag, and a multichannel clip turned into a stream does.
    if ((GetMode() & audiokit::kModeCreateStream) || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory))
        return SoundHandle::kFlagStreaming;
    return 0;
}

void SampleClip::LoadSound()
{
    SoundManager* manager = RunningSoundManager();
    // Without a manager or a source, m_Sound stays as it was.
    if (manager == nullptr || m_Resource.m_Source.empty())
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, GetMode(), GetHandleFlags(), this);
}

bool SampleClip::LoadAudioData()
{
    SoundManager* manager = RunningSoundManager();
    // True here does not mean that a sound exists; GetLoadState tells that.
    if (manager == nullptr)
        return true;
    LoadSound();
    // Loading a clip that does not preload departs from its stored state, as does unloading one
    // that does (see UnloadAudioData). Such clips are registered as modified until OnReload.
    if (!m_PreloadAudioData)
        manager->RegisterModifiedClip(this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    SoundManager* manager = RunningSoundManager();
    if (manager == nullptr)
        return true;
    // Read before the unload, which would change it. The warning does not stop the unload, and a
    // handle that was never valid gives none.
    const unsigned state = m_Sound.GetLoadState();
    if (m_Sound.IsValid() && state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        LogReport(
            kLogModeWarning, GetInstanceID(),
            "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, "
            "some scripts may be doing too many dynamic load/unload operations which will negatively affect "
            "performance.");
    manager->UnloadClip(this);
    if (m_PreloadAudioData)
        manager->RegisterModifiedClip(this);
    return true;
}

unsigned SampleClip::GetLoadState() const
{
    if (IsAudioDisabled())
        return SoundHandle::kLoadStateNone;
    return m_Sound.GetLoadState();
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startClock)
{
    if (RunningSoundManager() == nullptr)
        return SoundChannel();
    // A clip that was not preloaded opens its sound here, at first play.
    if (!m_Sound.IsValid())
        LoadSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel.IsValid() && startClock != 0)
    {
        // The kit takes the 64-bit clock as two halves: 0x100000005 becomes high 1 and low 5. If
        // the call fails, that is logged and the channel is still returned.
        const uint32_t high = static_cast<uint32_t>(startClock >> 32);
        const uint32_t low = static_cast<uint32_t>(startClock);
        LogAudioKitFailure(channel->setDelay(audiokit::kDelayDSPClockStart, high, low), __FILE__, __LINE__,
                           "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Plimo_HiWord(startTime), "
                           "Plimo_LoWord(startTime))");
    }
    return channel;
}

void SampleClip::ReleaseSound()
{
    if (IsAudioDisabled())
        return;
    m_Sound.Release();
    SoundManager* manager = GetSoundManager();
    if (!m_Resource.m_Source.empty() && manager != nullptr)
        manager->UnloadClip(this);
}

void SampleClip::ReleaseSoundIfSame(const SoundHandle& handle)
{
    // Handles with the same block stand for the same sound. A clip that has moved on to another
    // sound keeps it.
    if (m_Sound.GetBlock() == handle.GetBlock())
        m_Sound.Release();
}

bool SampleClip::ReloadSound()
{
    if (IsAudioDisabled())
        return false;
    ReleaseSound();
    LoadSound();
    // Tells that there is a handle, not that its data has finished loading.
    return m_Sound.IsValid();
}

void SampleClip::OnReload()
{
    m_ModifiedNode.RemoveFromList();
    // A clip made at run time has no stored form to read again, so it only leaves the modified
    // list.
    if (!IsPersistent())
        return;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->RereadObject(*this);
}

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : SampleClip(label, mode)
{
}

AudioClip::~AudioClip()
{
    // An instance opened by the loading thread but never integrated is not covered by m_Sound, so
    // it needs its own release. Clearing the pointer keeps the destructor from repeating what
    // OnWillDestroy did.
    if (m_PendingInstance != nullptr)
        if (SoundManager* manager = GetSoundManager())
            manager->DestroyUnintegrated(m_PendingInstance);
    m_PendingInstance = nullptr;
}

void AudioClip::OnWillDestroy()
{
    if (m_PendingInstance != nullptr)
        if (SoundManager* manager = GetSoundManager())
            manager->DestroyUnintegrated(m_PendingInstance);
    m_PendingInstance = nullptr;
    SampleClip::OnWillDestroy();
}

void AudioClip::PostLoadThreaded()
{
    SoundManager* manager = GetSoundManager();
    // Streams are left for LoadSound to open. An instance that is already pending also stops this,
    // as a second one would overwrite the only pointer to it.
    if (manager == nullptr || IsAudioDisabled() || !m_PreloadAudioData || m_LoadType == kStreaming ||
        m_Resource.m_Source.empty() || m_PendingInstance != nullptr)
        return;
    manager->CreateFMODSound(&m_PendingInstance, m_Resource.m_Source.c_str(), GetMode(), this,
                             m_Resource.m_Size, m_Resource.m_Offset);
}

void AudioClip::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    SoundManager* manager = GetSoundManager();
    // Bit 2 of the mode selects the route: set, the instance of the loading thread is taken over;
    // clear, the sound is opened here. With the bit set and nothing pending, neither branch runs
    // and the sound waits for a later load.
    if ((mode & 2) != 0 && m_PendingInstance != nullptr)
    {
        if (manager != nullptr)
            m_Sound = manager->IntegrateFMODSound(m_PendingInstance, m_Resource, GetHandleFlags(),
                                                  m_SubsoundIndex, SoundHandle::kLoadStateLoadingContainer);
        // The handle has taken the instance over; a pointer left here would make the destructor
        // destroy it as well.
        m_PendingInstance = nullptr;
    }
    else if ((mode & 2) == 0 && m_PreloadAudioData && m_LoadType != kStreaming)
        ReloadSound();
}

bool AudioClip::ScriptPCMReadCallback(void* buffer, uint32_t bytes)
{
    if (!m_Legacy)
    {
        LogReport(kLogModeError, GetInstanceID(), "Trying to call %s on non-legacy AudioClip!",
                  "AudioClip::ScriptPCMReadCallback(void*, unsigned int)");
        return false;
    }
    const AudioScriptCalls& calls = GetAudioScriptCalls();
    if (calls.readSamples == nullptr)
        return false;
    // Held during the script call, so a slow reader holds up the requests of other clips too. A
    // request for 4098 bytes asks for 1024 samples.
    Mutex::AutoLock lock(ScriptBufferLock());
    // Whole samples only: a trailing part of one is left as it is.
    return calls.readSamples(*this, buffer, bytes / sizeof(float));
}

void AudioClip::ScriptPCMSetPositionCallback(int32_t position)
{
    if (!m_Legacy)
    {
        LogReport(kLogModeError, GetInstanceID(), "Trying to call %s on non-legacy AudioClip!",
                  "AudioClip::ScriptPCMSetPositionCallback(int)");
        return;
    }
    if (GetAudioScriptCalls().setPosition != nullptr)
        GetAudioScriptCalls().setPosition(*this, position);
}
