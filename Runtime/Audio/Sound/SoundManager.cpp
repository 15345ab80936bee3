/*
 * Opens kit sounds, owns their instances and moves them through three lists: loading, loaded and
 * disposed. CreateFMODSound makes an instance that is in no list yet; IntegrateFMODSound files it
 * and returns a handle to it. From then on Update drives the work: it ticks the channels, steps
 * each load, starts the channels that waited for it, and deletes disposed sounds once they are
 * loaded or failed. Disposal only queues a sound, so an instance can dispose of itself from its
 * own method, and FlushDisposedSounds repeats Update until the queue is empty.
 */
#include "Runtime/Audio/Sound/SoundManager.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>
#include <unistd.h>

namespace
{
const unsigned kNonBlocking = audiokit::kModeNonBlocking;
}

// Running out of channels and a kit that is not ready are only warnings; other failures are
// errors. The callers pass 0 as the ID when the sound has no clip.
void LogPlayResult(audiokit::Result result, int clipInstanceID)
{
    if (result == audiokit::kOK)
        return;
    if (result == audiokit::kErrChannelAlloc)
        LogReport(kLogModeWarning, clipInstanceID, "Ran out of virtual channels. Sound will not be played.");
    else if (result == audiokit::kErrNotReady)
        LogReport(kLogModeWarning, clipInstanceID,
                  "Streaming system overload -- deferring playback. FMOD Error: %s",
                  audiokit::ErrorString(result));
    else
        LogReport(kLogModeError, clipInstanceID, "Sound could not be played. FMOD Error: %s",
                  audiokit::ErrorString(result));
}

SoundManager::SoundManager(audiokit::System& system) : m_System(system)
{
}

SoundManager::~SoundManager()
{
    CheckMainThread("SoundManager::~SoundManager()");
    // Loads are run to their end first, because Update deletes a sound only when it is loaded or
    // failed. The kit's own update is called in between so that opening can go on, with a pause of
    // one millisecond per round.
    while (!m_Loading.IsEmpty())
    {
        Update();
        AUDIO_KIT_CALL(m_System.update());
        if (!m_Loading.IsEmpty())
            usleep(1000);
    }
    // Dispose moves the node over to m_Disposed, which is what shortens this list; the flush after
    // it does the deleting.
    while (!m_Loaded.IsEmpty())
        m_Loaded.First()->GetOwner()->Dispose();
    FlushDisposedSounds();
    // Channels that play no sound (a unit played directly) end with the system.
    while (!m_Channels.IsEmpty())
        m_Channels.First()->GetOwner()->Stop();
    m_ModifiedClips.Clear();
}

