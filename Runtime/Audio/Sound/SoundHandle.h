#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/Sound/SoundSupport.h"
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"

#include <cstdint>

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundHandleInstance;
class SoundManager;

// What a handle shows of its sound: the queries answer 0 unless the sound is loaded.
class SoundHandleAPI
{
public:
    unsigned GetLoadState() const;
    uint32_t GetLengthPCM() const;
    float GetLengthMS() const;
    float GetFrequency() const;

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;
};

// A counted weak handle to one loaded kit sound. The sound manager owns the sound; the last handle of a
// loaded sound lets the manager free it at its next update. Main thread only.
class SoundHandle
{
public:
    enum LoadState : unsigned
    {
        kLoadStateNone = 0,
        kLoadStateLoadingContainer = 1,
        kLoadStateLoadingSubsound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    enum Flags : unsigned
    {
        // Every further simultaneous channel of a streaming sound needs its own instance.
        kFlagStreaming = 2,
    };

    // The owner of one loaded kit sound.
    using Instance = SoundHandleInstance;
    typedef WeakPtr<Instance>::SharedData SharedData;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    // The instance as its API; null once it is gone.
    SoundHandleAPI* operator->() const;
    Instance* GetInstance() const;
    SharedData* GetBlock() const { return m_Block; }
    bool IsNull() const { return m_Block == nullptr; }
    bool IsValid() const { return GetInstance() != nullptr; }
    void Release();
    // 0 for a handle without a live instance.
    unsigned GetLoadState() const;

    // A channel on the sound, or null when there is none or it failed to load. A streaming sound that
    // already plays re-points this handle to a new instance of the same resource.
    SoundChannel CreateChannel(bool paused);

private:
    // Points at block (or nothing), dropping the old one and letting its sound go if it was the last.
    void Reset(SharedData* block);

    SharedData* m_Block = nullptr;
};

class SoundHandleInstance : public SoundHandleAPI
{
public:
    explicit SoundHandleInstance(SoundManager& manager);
    ~SoundHandleInstance();
    SoundHandleInstance(const SoundHandleInstance&) = delete;
    SoundHandleInstance& operator=(const SoundHandleInstance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Disposes the sound once no handle is left and it no longer loads.
    void ReleaseIfNotReferenced();
    // Stops its channels, cuts the handles off and hands the sound to the manager's disposal.
    void Dispose();
    // One step of a non-blocking load (the manager's update).
    void UpdateLoadState();
    SampleClip* GetClip() const;

    SoundManager& m_Manager;
    SoundListNode<SoundHandleInstance> m_ManagerNode;
    SoundUserDataGeneric m_UserData;
    int m_SubsoundIndex = -1;
    SoundList<SoundChannelInstance> m_Channels;
    audiokit::Sound* m_FSB = nullptr;
    audiokit::Sound* m_Sound = nullptr;
    unsigned m_LoadState = SoundHandle::kLoadStateNone;
    unsigned m_Mode = 0;
    WeakPtr<SampleClip>::SharedData* m_Clip = nullptr;
    unsigned m_Flags = 0;
    StreamedResource m_Resource;
    SoundList<SoundChannelInstance> m_PendingChannels;
    SoundHandleInstance* m_FamilyPrevious;
    SoundHandleInstance* m_FamilyNext;
    unsigned m_UpdateCount = 0;
    bool m_Disposed = false;
    SoundHandle::SharedData* m_Block;

private:
    void LeaveFamily();
    void StopAllChannels();
    // Plays the sound paused on a free kit channel; the answer is logged as the manager does.
    audiokit::Result PlayOnKit(audiokit::Channel** channel);
};

// The playable sound of a container: its subsound at index, or null when it has none (or refuses it).
audiokit::Sound* GetSubSoundOfContainer(audiokit::Sound* container, int index);
