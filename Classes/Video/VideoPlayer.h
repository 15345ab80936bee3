#pragma once

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/Views.h"

#include <cstdint>

// The player's notices to its owner; an error carries the media framework's description, or null when
// the player's own text was printed.
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
    virtual void OnPlayerError(const char* error) = 0;
};

// The texture-cache state of the texture path: the cache, the texture it made last and its image.
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    cv::PixelBuffer* cvImageBuffer = nullptr;
};
void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
intptr_t SampleVideoFrame(CMVideoSampling* sampling, avf::SampleBuffer* buffer, int* width, int* height);
intptr_t GetSampledVideoTexture(CMVideoSampling* sampling);

// A view whose layer plays a player.
class VideoPlayerView : public uikit::View
{
public:
    explicit VideoPlayerView(const uikit::Rect& frame) : uikit::View(frame) { InitLayer(); }
    ~VideoPlayerView() override { SetPlayer(nullptr); }
    const char* LayerClassName() const override { return "AVPlayerLayer"; }
    avf::Player* player() const { return m_Player; }
    void SetPlayer(avf::Player* player);

private:
    avf::Player* m_Player = nullptr;
};

// Set by any player when the audio route changes; never cleared.
extern bool VideoAudioRouteChanged;

// A small player over the media framework's player: loads a URL, tells its delegate when the clip is
// ready, ended or failed, and plays into a view, as a bare player, or into a texture (the frame due at
// the player's time, read with an asset reader). Main thread.
class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const avf::URL& url) { return url.isFileURL(); }
    static bool CheckScalingModeAspectFill(uikit::Size videoSize, uikit::Size screenSize);

    VideoPlayerDelegate* delegate = nullptr;
    avf::Player* player() const { return m_Player; }

    bool LoadVideo(const avf::URL& url);
    typedef bool (*PrepareBlock)(VideoPlayer& player, void* context);
    bool PlayWithPrepareBlock(PrepareBlock block, void* context);
    bool PlayToView(VideoPlayerView* view);
    bool PlayToTexture();
    bool PlayVideoPlayer() { return PlayWithPrepareBlock(nullptr, nullptr); }
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind() { SeekToTimestamp(avf::Time::Zero()); }
    void SeekTo(float seconds);
    void SeekToTimestamp(const avf::Time& time);
    intptr_t CurFrameTexture();
    bool SetAudioVolume(float volume);
    bool ReadyToPlay() const { return m_PlayerReady; }
    uikit::Size VideoSize() const { return m_VideoSize; }
    avf::Time Duration() const { return m_Duration; }
    float DurationSeconds() const { return m_Duration.IsValid() ? static_cast<float>(m_Duration.seconds()) : 0.0f; }

    void UnloadPlayer();
    void CleanupCVTextureCache();
    void CleanupAssetReader();
    void CleanupPlayer();
    void ReportError(const char* error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);

    // What tests look at.
    avf::PlayerItem* playerItem() const { return m_PlayerItem; }
    int samplesRead() const { return m_SamplesRead; }
    const CMVideoSampling& videoSampling() const { return m_VideoSampling; }

private:
    struct Life;
    void PrepareAsset(avf::URLAsset* asset);
    bool PrepareReader();
    void OnItemStatus();
    void OnCurrentItem();
    void BecomeReady();
    static void ItemStatusObserver(void* self, avf::PlayerItem* item);
    static void CurrentItemObserver(void* self, avf::Player* player);
    static void ItemEnded(void* self, avf::PlayerItem* item);

    avf::PlayerItem* m_PlayerItem = nullptr;
    avf::Player* m_Player = nullptr;
    avf::AssetReader* m_Reader = nullptr;
    avf::AssetReaderTrackOutput* m_VideoOut = nullptr;
    avf::SampleBuffer* m_CMSampleBuffer = nullptr;
    CMVideoSampling m_VideoSampling;
    avf::Time m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
    uikit::Size m_VideoSize = {0, 0};
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    bool m_ObservingRoute = false;
    int m_SamplesRead = 0;
    Life* m_Life;
};
