#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Sound/SoundHandle.h"
#include "Runtime/Audio/Sound/SoundSupport.h"

class SampleClip;
class SoundChannelInstance;

// Owns every loaded kit sound of one running kit system: creates the sounds' instances, follows their
// non-blocking loads, starts channels that waited for a sound, and destroys sounds once nobody refers to
// them and they no longer load. Main thread only, but for CreateFMODSound, which the loading thread uses.
class SoundManager
{
public:
    explicit SoundManager(audiokit::System& system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    audiokit::System& GetSystem() const { return m_System; }

    // A new instance for the resource every time; null when the kit cannot open it.
    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, unsigned flags,
                          SampleClip* clip);
    audiokit::Result CreateSoundInternal(const char* name, unsigned mode, audiokit::CreateSoundExInfo* info,
                                         SoundHandle& handle, unsigned flags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, unsigned flags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                   unsigned flags, int subsoundIndex, unsigned state);
    // Opens the kit sound of a resource into a new instance (not yet in any list). Without caller info the
    // resource range is opened as a sample bank, or by its own header when the bank refuses it.
    audiokit::Result CreateFMODSound(SoundHandle::Instance** instance, const char* path, unsigned mode,
                                     SampleClip* clip, uint64_t length, uint64_t offset,
                                     audiokit::CreateSoundExInfo* info = nullptr);
    // Frees an instance that was never integrated (a clip dropped before its post-load).
    void DestroyUnintegrated(SoundHandle::Instance* instance);

    void DisposeSound(SoundHandle::Instance* instance);
    // Waits (10 ms steps) until every disposed sound finished opening and is destroyed.
    void FlushDisposedSounds();
    void UnloadClip(SampleClip* clip);
    void RegisterModifiedClip(SampleClip* clip);
    void UnregisterModifiedClip(SampleClip* clip);
    // Modified clips that preload are reloaded, the others unloaded.
    void OnExitPlayMode();
    void Update();
    void UpdateChannels();

    void RegisterChannel(SoundListNode<SoundChannelInstance>& node) { m_Channels.PushBack(node); }
    // The instance's end, as Update and the manager's destructor do it.
    void DestroyInstance(SoundHandle::Instance* instance);

    int GetLoadingVisited() const { return m_LoadingVisited; }
    int GetLoadedCount() const { return m_LoadedCount; }
    int GetDisposedVisited() const { return m_DisposedVisited; }
    int GetDisposedStillLoading() const { return m_DisposedStillLoading; }
    const SoundList<SoundHandle::Instance>& GetLoadingList() const { return m_Loading; }
    const SoundList<SoundHandle::Instance>& GetLoadedList() const { return m_Loaded; }
    const SoundList<SoundHandle::Instance>& GetDisposedList() const { return m_Disposed; }

private:
    void StartPendingChannels(SoundHandle::Instance& instance);

    audiokit::System& m_System;
    SoundList<SoundChannelInstance> m_Channels;
    SoundList<SoundHandle::Instance> m_Loading;
    SoundList<SoundHandle::Instance> m_Loaded;
    SoundList<SoundHandle::Instance> m_Disposed;
    SoundList<SampleClip> m_ModifiedClips;
    int m_LoadingVisited = 0;
    int m_LoadedCount = 0;
    int m_DisposedVisited = 0;
    int m_DisposedStillLoading = 0;
};

// The running kit system's sound manager; null while audio is off.
SoundManager* GetSoundManager();
// The answers of playing a sound, logged as the sound manager logs them (10 and 54 warn, others are
// errors), with the clip's instance ID.
void LogPlayResult(audiokit::Result result, int clipInstanceID);
