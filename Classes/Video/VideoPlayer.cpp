/*
 * Plays a clip through a media player, either into a view or as textures the engine samples each
 * frame. LoadVideo loads the asset's keys asynchronously and continues in PrepareAsset on the main
 * queue; once both the item and the asset are ready, the delegate hears OnPlayerReady, and only
 * then do the play methods work. For textures a separate asset reader decodes the same file, and
 * CurFrameTexture keeps it in step with the player's clock. Failures after LoadVideo returns reach
 * the caller through the delegate. UnloadPlayer drops all of this state, and the destructor relies
 * on it.
 */
#include "Classes/Video/VideoPlayer.h"

#include "Classes/AppController/AppControllerRendering.h"
#include "Classes/Display/CVTextureCache.h"
#include "Classes/Display/GlesHelper.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/MediaPlayer/MediaPlayer.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <atomic>
#include <cmath>
#include <cstdio>

bool VideoAudioRouteChanged = false;

void VideoPlayerView::SetPlayer(avf::Player* player)
{
    // Retained before the old one is released, so setting the same player again cannot free it in
    // between.
    mtl::Retain(player);
    mtl::Release(m_Player);
    m_Player = player;
}

// Sampling.

void InitVideoSampling(CMVideoSampling* sampling)
{
    // Overwrites the pointers without releasing them, so a sampling already in use must go through
    // ReleaseVideoSampling first.
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    // The fields are nulled as they are released, so GetSampledVideoTexture gives 0 afterwards.
    mtl::Release(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;
    mtl::Release(static_cast<mtl::Object*>(sampling->cvTextureCacheTexture));
    sampling->cvTextureCacheTexture = nullptr;
    mtl::Release(static_cast<mtl::Object*>(sampling->cvTextureCache));
    sampling->cvTextureCache = nullptr;
}

intptr_t GetSampledVideoTexture(CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr
               ? static_cast<intptr_t>(GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture))
               : 0;
}

intptr_t SampleVideoFrame(CMVideoSampling* sampling, avf::SampleBuffer* buffer, int* width, int* height)
{
    mtl::Release(sampling->cvImageBuffer);
    // The image buffer is kept until the next frame replaces it, since the texture made below is a
    // view of its pixels.
    sampling->cvImageBuffer = mtl::Retain(buffer->imageBuffer());
    if (sampling->cvImageBuffer == nullptr)
        return 0;
    *width = static_cast<int>(sampling->cvImageBuffer->width());
    *height = static_cast<int>(sampling->cvImageBuffer->height());
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The old texture goes first and the cache is flushed after it, so that the cache can let
        // go of the previous frame's memory before a new texture is made.
        mtl::Release(static_cast<mtl::Object*>(sampling->cvTextureCacheTexture));
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (sampling->cvTextureCache == nullptr)
        return 0;
    sampling->cvTextureCacheTexture =
        CreateTextureFromCVTextureCache(sampling->cvTextureCache, sampling->cvImageBuffer, *width, *height);
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    const intptr_t texture = static_cast<intptr_t>(GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture));
    const int api = PlimoSelectedRenderingAPI();
    // The GL calls of the texture path go through the device's entry points.
    GfxDeviceGLES* device = GetDeviceGLES();
    if ((api == 2 || api == 3) && device != nullptr)
    {
        EntryPointsGLES& gl = device->GetCallLayer().GL();
        const GLuint name = static_cast<GLuint>(texture);
        // The device is not told about these calls, so the texture bound before is put back at the
        // end. Linear filters without mipmaps and clamped edges suit a video frame, which has a
        // single level and may have any size.
        GLint previous = 0;
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    return texture;
}

// The player.

struct VideoPlayer::Life
{
    std::atomic<int> references{1};
    VideoPlayer* player;
    avf::URLAsset* asset = nullptr;
    void Release()
    {
        if (references.fetch_sub(1) == 1)
            delete this;
    }
};

namespace
{
// The flag is global: a route change seen by one player's observer is visible to all of them.
void RouteChanged(void*, const uikit::Notification&)
{
    VideoAudioRouteChanged = true;
}
} // namespace

VideoPlayer::VideoPlayer() : m_Life(new Life)
{
    m_Life->player = this;
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = avf::Time::Zero();
}

VideoPlayer::~VideoPlayer()
{
    UnloadPlayer();
    // Loads still in flight test this pointer on the main queue. It is a plain pointer, so the
    // player has to be destroyed on that thread too.
    m_Life->player = nullptr;
    m_Life->Release();
}

