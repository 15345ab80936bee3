#pragma once

#include "Runtime/Audio/Sound/SoundChannel.h"
#include "Runtime/Audio/Sound/SoundHandle.h"
#include "Runtime/Audio/Sound/SoundSupport.h"
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

#include <cstdint>

// A piece of audio: its description is stored with the asset, its data lies in a range of a resource
// file that the kit opens directly. The clip decides how (decompressed, compressed in memory or streamed)
// and when (on the loading thread, at load, or at first play) the kit opens it, and hands out channels.
class SampleClip : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    enum LoadType : int
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    SampleClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SampleClip() override;
    // The sound goes on the main thread, before a batch frees the clip on its own thread.
    void OnWillDestroy() override;

    // The kit mode bits and the instance flags the clip's sound is opened with.
    unsigned GetMode() const;
    unsigned GetHandleFlags() const;

    void LoadSound();
    bool LoadAudioData();
    bool UnloadAudioData();
    unsigned GetLoadState() const;
    // Null when audio is off or the sound cannot play; a non-zero start clock delays the start.
    SoundChannel CreateChannel(bool paused, uint64_t startClock);
    void ReleaseSound();
    void ReleaseSoundIfSame(const SoundHandle& handle);
    bool ReloadSound();
    // After the kit was started again: the clip is no longer modified, and a clip stored in a file
    // reads its description again (and with it makes its sound as it did at load).
    void OnReload();
    const SoundHandle& GetSoundHandle() const { return m_Sound; }

    // From the stored description, also before the data is loaded.
    uint32_t GetSampleCount() const
    {
        return static_cast<uint32_t>(m_Length * static_cast<float>(m_Frequency));
    }
    int GetFrequency() const { return m_Frequency; }
    float GetLengthSec() const { return m_Length; }
    int GetChannels() const { return m_Channels; }
    int GetLoadType() const { return m_LoadType; }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    bool IsTrackerFormat() const { return m_IsTrackerFormat; }
    bool IsAmbisonic() const { return m_Ambisonic; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    const StreamedResource& GetResource() const { return m_Resource; }

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }

    struct Description
    {
        int loadType = kDecompressOnLoad;
        int channels = 1;
        int frequency = 44100;
        int bitsPerSample = 16;
        float length = 0.0f;
        bool isTrackerFormat = false;
        bool ambisonic = false;
        int subsoundIndex = 0;
        bool preloadAudioData = true;
        bool loadInBackground = false;
        bool legacy3D = true;
        int compressionFormat = 0;
    };
    // What the stored form sets, for clips made at run time.
    void SetDescription(const Description& description, const StreamedResource& resource);

    WeakPtr<SampleClip>::SharedData* GetWeakBlock() const { return m_WeakBlock; }
    SoundListNode<SampleClip> m_ModifiedNode;

protected:
    template <class TransferFunction>
    void TransferDescription(TransferFunction& transfer);
    // Main-thread end of the clip's sound and its links.
    void CleanupSound();

    int m_LoadType = kDecompressOnLoad;
    int m_Channels = 0;
    int m_Frequency = 0;
    int m_BitsPerSample = 0;
    float m_Length = 0.0f;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    int m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = true;
    StreamedResource m_Resource;
    int m_CompressionFormat = 0;

    SoundHandle m_Sound;
    WeakPtr<SampleClip>::SharedData* m_WeakBlock = nullptr;
    bool m_CleanedUp = false;
};

class AudioClip : public SampleClip
{
    PLIMO_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    AudioClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioClip() override;
    void OnWillDestroy() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The loading thread opens a preloading clip's sound; the main thread's post-load takes it over.
    void PostLoadThreaded() override;
    void PostLoad(PostLoadMode mode) override;

    // Clips of the legacy kind may make their samples by script.
    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }

    // The audio kit's requests, on its threads: samples for a buffer of that many bytes (false when
    // nothing was copied), and a seek.
    bool ScriptPCMReadCallback(void* buffer, uint32_t bytes);
    void ScriptPCMSetPositionCallback(int32_t position);

private:
    bool m_Legacy = false;
    SoundHandle::Instance* m_PendingInstance = nullptr;
};
