#pragma once

#include "Platform/AVFoundation/AVFoundation.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class AVFoundationMediaLoader;
class AVFoundationVideoPlayback;
class Texture2D;
class VideoDataFileProvider;

// What the engine side keeps for a clip; the loader only tests it for null and reads the playback.
struct PixelBufferBlitter
{
    uint32_t state = 0;
    char name[32] = {};
    Texture2D* texture = nullptr;
};

struct PlayerPriv
{
    AVFoundationMediaLoader* loader = nullptr;
    AVFoundationVideoPlayback* playback = nullptr;
    bool flag = false;
    PixelBufferBlitter blitter;
};

struct DirectAudioInfo
{
    float volume = 1.0f;
    float mute = 0.0f;
};

// Decodes one clip for an engine-side playback: opens a file, a URL or a byte range of a larger file,
// tells its owner when the clip is ready, has ended, failed or finished a seek, hands out BGRA frames by
// media time, and carries rate, looping, seeking and stepping. High rates compress the composition's
// time axis by a power of two so that the player's own rate stays small. Main thread, except Open and
// the resource loader's delegate calls. Reference counted: queued completions hold the loader, and
// StopOutput makes them do nothing.
class AVFoundationMediaLoader : public avf::ResourceLoaderDelegate
{
public:
    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*Callback)(void* target);

    static const char* const kScheme; // "rovoriravu"
    enum
    {
        kStatusFailed = 2
    };

    static AVFoundationMediaLoader* Create(PlayerPriv* priv, bool hasSplitAlpha);
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Closes and frees the loader with the last reference.
    void Release();

    void Close();
    void StopOutput();
    bool IsTerminated() const { return m_PlayerPriv.load(std::memory_order_acquire) == nullptr; }

    bool Open(const avf::URL& url);
    bool OpenWithURL(const core::string& url);
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    static bool SchemeSupported(const std::string& scheme);

    bool IsReady() const { return m_Player != nullptr && m_PlayerReady; }
    bool IsPlaying() const;
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    double GetDuration() const { return m_AssetTracksReady ? m_Duration : 0.0; }
    double GetFrameRate() const { return m_AssetTracksReady ? m_FrameRate : 0.0; }
    int32_t GetTimeScale() const { return m_AssetTracksReady ? m_TimeScale : 1000000000; }
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    avf::Time GetCurrentTime() const;
    bool GetLoop() const { return m_Looping; }
    float GetPlaybackRate() const { return m_PlaybackRate; }
    bool CanStep() const { return m_PlayerItem != nullptr && m_PlayerItem->canStepForward(); }

    void Play();
    void Pause();
    void Stop();
    void SetPlaybackRate(float rate);
    void SetEffectivePlayerRate(float rate);
    void SetLoop(bool loop);
    void SeekTo(const avf::Time& mediaTime);
    void SeekTo(const avf::Time& mediaTime, bool doCallbacks, Callback completion, void* target,
                const avf::Time& toleranceBefore, const avf::Time& toleranceAfter);
    void StepForwards();

    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(Callback callback, void* target);
    void SetReachedEndCallback(Callback callback, void* target);

    // A new (+1) BGRA buffer of the frame due at that media time, or null when it is not new.
    cv::PixelBuffer* CopyPixelBufferForItemTime(const avf::Time& mediaTime);
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Audio routing.
    bool ConfigureAudioOutput();
    uint16_t GetNumAudioTracks() const { return static_cast<uint16_t>(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    uint16_t GetNumAudioChannels(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;
    const dynamic_array<DirectAudioInfo>& GetDirectAudioInfos() const { return m_DirectAudioInfos; }
    const dynamic_array<avf::AudioProcessingTap*>& GetAudioTaps() const { return m_AudioTaps; }

    bool ShouldWaitForLoadingOfRequestedResource(avf::ResourceLoader& loader, avf::LoadingRequest& request) override;

    // What tests look at.
    avf::Player* GetPlayer() const { return m_Player; }
    avf::PlayerItem* GetPlayerItem() const { return m_PlayerItem; }
    avf::URLAsset* GetAsset() const { return m_Asset; }
    int32_t GetCompositionRateMultiplier() const { return m_CompositionRateMultiplier; }
    bool IsChangingCompositionRateMultiplier() const { return m_ChangingCompositionRateMultiplier; }
    int32_t GetFailedLoadTracksAttempts() const { return m_FailedLoadTracksAttempts; }
    bool HasDataProvider() const;
    const std::vector<std::string>& GetLoadingKeys() const { return m_Keys; }

    // Through Release only.
    ~AVFoundationMediaLoader() override;

private:
    AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha);

    void Prepare(avf::URLAsset* asset, const std::vector<std::string>& keys);
    void OnItemStatus();
    void OnCurrentItem();
    void AfterObservation(bool wasReady);
    void ConfigureOutput();
    void PlayerReachedEnd();
    void HandleStall();
    void ScaleComposition(double mediaSeconds);
    void ReleaseProvider();
    void ApplyOneTrackMix(uint16_t track, float volume);

    static void KeysLoaded(void* self);
    static void ItemStatusObserver(void* self, avf::PlayerItem* item);
    static void CurrentItemObserver(void* self, avf::Player* player);
    static void ReachedEndObserver(void* self, avf::PlayerItem* item);
    static void StallObserver(void* self, avf::PlayerItem* item);
    static void SeekFinished(void* context, bool finished);

    avf::URLAsset* m_Asset = nullptr;
    avf::PlayerItem* m_PlayerItem = nullptr;
    avf::MutableComposition* m_Composition = nullptr;
    int32_t m_CompositionRateMultiplier = 0;
    avf::Time m_PendingSeekTime;
    bool m_ChangingCompositionRateMultiplier = false;
    avf::Player* m_Player = nullptr;
    avf::PlayerItemVideoOutput* m_VideoOutput = nullptr;
    VideoDataFileProvider* m_DataProvider = nullptr;
    mutable std::mutex m_ProviderMutex;
    dynamic_array<avf::AudioProcessingTap*> m_AudioTaps;
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos;
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    bool m_PlayerItemReady = false;
    std::atomic<bool> m_AssetTracksReady{false};
    int32_t m_FailedLoadTracksAttempts = 0;
    bool m_ShouldStartPlaying = false;
    double m_TrackWidth = 0, m_TrackHeight = 0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0;
    float m_PlaybackRate = 0;
    double m_FrameRate = 0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = 0;
    ErrorCallback m_ErrorCallback = nullptr;
    Callback m_ReadyCallback = nullptr, m_ReachedEndCallback = nullptr, m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    std::atomic<PlayerPriv*> m_PlayerPriv;
    std::vector<std::string> m_Keys;
    std::atomic<int> m_References{1};
};

// The first video track carries alpha: ProRes 4444 with a depth of 32.
bool TrackHasAlphaChannel(const avf::AssetTrack& track);