bool VideoPlayer::CheckScalingModeAspectFill(uikit::Size videoSize, uikit::Size screenSize)
{
    const double w = videoSize.width, h = videoSize.height;
    const double sw = screenSize.width, sh = screenSize.height;
    if (h <= 0 || sh <= 0 || sw <= 0)
        return false;
    // The video's aspect ratio over the screen's. The test passes when scaling by it loses less
    // than one pixel in both directions. A 1920x1080 video on a 1334x750 screen gives about
    // 0.9995, so 1919.04 and 1079.46 round up to the video's own size: true. On 1136x640 it gives
    // about 1.0016, and 1923 is not 1920: false.
    const double r = (w / h) / (sw / sh);
    return std::ceil(static_cast<float>(w * r)) == static_cast<float>(w) &&
           std::ceil(static_cast<float>(h * r)) == static_cast<float>(h);
}

// True means only that loading has begun; whether the clip can be played is settled later in
// PrepareAsset.
bool VideoPlayer::LoadVideo(const avf::URL& url)
{
    avf::URLAsset* asset = avf::URLAsset::Create(url, false);
    if (asset == nullptr)
        return false;
    struct Load
    {
        Life* life;
        avf::URLAsset* asset;
    };
    // This reference belongs to the load and is given back in the main queue block, which also
    // releases the asset and frees the Load whether or not the player still exists.
    m_Life->references.fetch_add(1);
    Load* load = new Load{m_Life, asset};
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [](void* raw) {
        // The completion may arrive on another thread, while the player's state and its delegate
        // are used on the main queue.
        dispatch::MainQueueAsync([](void* raw) {
            Load* load = static_cast<Load*>(raw);
            if (load->life->player != nullptr)
                load->life->player->PrepareAsset(load->asset);
            load->asset->release();
            load->life->Release();
            delete load;
        }, raw);
    }, load);
    return true;
}