// On success the caller owns an instance that is in no list and has no handle: it goes either to
// an integrating method or to DestroyUnintegrated. On failure *instance stays null. A caller's
// info is written to as well, in its user data and possibly its suggested type.
audiokit::Result SoundManager::CreateFMODSound(SoundHandle::Instance** instance, const char* path,
                                               unsigned mode, SampleClip* clip, uint64_t length,
                                               uint64_t offset, audiokit::CreateSoundExInfo* info)
{
    *instance = nullptr;
    audiokit::CreateSoundExInfo defaults;
    std::memset(&defaults, 0, sizeof(defaults));
    audiokit::Result result = audiokit::kOK;
    // Declared at this level because name may point into its buffer until createSound has run.
    core::string resolved(kMemAudio);
    const char* name = path;
    if (info == nullptr)
    {
        defaults.cbsize = sizeof(defaults);
        // The kit's fields hold 32 bits. A length of 0x100000000 would be cut to 0 by the casts
        // below, so the error is set here and createSound is never reached.
        if (length > 0xFFFFFFFFu || offset > 0xFFFFFFFFu)
            result = audiokit::kErrFileBad;
        defaults.length = static_cast<unsigned>(length);
        defaults.fileOffset = static_cast<unsigned>(offset);
        // A blocking open can name the bank type and fall back below on a format error. A
        // non-blocking one learns of a wrong format only after createSound has returned, too late
        // for that second try, so it starts without a suggestion.
        defaults.suggestedSoundType =
            (mode & kNonBlocking) ? audiokit::kSoundTypeUnknown : audiokit::kSoundTypeSampleBank;
        info = &defaults;
        // Paths come from loaded data: only what lies inside the player's folders is opened.
        if (!(mode & audiokit::kModeOpenMemory))
        {
            if (ResolveStreamedResourcePath(core::string(path), &resolved))
                name = resolved.c_str();
            else
                result = audiokit::kErrFileNotFound;
        }
    }
    SoundHandle::Instance* made = PLIMO_NEW(SoundHandle::Instance, kMemAudio)(*this);
    // Provisional: IntegrateFMODSound sets the state that counts when it files the instance.
    made->m_LoadState = (mode & kNonBlocking) ? SoundHandle::kLoadStateLoadingContainer
                                              : SoundHandle::kLoadStateLoadingSubsound;
    made->m_Mode = mode;
    if (clip != nullptr)
    {
        // The clip is held weakly, so it may go before the sound does and GetClip then returns
        // null. The instance's destructor drops this reference.
        made->m_Clip = clip->GetWeakBlock();
        made->m_Clip->AddRef();
    }
    // The kit keeps a pointer into the instance, so the instance has to live as long as the kit
    // sound; its destructor releases that sound.
    info->userData = &made->m_UserData;
    audiokit::Sound* sound = nullptr;
    if (result == audiokit::kOK)
    {
        result = m_System.createSound(name, mode, info, &sound);
        // The suggested type was wrong, so the kit is asked once more to find the format itself.
        // Without a suggestion there is nothing left to try.
        if (result == audiokit::kErrFormat && info->suggestedSoundType != audiokit::kSoundTypeUnknown)
        {
            info->suggestedSoundType = audiokit::kSoundTypeUnknown;
            result = m_System.createSound(name, mode, info, &sound);
        }
    }
    if (result != audiokit::kOK)
    {
        LogReport(kLogModeError, clip != nullptr ? clip->GetInstanceID() : 0,
                  "Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                  // Memory and user sounds have no name: their bytes are no text to print.
                  (mode & (audiokit::kModeOpenMemory | audiokit::kModeOpenUser)) || path == nullptr ? "" : path,
                  audiokit::ErrorString(result));
        // Deleted directly rather than queued: no list or handle knows the instance, and with
        // m_FSB and m_Sound both null its destructor releases no kit sound.
        DeleteWithLabel(made, kMemAudio);
        return result;
    }
    // Whether this is a container or a plain sound is not known yet, so it is kept as the
    // container until its subsounds can be counted.
    made->m_FSB = sound;
    made->m_Sound = nullptr;
    *instance = made;
    return audiokit::kOK;
}

// For an instance from CreateFMODSound that was never integrated. An integrated one must go
// through DisposeSound instead, which leaves the deletion to Update.
void SoundManager::DestroyUnintegrated(SoundHandle::Instance* instance)
{
    if (instance == nullptr)
        return;
    // A non-blocking open may still run on the kit's file thread: the kit's release waits for it.
    DeleteWithLabel(instance, kMemAudio);
}

// Opens the resource anew on each call and never looks for a loaded one; CreateChannel relies on
// this to get a second instance of a stream. In a blocking mode the handle comes back loaded,
// otherwise still loading.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode,
                                    unsigned flags, SampleClip* clip)
{
    CheckMainThread("SoundHandle SoundManager::GetHandle(const StreamedResource &, int, FMOD_MODE, UInt32, "
                    "SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    if (CreateFMODSound(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size,
                        resource.m_Offset) != audiokit::kOK)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex,
                              SoundHandle::kLoadStateLoadingContainer);
}