void VideoPlayer::PrepareAsset(avf::URLAsset* asset)
{
    for (const char* key : {"tracks", "playable"})
        if (asset->StatusOfValue(key) == avf::kKeyStatusFailed)
        {
            const std::string text = "The media could not be loaded: " + asset->url().absoluteString();
            ReportError(text.c_str(), "prepareAsset");
            return;
        }
    if (!asset->playable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    if (m_PlayerItem != nullptr)
    {
        // The observers hold a bare pointer to this player, and others may still hold the item, so
        // they are detached before it is released.
        m_PlayerItem->SetStatusObserver(nullptr, nullptr);
        m_PlayerItem->SetDidPlayToEndObserver(nullptr, nullptr);
        mtl::Release(m_PlayerItem);
        m_PlayerItem = nullptr;
    }
    // The new item has to report its own status before the player may count as ready with it.
    m_AssetReady = false;
    m_PlayerItem = avf::PlayerItem::Create(asset);
    m_PlayerItem->SetStatusObserver(ItemStatusObserver, this);
    m_PlayerItem->SetDidPlayToEndObserver(ItemEnded, this);
    // The player is made once and reused for later clips, so its observers and the route
    // notification are registered a single time.
    if (m_Player == nullptr)
    {
        m_Player = avf::Player::Create(m_PlayerItem);
        m_Player->actionAtItemEnd = avf::kActionAtItemEndPause;
        m_Player->SetCurrentItemObserver(CurrentItemObserver, this);
        m_Player->allowsExternalPlayback = false;
        uikit::NotificationCenter::Default().AddObserver(this, mediaplayer::kAVAudioSessionRouteChangeNotification,
                                                         RouteChanged);
        m_ObservingRoute = true;
    }
    // A player just made already has this item and is only put at the start; a reused one still
    // has the old item and needs the swap.
    if (m_Player->currentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItem(m_PlayerItem);
    else
        m_Player->SeekToTime(avf::Time::Zero(), avf::Time::Zero(), avf::Time::Zero(), nullptr, nullptr);
}

void VideoPlayer::ItemStatusObserver(void* self, avf::PlayerItem*)
{
    static_cast<VideoPlayer*>(self)->OnItemStatus();
}

void VideoPlayer::CurrentItemObserver(void* self, avf::Player*)
{
    static_cast<VideoPlayer*>(self)->OnCurrentItem();
}

void VideoPlayer::ItemEnded(void* self, avf::PlayerItem*)
{
    VideoPlayer* player = static_cast<VideoPlayer*>(self);
    if (player->delegate != nullptr)
        player->delegate->OnPlayerDidFinishPlayingVideo();
}

// One half of the ready handshake; OnItemStatus is the other. They can come in either order, and
// the one that finds the other's flag set calls BecomeReady.
void VideoPlayer::OnCurrentItem()
{
    if (m_Player == nullptr || m_Player->currentItem() == nullptr)
        return;
    m_ItemReady = true;
    if (m_AssetReady)
        BecomeReady();
}

void VideoPlayer::OnItemStatus()
{
    if (m_PlayerItem == nullptr)
        return;
    if (m_PlayerItem->status() == avf::kPlayerItemStatusReadyToPlay)
    {
        const auto video = m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeVideo);
        // A clip with no video track leaves m_VideoSize as it was.
        if (!video.empty())
            m_VideoSize = {video[0]->naturalWidth, video[0]->naturalHeight};
        m_Duration = m_PlayerItem->duration();
        m_AssetReady = true;
        if (m_ItemReady)
            BecomeReady();
    }
    else if (m_PlayerItem->status() == avf::kPlayerItemStatusFailed)
        ReportError(m_PlayerItem->errorDescription().c_str(), "prepareAsset");
}

void VideoPlayer::BecomeReady()
{
    m_PlayerReady = true;
    if (delegate != nullptr)
        delegate->OnPlayerReady();
}

bool VideoPlayer::PlayWithPrepareBlock(PrepareBlock block, void* context)
{
    // The block runs before playback starts, so the view has its player, or the reader its first
    // samples, when the clock begins to move. A block that returns false keeps the player stopped.
    if (!m_PlayerReady || (block != nullptr && !block(*this, context)))
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = avf::Time::Zero();
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView* view)
{
    // The lambda captures nothing, as a plain function pointer requires; the view travels as the
    // context.
    return PlayWithPrepareBlock([](VideoPlayer& player, void* c) {
        static_cast<VideoPlayerView*>(c)->SetPlayer(player.m_Player);
        return true;
    }, view);
}

bool VideoPlayer::PlayToTexture()
{
    return PlayWithPrepareBlock([](VideoPlayer& player, void*) { return player.PrepareReader(); }, nullptr);
}

bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    // An asset reader cannot be rewound, so each start drops the old one and builds another.
    CleanupAssetReader();
    avf::URLAsset* asset = m_PlayerItem->asset();
    // Asset readers work on local files only; a streamed clip can still play to a view.
    if (!asset->url().isFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    m_Reader = avf::AssetReader::Create(asset, error);
    if (m_Reader == nullptr)
    {
        ReportError(error.c_str(), "prepareReader");
        return false;
    }
    m_Reader->SetTimeRange(avf::Time::Zero(), m_Duration);
    const auto video = asset->TracksWithMediaType(avf::kMediaTypeVideo);
    m_VideoOut = avf::AssetReaderTrackOutput::Create(video.empty() ? nullptr : video[0], cv::kPixelFormat32BGRA);
    // Samples may share the decoder's memory instead of being copied, so they must be treated as
    // read-only.
    m_VideoOut->alwaysCopiesSampleData = false;
    if (!m_Reader->CanAddOutput(m_VideoOut))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddOutput(m_VideoOut);
    if (!m_Reader->StartReading())
    {
        ReportError(m_Reader->errorDescription().c_str(), "prepareReader");
        return false;
    }
    // Releases the sampling of an earlier start, whose texture cache would leak when
    // InitVideoSampling overwrites the pointers.
    CleanupCVTextureCache();
    InitVideoSampling(&m_VideoSampling);
    return true;
}

bool VideoPlayer::IsPlaying() const
{
    return m_PlayerReady && m_Player->rate() != 0;
}

void VideoPlayer::Pause()
{
    if (m_PlayerReady && m_Player->rate() != 0)
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->rate() == 0)
        m_Player->Play();
}

void VideoPlayer::SeekTo(float seconds)
{
    // Works in whole seconds: the cast drops the fraction, so 2.9 seeks to 2.
    SeekToTimestamp(avf::Time::Make(static_cast<int64_t>(seconds), 1));
}

void VideoPlayer::SeekToTimestamp(const avf::Time& time)
{
    // Zero tolerance on both sides asks for the exact time rather than a nearby key frame.
    if (m_Player != nullptr)
        m_Player->SeekToTime(time, avf::Time::Zero(), avf::Time::Zero(), nullptr, nullptr);
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

intptr_t VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    const intptr_t current = GetSampledVideoTexture(&m_VideoSampling);
    const avf::Time now = m_Player != nullptr ? m_Player->currentTime() : avf::Time::Zero();
    if (VideoAudioRouteChanged && m_Player != nullptr && m_Player->rate() == 0)
        m_Player->SetRate(1.0f);
    // A clock that has not moved since the last call, or a reader that has stopped, gives the
    // texture already made, so repeated calls within a frame decode nothing.
    if (now == m_CurTime || m_Reader->status() != avf::kAssetReaderStatusReading)
        return current;
    m_CurTime = now;
    // Reads on until a sample lies past the clock, skipping frames when the engine runs slower
    // than the clip. With frames at 0, 0.033 and 0.067 s and a clock of 0.05, three samples are
    // read and the last one is shown. At 0.06 the loop does not run, because 0.067 is still ahead.
    while (m_Reader->status() == avf::kAssetReaderStatusReading && avf::Compare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        mtl::Release(m_CMSampleBuffer);
        m_CMSampleBuffer = m_VideoOut->copyNextSampleBuffer();
        // No sample means the track has ended or the reader failed: the texture and its cache are
        // freed, and later calls return 0 too.
        if (m_CMSampleBuffer == nullptr)
        {
            CleanupCVTextureCache();
            return 0;
        }
        ++m_SamplesRead;
        m_CurFrameTimestamp = m_CMSampleBuffer->presentationTime();
    }
    // Starting and seeking set both timestamps equal, so the current one is ahead only after the
    // loop has read a new sample.
    if (avf::Compare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return current;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    int width = 0, height = 0;
    const intptr_t texture = SampleVideoFrame(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
    // Takes the decoded frame's size in place of the track's natural size from OnItemStatus.
    m_VideoSize = {static_cast<double>(width), static_cast<double>(height)};
    return texture;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    avf::AudioMix mix;
    // The mix sets a volume per track, so each audio track gets an entry. A silent clip gets an
    // empty mix, and the call still returns true.
    for (const avf::AssetTrack* track : m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeAudio))
    {
        avf::AudioMixInputParameters parameters;
        parameters.trackID = track->trackID;
        parameters.volume = volume;
        mix.inputParameters.push_back(parameters);
    }
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

void VideoPlayer::CleanupCVTextureCache()
{
    mtl::Release(m_CMSampleBuffer);
    m_CMSampleBuffer = nullptr;
    ReleaseVideoSampling(&m_VideoSampling);
}

void VideoPlayer::CleanupAssetReader()
{
    // Decoding is stopped before the reader and its output are let go.
    if (m_Reader != nullptr)
        m_Reader->CancelReading();
    mtl::Release(m_Reader);
    m_Reader = nullptr;
    mtl::Release(m_VideoOut);
    m_VideoOut = nullptr;
}

void VideoPlayer::CleanupPlayer()
{
    if (m_Player != nullptr)
    {
        if (m_ObservingRoute)
            uikit::NotificationCenter::Default().RemoveObserver(this, mediaplayer::kAVAudioSessionRouteChangeNotification);
        m_ObservingRoute = false;
        if (m_PlayerItem != nullptr)
            m_PlayerItem->SetStatusObserver(nullptr, nullptr);
        // A view may have retained the player, so it can outlive this object; without detaching,
        // its callbacks would reach freed memory.
        m_Player->SetCurrentItemObserver(nullptr, nullptr);
        m_Player->Pause();
        mtl::Release(m_Player);
        m_Player = nullptr;
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->SetDidPlayToEndObserver(nullptr, nullptr);
        mtl::Release(m_PlayerItem);
        m_PlayerItem = nullptr;
    }
}

// Leaves the object as it was after construction, except for its delegate, so another LoadVideo
// can follow. Calling it twice is harmless, since each cleanup nulls what it releases.
void VideoPlayer::UnloadPlayer()
{
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
    m_VideoSize = {0, 0};
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = avf::Time::Zero();
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

void VideoPlayer::ReportError(const char* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error != nullptr ? error : "");
    std::fflush(stdout);
    if (delegate != nullptr)
        delegate->OnPlayerError(error != nullptr ? error : "");
}

// Unlike ReportError, the delegate gets null instead of the text, which goes only to the log; a
// delegate must accept a null error.
void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
    if (delegate != nullptr)
        delegate->OnPlayerError(nullptr);
}