audiokit::Result SoundManager::CreateSoundInternal(const char* name, unsigned mode,
                                                   audiokit::CreateSoundExInfo* info, SoundHandle& handle,
                                                   unsigned flags, SampleClip* clip)
{
    CheckMainThread("FMOD_RESULT SoundManager::CreateSoundInternal(const char *, FMOD_MODE, "
                    "FMOD_CREATESOUNDEXINFO *, SoundHandle &, UInt32, SampleClip *)");
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = CreateFMODSound(&instance, name, mode, clip, 0, 0, info);
    if (result != audiokit::kOK)
    {
        // A failure also takes away whatever sound the caller's handle held before.
        handle = SoundHandle();
        return result;
    }
    // The sound is taken as it is, without a look for subsounds, so it moves out of the container
    // field and is filed as loaded.
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return audiokit::kOK;
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, unsigned flags,
                                                 SampleClip* clip)
{
    CheckMainThread(
        "SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance *, UInt32, SampleClip *)");
    (void)clip;
    if (instance == nullptr)
        return SoundHandle();
    audiokit::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    // A kit sound that is already filed gets another handle to its existing instance, so that it
    // does not end up with two owners.
    for (SoundListNode<SoundHandle::Instance>* node = m_Loaded.First(); node != m_Loaded.End();
         node = node->Next())
        if (node->GetOwner()->m_Sound == sound)
            return SoundHandle(node->GetOwner());
    // Put back into the container field, because IntegrateFMODSound starts its subsound lookup
    // from there.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1,
                              SoundHandle::kLoadStateLoadingContainer);
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance,
                                             const StreamedResource& resource, unsigned flags,
                                             int subsoundIndex, unsigned state)
{
    CheckMainThread("SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance *, const "
                    "StreamedResource &, UInt32, int, SoundHandle::LoadState)");
    // A blocking open has finished by now, so the step that UpdateLoadState takes for non-blocking
    // loads is done here at once. An index of -1 means the first subsound, 0.
    if (state == SoundHandle::kLoadStateLoadingContainer && !(instance->m_Mode & kNonBlocking))
    {
        if (audiokit::Sound* subsound =
                GetSubSoundOfContainer(instance->m_FSB, subsoundIndex < 0 ? 0 : subsoundIndex))
            instance->m_Sound = subsound;
        else
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubsoundIndex = subsoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    // Null here for a non-blocking load, whose subsound gets its user data in UpdateLoadState.
    if (instance->m_Sound != nullptr)
        AUDIO_KIT_CALL(instance->m_Sound->setUserData(&instance->m_UserData));
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.PushBack(instance->m_ManagerNode);
    else
        m_Loading.PushBack(instance->m_ManagerNode);
    audiokit::Sound* held = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    SampleClip* clip = instance->GetClip();
    // The codec of format 7 carries 2112 samples of priming before the sound.
    if (held != nullptr && clip != nullptr && clip->GetCompressionFormat() == 7 &&
        state == SoundHandle::kLoadStateLoaded)
    {
        // Both points move by the priming, so the loop keeps the clip's length: 2 seconds at 44100
        // Hz give a start of 2112 and an end of 88200 + 2112 = 90312.
        const unsigned start = 2112;
        const unsigned end =
            static_cast<unsigned>(clip->GetLengthSec() * static_cast<float>(clip->GetFrequency())) + 2112;
        AUDIO_KIT_CALL(held->setLoopPoints(start, audiokit::kTimeUnitPCM, end, audiokit::kTimeUnitPCM));
    }
    // The caller has to keep this handle or a copy: when the last one goes, a loaded sound is
    // queued for disposal.
    return SoundHandle(instance);
}

// Only moves the instance to the disposed list; Update deletes it. The flag lets Dispose and a
// last handle both call this for the same sound.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    CheckMainThread("void SoundManager::DisposeSound(SoundHandle::Instance *)");
    if (instance->m_Disposed)
        return;
    instance->m_Disposed = true;
    m_Disposed.PushBack(instance->m_ManagerNode);
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    DeleteWithLabel(instance, kMemAudio);
}

// Blocks the main thread until the list is empty, which includes waiting for disposed sounds that
// are still opening. Each round is a full Update, so channels and other loads move on too, and a
// load that fails meanwhile joins the wait.
void SoundManager::FlushDisposedSounds()
{
    CheckMainThread("void SoundManager::FlushDisposedSounds()");
    while (!m_Disposed.IsEmpty())
    {
        Update();
        AUDIO_KIT_CALL(m_System.update());
        if (!m_Disposed.IsEmpty())
            usleep(10000);
    }
}

void SoundManager::UnloadClip(SampleClip* clip)
{
    CheckMainThread("void SoundManager::UnloadClip(const SampleClip *)");
    const StreamedResource& resource = clip->GetResource();
    for (SoundList<SoundHandle::Instance>* list : {&m_Loading, &m_Loaded})
    {
        for (SoundListNode<SoundHandle::Instance>* node = list->First(); node != list->End();)
        {
            SoundHandle::Instance* instance = node->GetOwner();
            // Stepped on before Dispose, which moves the instance to another list.
            node = node->Next();
            // Matched by resource and not by clip, so the extra instances of a stream go as well,
            // and so do sounds of another clip on the same resource.
            if (instance->m_Resource == resource)
                instance->Dispose();
        }
    }
    FlushDisposedSounds();
    UnregisterModifiedClip(clip);
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    CheckMainThread("void SoundManager::RegisterModifiedClip(SampleClip *)");
    if (!clip->m_ModifiedNode.IsInList())
        m_ModifiedClips.PushBack(clip->m_ModifiedNode);
}

void SoundManager::UnregisterModifiedClip(SampleClip* clip)
{
    clip->m_ModifiedNode.RemoveFromList();
}

void SoundManager::OnExitPlayMode()
{
    CheckMainThread("void SoundManager::OnExitPlayMode()");
    while (!m_ModifiedClips.IsEmpty())
    {
        SampleClip* clip = m_ModifiedClips.First()->GetOwner();
        // Taken off before the clip is handled, so the loop moves on whatever the reload does.
        clip->m_ModifiedNode.RemoveFromList();
        if (clip->GetPreloadAudioData())
            clip->ReloadSound();
        else
            clip->UnloadAudioData();
        // Reloading or unloading may have registered the clip again; left in the list, it would be
        // handled over and over.
        clip->m_ModifiedNode.RemoveFromList();
    }
}

void SoundManager::UpdateChannels()
{
    CheckMainThread("void SoundManager::UpdateChannels()");
    // The next node is read after the channel's Update, so that Update must not destroy its own
    // channel.
    for (SoundListNode<SoundChannelInstance>* node = m_Channels.First(); node != m_Channels.End();
         node = node->Next())
        node->GetOwner()->Update();
}

void SoundManager::StartPendingChannels(SoundHandle::Instance& instance)
{
    SampleClip* clip = instance.GetClip();
    const int clipID = clip != nullptr ? clip->GetInstanceID() : 0;
    for (SoundListNode<SoundChannelInstance>* node = instance.m_PendingChannels.First();
         node != instance.m_PendingChannels.End();)
    {
        SoundChannelInstance* channel = node->GetOwner();
        // Stepped on first, because a channel that starts leaves this list below.
        node = node->Next();
        audiokit::Channel* kitChannel = nullptr;
        const audiokit::Result result = m_System.playSound(-1, instance.m_Sound, true, &kitChannel);
        if (result != audiokit::kOK)
        {
            LogPlayResult(result, clipID);
            continue;
        }
        channel->m_PendingNode.RemoveFromList();
        // The kit channel was started paused, so the buffered parameters reach it before it can be
        // heard. The channel is already in m_Channels from when it was queued.
        channel->SetFMODChannel(kitChannel);
        channel->ApplyBufferedParameters();
    }
}

void SoundManager::Update()
{
    CheckMainThread("void SoundManager::Update()");
    UpdateChannels();
    // A load that failed now is disposed after this update's destruction pass: the next one frees it.
    SoundList<SoundHandle::Instance> failed;
    int loadingVisited = 0;
    for (SoundListNode<SoundHandle::Instance>* node = m_Loading.First(); node != m_Loading.End();)
    {
        SoundHandle::Instance* instance = node->GetOwner();
        node = node->Next();
        ++loadingVisited;
        ++instance->m_UpdateCount;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded)
        {
            // Waiting channels start in the same update that finishes the load.
            StartPendingChannels(*instance);
            m_Loaded.PushBack(instance->m_ManagerNode);
        }
        else if (instance->m_LoadState == SoundHandle::kLoadStateFailed)
            failed.PushBack(instance->m_ManagerNode);
    }
    int disposedVisited = 0;
    int disposedLoading = 0;
    for (SoundListNode<SoundHandle::Instance>* node = m_Disposed.First(); node != m_Disposed.End();)
    {
        SoundHandle::Instance* instance = node->GetOwner();
        node = node->Next();
        ++disposedVisited;
        if (instance->m_LoadState == SoundHandle::kLoadStateLoaded ||
            instance->m_LoadState == SoundHandle::kLoadStateFailed)
            DestroyInstance(instance);
        else
        {
            // A disposed sound keeps loading until it can be deleted. If the kit answers ready
            // each time, one caught opening its container moves to its subsound in the first
            // update, is loaded in the second and is deleted in the third.
            instance->UpdateLoadState();
            ++disposedLoading;
        }
    }
    // Handles to a failed sound go on reading kLoadStateFailed until the instance is deleted.
    while (!failed.IsEmpty())
        DisposeSound(failed.First()->GetOwner());
    // The visited counts include sounds that left their list in this pass, while the loaded count
    // is taken afterwards. Failures queued just above are not yet in the disposed count.
    m_LoadingVisited = loadingVisited;
    m_LoadedCount = m_Loaded.Count();
    m_DisposedVisited = disposedVisited;
    m_DisposedStillLoading = disposedLoading;
}

// Null when there is no audio manager, so callers have to check.
SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}
