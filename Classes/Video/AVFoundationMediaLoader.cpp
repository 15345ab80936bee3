/*
 * Plays a video through AVFoundation and hands its frames, time and audio samples to the engine.
 * Opening runs in stages: Open loads the asset's keys, Prepare builds composition, item and
 * player, the observers collect readiness, and ConfigureOutput attaches the outputs. High rates
 * are reached by shortening the composition by a power of two, so callers deal in media time and
 * the code converts with m_CompositionRateMultiplier at the player. Queued hops and running seeks
 * hold references on the loader. Close undoes every stage and also runs from the destructor.
 */
#include "Classes/Video/AVFoundationMediaLoader.h"

#include "Classes/Video/VideoDataProvider.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

// A scheme AVFoundation has no loader for, so it asks the resource loader's delegate for the
// bytes. OpenWithFile builds its URLs with it and ShouldWaitForLoadingOfRequestedResource accepts
// no other.
const char* const AVFoundationMediaLoader::kScheme = "rovoriravu";

namespace
{
const uint32_t kFourCCProRes4444 = 0x61703468; // 'ap4h'

// URL schemes are case-insensitive, so "HTTPS" counts too. The answer decides whether a text is
// taken as a URL or a path, and whether the duration is among the keys loaded up front.
bool IsHttpScheme(const std::string& scheme)
{
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

// A main-queue hop that keeps the loader alive until it has run.
struct LoaderHop
{
    AVFoundationMediaLoader* loader;
    void (*step)(AVFoundationMediaLoader& loader, LoaderHop& hop);
    core::string message{kMemVideo};
    bool flag = false;
    AVFoundationMediaLoader::Callback callback = nullptr;
    void* target = nullptr;
};

// Consumes the hop: the step is skipped once the loader is terminated, but the reference and the
// hop's memory are given back either way.
void RunLoaderHop(void* context)
{
    LoaderHop* hop = static_cast<LoaderHop*>(context);
    if (!hop->loader->IsTerminated())
        hop->step(*hop->loader, *hop);
    hop->loader->Release();
    PLIMO_DELETE(hop, kMemVideo);
}

// Takes ownership of the hop, which must come from kMemVideo because RunLoaderHop deletes it
// there. The reference is taken before queueing, since the hop may run and release it at once.
void QueueOnMain(AVFoundationMediaLoader* loader, LoaderHop* hop)
{
    hop->loader = loader;
    loader->Retain();
    dispatch::MainQueueAsync(RunLoaderHop, hop);
}

// The storage of one audio tap.
struct TapStorage
{
    PlayerPriv* priv;
    // Interleaved scratch space, sized by TapPrepare and refilled by each TapProcess call.
    dynamic_array<float> samples{kMemVideo};
    // The index in the item's audio tracks; ConfigureAudioOutput fills it in after the tap is
    // created.
    uint16_t track = 0;
    // Raised by StopOutput while the tap may be processing on another thread, hence atomic.
    std::atomic<bool> stopped{false};
};

// The storage belongs to the tap from here on and is freed by TapFinalize, not by the loader.
void TapInit(avf::AudioProcessingTap*, void* clientInfo, void** storageOut)
{
    TapStorage* storage = PLIMO_NEW(TapStorage, kMemVideo)();
    storage->priv = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = storage;
}

void TapFinalize(avf::AudioProcessingTap* tap)
{
    PLIMO_DELETE(static_cast<TapStorage*>(avf::AudioProcessingTapGetStorage(tap)), kMemVideo);
}

// Reserves room for the largest announced block so that TapProcess never has to allocate: 4096
// frames of 2 channels need 8192 floats. The buffer only grows.
void TapPrepare(avf::AudioProcessingTap* tap, long maxFrames, const avf::AudioStreamDescription* format)
{
    TapStorage* storage = static_cast<TapStorage*>(avf::AudioProcessingTapGetStorage(tap));
    const size_t wanted = static_cast<size_t>(maxFrames) * format->channelsPerFrame;
    if (storage->samples.size() < wanted)
        storage->samples.resize_initialized(wanted, 0.0f);
}

// Pulls the track's source audio, interleaves it into the scratch buffer and pushes it to the
// engine's playback. It relies on one float buffer per channel, which is why the number of buffers
// serves as the channel count.
void TapProcess(avf::AudioProcessingTap* tap, long frames, uint32_t, avf::AudioBufferList* buffers, long* framesOut,
                uint32_t* flagsOut)
{
    TapStorage* storage = static_cast<TapStorage*>(avf::AudioProcessingTapGetStorage(tap));
    long got = 0;
    if (avf::AudioProcessingTapGetSourceAudio(tap, frames, buffers, flagsOut, &got) != 0)
    {
        *framesOut = 0;
        return;
    }
    const uint32_t n = buffers->numberBuffers;
    if (storage->samples.size() < static_cast<size_t>(frames) * n)
        return; // the source audio stays and the player plays it
    for (uint32_t b = 0; b < n; ++b)
    {
        const float* in = buffers->buffers[b].data;
        // Sample f of channel b lands at b + f * n: with two channels, frame 3 of the second
        // channel goes to index 1 + 3 * 2 = 7.
        for (long f = 0; f < frames; ++f)
            storage->samples[b + static_cast<size_t>(f) * n] = in[f];
        // The player's own output of the track is silence: the engine plays it instead.
        buffers->buffers[b].dataByteSize = 0;
    }
    *framesOut = 0;
    PlayerPriv* priv = storage->priv;
    // The acquire load pairs with the release store in StopOutput. The tap keeps the priv pointer
    // it was created with, so clearing the loader's own pointer does not reach it and this flag
    // has to.
    if (!storage->stopped.load(std::memory_order_acquire) && priv != nullptr && priv->playback != nullptr)
        priv->playback->PushAudioSamples(storage->track, storage->samples.data(), static_cast<uint32_t>(frames));
}
} // namespace

// Only the first format description is looked at. ProRes 4444 can be stored with or without alpha,
// so the codec alone does not decide; the depth must be 32 as well.
bool TrackHasAlphaChannel(const avf::AssetTrack& track)
{
    if (track.formatDescriptions.empty())
        return false;
    const avf::FormatDescription& format = track.formatDescriptions[0];
    return format.mediaSubType == kFourCCProRes4444 && format.depth == 32;
}

AVFoundationMediaLoader* AVFoundationMediaLoader::Create(PlayerPriv* priv, bool hasSplitAlpha)
{
    return PLIMO_NEW(AVFoundationMediaLoader, kMemVideo)(priv, hasSplitAlpha);
}

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha)
    : m_AudioTaps(kMemVideo), m_DirectAudioInfos(kMemVideo), m_HasSplitAlpha(hasSplitAlpha), m_PlayerPriv(priv)
{
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
}

// fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
// destructor then runs on whichever thread released it.
void AVFoundationMediaLoader::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, kMemVideo);
}

bool AVFoundationMediaLoader::SchemeSupported(const std::string& scheme)
{
    return scheme == kScheme;
}

// The mutex is needed because the resource loader's delegate reads the same pointer from its own
// queue.
bool AVFoundationMediaLoader::HasDataProvider() const
{
    std::lock_guard<std::mutex> lock(m_ProviderMutex);
    return m_DataProvider != nullptr;
}

// Opening.

namespace
{
struct AssetCreation
{
    AVFoundationMediaLoader* loader;
    const avf::URL* url;
    avf::URLAsset* asset = nullptr;
};
} // namespace

// Creates the asset on the main queue and starts loading its keys; success means only that loading
// began. Later failures arrive through the error callback. A loader that already has an asset
// refuses, so Prepare drops the old one before it reopens.
bool AVFoundationMediaLoader::Open(const avf::URL& url)
{
    if (m_Asset != nullptr)
        return false;
    // Can live on the stack because MainQueueSync returns only after the block has run.
    AssetCreation creation{this, &url};
    dispatch::MainQueueSync([](void* context) {
        AssetCreation* c = static_cast<AssetCreation*>(context);
        if (!c->loader->IsTerminated())
            c->asset = avf::URLAsset::Create(*c->url, true);
    }, &creation);
    if (creation.asset == nullptr)
        return false;
    m_Asset = creation.asset;
    // Bytes are served by this object only for files opened through OpenWithFile, which sets the
    // provider before it calls Open.
    if (HasDataProvider())
        m_Asset->resourceLoader().SetDelegate(this, dispatch::kQueuePriorityHigh);
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_FrameRate = 0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    m_Keys = {"tracks", "playable"};
    // For http and https the duration is not requested up front, so Prepare does not wait for it
    // or fail on it.
    if (!IsHttpScheme(url.scheme()))
        m_Keys.push_back("duration");
    // This reference belongs to the pending load and is given back at the end of KeysLoaded.
    Retain();
    m_Asset->LoadValuesAsynchronously(m_Keys, KeysLoaded, this);
    return true;
}

// Moves on to Prepare on the main queue. The hop takes its own reference before the load's one is
// released, so the count cannot reach zero in between. The asset is checked again when the hop
// runs, because Close may have come first.
void AVFoundationMediaLoader::KeysLoaded(void* self)
{
    AVFoundationMediaLoader* loader = static_cast<AVFoundationMediaLoader*>(self);
    LoaderHop* hop = PLIMO_NEW(LoaderHop, kMemVideo)();
    hop->step = [](AVFoundationMediaLoader& l, LoaderHop&) {
        if (l.m_Asset != nullptr)
            l.Prepare(l.m_Asset, l.m_Keys);
    };
    QueueOnMain(loader, hop);
    loader->Release();
}

// Http and https texts are opened as they are; everything else is treated as a file path and made
// absolute. An empty text returns false and leaves the loader untouched, whereas a failed open
// closes it.
bool AVFoundationMediaLoader::OpenWithURL(const core::string& text)
{
    if (text.empty())
        return false;
    const std::string given(text.c_str());
    const avf::URL url = avf::URL::FromString(given);
    bool opened;
    if (IsHttpScheme(url.scheme()))
        opened = Open(url);
    else
    {
        std::string path = given;
        if (strncasecmp(path.c_str(), "file://", 7) == 0)
            path = path.substr(7);
        const core::string absolute = PathToAbsolutePath(core::string(path.c_str(), kMemVideo));
        opened = Open(avf::URL::FileURL(absolute.c_str()));
    }
    if (!opened)
    {
        m_Status = kStatusFailed;
        Close();
    }
    return opened;
}

// Plays the given byte range of a file, such as a clip packed inside a larger one, through the
// provider. The provider must be stored before Open, which looks for it when deciding whether to
// install the delegate. A second call while a provider exists fails, and failure closes the
// loader.
bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool opened = false;
    if (!HasDataProvider() && !path.empty())
    {
        VideoDataFileProvider* provider = PLIMO_NEW(VideoDataFileProvider, kMemVideo)();
        {
            std::lock_guard<std::mutex> lock(m_ProviderMutex);
            m_DataProvider = provider;
        }
        if (provider->Init(path.c_str(), offset, size))
        {
            const std::string text = std::string(kScheme) + "://" + path.c_str();
            // The path goes in escaped, since characters such as spaces are not valid in a URL.
            // The delegate reads from the provider and does not parse the path back.
            opened = Open(avf::URL::FromString(avf::AddPercentEscapes(text)));
        }
    }
    if (!opened)
    {
        m_Status = kStatusFailed;
        Close();
    }
    return opened;
}

// Loading and readiness.

void AVFoundationMediaLoader::Prepare(avf::URLAsset* asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValue(key) == avf::kKeyStatusLoaded)
            continue;
        // Only a failed "tracks" key is retried. Failures one to four reopen the URL and the fifth
        // is reported; the count returns to zero once all keys load, or in Close.
        if (key == "tracks" && ++m_FailedLoadTracksAttempts <= 4)
        {
            const avf::URL url = m_Asset->url();
            m_Asset->resourceLoader().SetDelegate(nullptr, dispatch::kQueuePriorityHigh);
            m_Asset->release();
            m_Asset = nullptr;
            // Must return straight away: Open has assigned m_Keys anew, and that is the vector
            // this loop is walking. The new load brings its own call of Prepare.
            if (Open(url))
                return;
        }
        m_Status = kStatusFailed;
        // The asset is null here when a reopening failed after the old one had been released.
        const std::string text = m_Asset != nullptr ? m_Asset->url().absoluteString() : std::string();
        ReportError("Player failed to load \"%s\"", text.c_str());
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    const std::string urlText = asset->url().absoluteString();
    if (!asset->playable())
        LogReport(kLogModeWarning, 0, "Video may not be playable.");

    m_Composition = avf::MutableComposition::Create();
    m_Composition->InsertTimeRange(asset, asset->duration());
    // A provisional length of half the asset, 5 s for a 10 s clip. OnItemStatus replaces it with
    // the video track's duration.
    ScaleComposition(asset->duration().seconds() / 2.0);

    m_PlayerItem = avf::PlayerItem::Create(m_Composition);
    if (m_PlayerItem == nullptr)
    {
        ReportError("Player failed to create playback item for [%s]", urlText.c_str());
        return;
    }
    m_PlayerItem->audioTimePitchAlgorithm = 1;
    // The observers are in place before the player takes the item, because that is when the item
    // starts loading and its status can change.
    m_PlayerItem->SetStatusObserver(ItemStatusObserver, this);
    m_PlayerItem->SetDidPlayToEndObserver(ReachedEndObserver, this);
    m_PlayerItem->SetStallObserver(StallObserver, this);
    m_Player = avf::Player::Create(m_PlayerItem);
    if (m_Player == nullptr)
    {
        ReportError("Player failed to initialize with [%s]", urlText.c_str());
        return;
    }
    m_Player->SetCurrentItemObserver(CurrentItemObserver, this);
}

// Stretches or shortens the whole composition to the given length, which changes how fast media
// time passes at a given player rate. The time is expressed in millionths of a second.
void AVFoundationMediaLoader::ScaleComposition(double mediaSeconds)
{
    if (m_Composition != nullptr)
        m_Composition->ScaleToDuration(avf::Time::Seconds(mediaSeconds, 1000000));
}

void AVFoundationMediaLoader::ItemStatusObserver(void* self, avf::PlayerItem*)
{
    static_cast<AVFoundationMediaLoader*>(self)->OnItemStatus();
}

void AVFoundationMediaLoader::CurrentItemObserver(void* self, avf::Player*)
{
    static_cast<AVFoundationMediaLoader*>(self)->OnCurrentItem();
}

// Reads the track's properties the first time the item is ready to play. Only the first video
// track counts, and a clip without one is an error. Later status changes skip this because
// m_AssetTracksReady is already set.
void AVFoundationMediaLoader::OnItemStatus()
{
    // Taken before anything changes, so AfterObservation can tell a new readiness from an old one.
    const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
    if (m_PlayerItem == nullptr || m_Asset == nullptr)
        return;
    const std::string urlText = m_Asset->url().absoluteString();
    if (m_PlayerItem->status() == avf::kPlayerItemStatusFailed)
        ReportError("Error decoding %s\n%s", urlText.c_str(), m_PlayerItem->errorDescription().c_str());
    else if (m_PlayerItem->status() == avf::kPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
    {
        const auto video = m_Asset->TracksWithMediaType(avf::kMediaTypeVideo);
        if (video.empty())
            ReportError("No video tracks found in %s", urlText.c_str());
        else
        {
            const avf::AssetTrack& track = *video[0];
            m_TrackWidth = track.naturalWidth;
            m_TrackHeight = track.naturalHeight;
            m_TimeScale = track.naturalTimeScale;
            m_Duration = track.duration.seconds();
            m_FrameRate = track.nominalFrameRate;
            m_SourceHasAlpha = TrackHasAlphaChannel(track);
            m_AssetTracksReady = true;
            // From here the composition is as long as the track, and item time equals media time.
            m_CompositionRateMultiplier = 1;
            ScaleComposition(m_Duration / m_CompositionRateMultiplier);
        }
    }
    AfterObservation(wasReady);
}

void AVFoundationMediaLoader::OnCurrentItem()
{
    const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
    if (m_Player != nullptr && m_Player->currentItem() != nullptr)
        m_PlayerItemReady = true;
    AfterObservation(wasReady);
}

// Item and tracks become ready through two observers in either order. Whichever completes the pair
// queues ConfigureOutput, and wasReady keeps later notifications from queueing it again.
void AVFoundationMediaLoader::AfterObservation(bool wasReady)
{
    if (wasReady || !(m_PlayerItemReady && m_AssetTracksReady))
        return;
    LoaderHop* hop = PLIMO_NEW(LoaderHop, kMemVideo)();
    hop->step = [](AVFoundationMediaLoader& l, LoaderHop&) { l.ConfigureOutput(); };
    QueueOnMain(this, hop);
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    // Close may have run between queueing and now, and an existing output means the work is done.
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    cv::PixelBufferAttributes attributes;
    attributes.metalCompatible = true;
    attributes.openGLESCompatible = true;
    attributes.ioSurfaceProperties = true;
    m_VideoOutput = avf::PlayerItemVideoOutput::Create(attributes);
    if (m_VideoOutput == nullptr)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_PlayerItem->AddOutput(m_VideoOutput);
    ConfigureAudioOutput();
    bool first = true;
    // Exactly one video track stays enabled, the first in the item's list; further ones are
    // switched off.
    for (const avf::PlayerItemTrack& track : m_PlayerItem->tracks())
        if (track.assetTrack->mediaType == avf::kMediaTypeVideo)
        {
            m_PlayerItem->SetTrackEnabled(track.assetTrack->trackID, first);
            first = false;
        }
    // Raised only after the outputs are attached and before the callback runs, so the callback's
    // receiver finds the player ready.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // A Play call made before this point only left its wish in m_ShouldStartPlaying; it is carried
    // out now.
    if (m_ShouldStartPlaying)
        Play();
}

// Queries.

bool AVFoundationMediaLoader::IsPlaying() const
{
    return IsReady() && m_Player->rate() != 0 && m_ShouldStartPlaying;
}

// In split-alpha clips colour and alpha lie side by side, so the visible picture is half as wide:
// a 1920-pixel track gives 960. The width is 0 until the tracks are known.
uint32_t AVFoundationMediaLoader::GetWidth() const
{
    if (!m_AssetTracksReady)
        return 0;
    const uint32_t width = static_cast<uint32_t>(m_TrackWidth);
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady ? static_cast<uint32_t>(m_TrackHeight) : 0;
}

// Returns 1 when the picture carries alpha, be it split or in the source itself, and 0 otherwise.
// A split-alpha clip gives 1 even before the tracks are read.
int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

avf::Time AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return avf::Time::Zero();
    // While the timeline is being rescaled the item's clock does not match the new multiplier, so
    // the position being sought is reported instead.
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    // Item time back to media time: with a multiplier of 4, an item at 2.5 s is 10 s into the
    // clip.
    return m_PlayerItem->currentTime().MultipliedBy(m_CompositionRateMultiplier);
}

// Control.

void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        // A stored rate of 0 would leave the player standing, so Play falls back to normal speed.
        if (m_PlaybackRate == 0)
            m_PlaybackRate = 1;
        SetEffectivePlayerRate(m_PlaybackRate);
    }
    m_ShouldStartPlaying = true;
}

void AVFoundationMediaLoader::Pause()
{
    if (m_Player != nullptr)
        m_Player->Pause();
    m_ShouldStartPlaying = false;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        // Callbacks are on with none given, which clears a completion stored by an earlier seek,
        // so a stop does not fire it.
        SeekTo(avf::Time::Zero(), true, nullptr, nullptr, avf::Time::Zero(), avf::Time::Zero());
    }
    m_ShouldStartPlaying = false;
}

// The rate is always stored but reaches the player only while playback is wanted; otherwise the
// next Play applies it.
void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    if (IsReady() && m_ShouldStartPlaying)
        SetEffectivePlayerRate(rate);
}

// Splits the wanted rate into a timeline multiplier and a player rate. From a multiplier of 1,
// rate 2 stays with the player, while rate 3 gives multiplier 4 and player rate 0.75. The
// multiplier is left alone while an earlier change is still seeking.
void AVFoundationMediaLoader::SetEffectivePlayerRate(float rate)
{
    if (m_Player == nullptr || m_PlayerItem == nullptr)
        return;
    const int32_t m = m_CompositionRateMultiplier;
    int32_t multiplier = m;
    const float magnitude = std::fabs(rate);
    // The thresholds lie apart so that small changes do not rescale the timeline. At multiplier 4,
    // rates above 2 and up to 8 keep it; rate 2 lowers it to 2.
    if (!m_ChangingCompositionRateMultiplier &&
        ((m >= 2 && magnitude <= static_cast<float>(m / 2)) || magnitude > 2.0f * static_cast<float>(m)))
    {
        // Rounds log2 of the rate to the nearest whole exponent, never below 0: rate 5 has log2 of
        // about 2.32, hence exponent 2 and multiplier 4. Rate 0 gives minus infinity, which the
        // maximum turns into 0.
        const double exponent = std::floor(std::max(std::log2(static_cast<double>(magnitude)), 0.0) + 0.5);
        multiplier = static_cast<int32_t>(std::pow(2.0, exponent));
    }
    if (multiplier <= 0)
        multiplier = 1;
    const float playerRate = rate / static_cast<float>(multiplier);
    // Nothing to change, so the pause and seek below, which would interrupt playback, are avoided.
    if (multiplier == m && m_Player->rate() == playerRate)
        return;
    m_Player->Pause();
    // The position must be read with the old multiplier, before the timeline is rescaled. A seek
    // already on its way takes precedence over the current position.
    if (!m_PendingSeekTime.IsValid())
        m_PendingSeekTime = m_PlayerItem->currentTime().MultipliedBy(m);
    if (multiplier != m)
    {
        m_CompositionRateMultiplier = multiplier;
        m_ChangingCompositionRateMultiplier = true;
        ScaleComposition(m_Duration > 0 ? m_Duration / multiplier : m_Asset->duration().seconds() / multiplier);
    }
    // Half a second of wall time at the wanted rate, in item time: rate 3 with multiplier 4 gives
    // 3 * 0.5 / 4 = 0.375 s. The slack is allowed only in the direction of play, so the picture
    // does not jump back.
    const avf::Time tolerance =
        avf::Time::Seconds(magnitude * 0.5 / m_CompositionRateMultiplier, GetTimeScale());
    SeekTo(m_PendingSeekTime, false, nullptr, nullptr, rate > 0 ? avf::Time::Zero() : tolerance,
           rate < 0 ? avf::Time::Zero() : tolerance);
    m_Player->SetRate(playerRate);
}

// Before the player is ready the call has no effect and the setting is not remembered. When
// looping, the player must not pause at the end, because PlayerReachedEnd only seeks to the start
// and does not set the rate again.
void AVFoundationMediaLoader::SetLoop(bool loop)
{
    if (!IsReady())
        return;
    m_Looping = loop;
    m_Player->actionAtItemEnd = loop ? avf::kActionAtItemEndNone : avf::kActionAtItemEndPause;
}

void AVFoundationMediaLoader::SeekTo(const avf::Time& mediaTime)
{
    SeekTo(mediaTime, false, nullptr, nullptr, avf::Time::Zero(), avf::Time::Zero());
}

namespace
{
// Travels with one seek and is deleted by SeekFinished, which also gives back the reference taken
// on the loader.
struct SeekContext
{
    AVFoundationMediaLoader* loader;
    bool doCallbacks;
};
} // namespace

// Takes media time and seeks in item time: 12 s with multiplier 4 becomes 3 s. The tolerances are
// passed on unconverted, so callers give them in item time. There is one completion slot: a seek
// with callbacks replaces it, one without leaves it alone and will not call it.
void AVFoundationMediaLoader::SeekTo(const avf::Time& mediaTime, bool doCallbacks, Callback completion, void* target,
                                     const avf::Time& toleranceBefore, const avf::Time& toleranceAfter)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = target;
    }
    // Kept even without a player. While it is valid, SetEffectivePlayerRate uses it as the
    // position to continue from.
    m_PendingSeekTime = mediaTime;
    if (m_Player == nullptr)
        return;
    const double factor = m_CompositionRateMultiplier > 0 ? 1.0 / m_CompositionRateMultiplier : 1.0;
    SeekContext* context = PLIMO_NEW(SeekContext, kMemVideo)();
    context->loader = this;
    context->doCallbacks = doCallbacks;
    Retain();
    m_Player->SeekToTime(mediaTime.MultipliedBy(factor), toleranceBefore, toleranceAfter, SeekFinished, context);
}

// An unfinished seek leaves the pending time and the changing flag as they are and calls no
// completion; only the context and the reference are given back.
void AVFoundationMediaLoader::SeekFinished(void* raw, bool finished)
{
    // The player calls this on the main queue already.
    SeekContext* context = static_cast<SeekContext*>(raw);
    AVFoundationMediaLoader* loader = context->loader;
    const bool doCallbacks = context->doCallbacks;
    PLIMO_DELETE(context, kMemVideo);
    if (finished && !loader->IsTerminated())
    {
        loader->m_PendingSeekTime = avf::Time::Invalid();
        if (loader->m_ChangingCompositionRateMultiplier)
        {
            loader->m_ChangingCompositionRateMultiplier = false;
            // Applies a rate that was set during the change and had to use the fixed multiplier.
            // If rate 1 arrived at multiplier 4 it ran at 0.25; now the multiplier can drop to 1.
            // The pending time is cleared first, so the position is read from the item.
            loader->SetEffectivePlayerRate(loader->m_PlaybackRate);
        }
        if (doCallbacks && loader->m_SeekCompletedCallback != nullptr)
            loader->m_SeekCompletedCallback(loader->m_SeekCompletedCallbackTarget);
    }
    loader->Release();
}

void AVFoundationMediaLoader::StepForwards()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

// This and the other callbacks are dropped by Close, so they have to be set again before the
// loader is reused.
void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(Callback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(Callback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// Takes media time and returns null when the output has no new frame for it, so null is an
// ordinary answer and not an error. The multiplier is 0 after Close, which the first check catches
// before the division.
cv::PixelBuffer* AVFoundationMediaLoader::CopyPixelBufferForItemTime(const avf::Time& mediaTime)
{
    if (m_VideoOutput == nullptr || m_CompositionRateMultiplier <= 0)
        return nullptr;
    const avf::Time itemTime = mediaTime.MultipliedBy(1.0 / m_CompositionRateMultiplier);
    if (!m_VideoOutput->hasNewPixelBufferForItemTime(itemTime))
        return nullptr;
    return m_VideoOutput->copyPixelBufferForItemTime(itemTime, nullptr);
}

// End of item, stalls and errors.

void AVFoundationMediaLoader::ReachedEndObserver(void* self, avf::PlayerItem*)
{
    static_cast<AVFoundationMediaLoader*>(self)->PlayerReachedEnd();
}

void AVFoundationMediaLoader::StallObserver(void* self, avf::PlayerItem*)
{
    static_cast<AVFoundationMediaLoader*>(self)->HandleStall();
}

// An end seen while the timeline is being rescaled is ignored, as the item's length is changing
// under the player. When looping, the callback still fires on every pass.
void AVFoundationMediaLoader::PlayerReachedEnd()
{
    if (m_ChangingCompositionRateMultiplier)
        return;
    if (m_Looping)
        SeekTo(avf::Time::Zero());
    LoaderHop* hop = PLIMO_NEW(LoaderHop, kMemVideo)();
    hop->step = [](AVFoundationMediaLoader& l, LoaderHop&) {
        if (l.m_ReachedEndCallback != nullptr)
            l.m_ReachedEndCallback(l.m_ReachedEndCallbackTarget);
    };
    QueueOnMain(this, hop);
}

void AVFoundationMediaLoader::HandleStall()
{
    const avf::Time now = GetCurrentTime();
    LogReport(kLogModeWarning, 0,
              "Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.",
              now.seconds());
    // GetCurrentTime returns media time, which is what SeekTo expects, so the position holds with
    // any multiplier.
    SeekTo(now);
}

// Calls the error callback on the main thread: directly when already there, otherwise through a
// hop that carries its own copy of the text. Messages are cut at 2047 characters.
void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (dispatch::IsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, core::string(text, kMemVideo));
        return;
    }
    LoaderHop* hop = PLIMO_NEW(LoaderHop, kMemVideo)();
    hop->message = core::string(text, kMemVideo);
    hop->step = [](AVFoundationMediaLoader& l, LoaderHop& h) {
        if (l.m_ErrorCallback != nullptr)
            l.m_ErrorCallback(l.m_ErrorCallbackTarget, h.message);
    };
    QueueOnMain(this, hop);
}

// Teardown.

void AVFoundationMediaLoader::ReleaseProvider()
{
    VideoDataFileProvider* provider;
    {
        std::lock_guard<std::mutex> lock(m_ProviderMutex);
        provider = m_DataProvider;
        m_DataProvider = nullptr;
    }
    // A request still reading holds its own reference; the provider goes with the last one.
    if (provider != nullptr)
        provider->Release();
}

// Stops the flow of samples to the engine without tearing down the player. Each tap has its own
// flag, reached through the item's audio mix, because the taps do not look at m_PlayerPriv.
void AVFoundationMediaLoader::StopOutput()
{
    m_PlayerPriv.store(nullptr, std::memory_order_release);
    if (m_PlayerItem == nullptr)
        return;
    for (const avf::AudioMixInputParameters& parameters : m_PlayerItem->audioMix().inputParameters)
        if (parameters.audioTapProcessor != nullptr)
            static_cast<TapStorage*>(avf::AudioProcessingTapGetStorage(parameters.audioTapProcessor))
                ->stopped.store(true, std::memory_order_release);
}

// Returns the loader to its unopened state from any stage, which is why each object is checked
// before use. Observers and the delegate go first, so that none of them is called on objects being
// released; then the outputs are detached and the objects dropped.
void AVFoundationMediaLoader::Close()
{
    if (m_Player != nullptr)
    {
        m_Player->Pause();
        m_Player->SetCurrentItemObserver(nullptr, nullptr);
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->SetStatusObserver(nullptr, nullptr);
        m_PlayerItem->SetDidPlayToEndObserver(nullptr, nullptr);
        m_PlayerItem->SetStallObserver(nullptr, nullptr);
    }
    if (m_Asset != nullptr)
        m_Asset->resourceLoader().SetDelegate(nullptr, dispatch::kQueuePriorityHigh);
    if (m_PlayerItem != nullptr && m_VideoOutput != nullptr)
        m_PlayerItem->RemoveOutput(m_VideoOutput);
    if (m_Player != nullptr)
        m_Player->ReplaceCurrentItem(nullptr);
    for (avf::AudioProcessingTap* tap : m_AudioTaps)
        avf::AudioProcessingTapRelease(tap);
    m_AudioTaps.clear();
    if (m_PlayerItem != nullptr)
        m_PlayerItem->SetAudioMix(avf::AudioMix());
    mtl::Release(m_VideoOutput);
    m_VideoOutput = nullptr;
    mtl::Release(m_Asset);
    m_Asset = nullptr;
    mtl::Release(m_PlayerItem);
    m_PlayerItem = nullptr;
    mtl::Release(m_Composition);
    m_Composition = nullptr;
    // Zero marks the absence of a composition. OnItemStatus sets it to 1 for the next clip.
    m_CompositionRateMultiplier = 0;
    m_PendingSeekTime = avf::Time::Invalid();
    m_ChangingCompositionRateMultiplier = false;
    mtl::Release(m_Player);
    m_Player = nullptr;
    ReleaseProvider();
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_SourceHasAlpha = false;
    m_PlayerReady = m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_FailedLoadTracksAttempts = 0;
    m_ShouldStartPlaying = false;
    m_Status = 0;
    m_Looping = false;
    m_ErrorCallback = nullptr;
    m_ReadyCallback = m_ReachedEndCallback = m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}

// The resource loader's delegate: the provider's bytes in pool buffers.

namespace
{
// The deallocator of the data objects below: a buffer returns to the pool when the last holder of
// its data lets go.
void ReturnBufferToPool(void* bytes, size_t, void*)
{
    VideoReadBufferPool::Get().Release(static_cast<uint8_t*>(bytes));
}
} // namespace

// Answers a loading request on the spot from the provider. False tells AVFoundation that the
// request will not be served: foreign scheme, no provider, or a read that returned nothing.
bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(avf::ResourceLoader&,
                                                                      avf::LoadingRequest& request)
{
    if (request.url().scheme() != kScheme)
        return false;
    VideoDataFileProvider* provider;
    {
        std::lock_guard<std::mutex> lock(m_ProviderMutex);
        provider = m_DataProvider;
        // Retained under the lock, so a Close on another thread cannot free the provider in the
        // middle of a read. Each way out below releases it.
        if (provider != nullptr)
            provider->Retain();
    }
    if (provider == nullptr)
        return false;
    if (avf::ContentInformationRequest* information = request.contentInformationRequest())
    {
        // The size is that of the provider's range. Announcing byte ranges lets AVFoundation ask
        // for parts of the file in any order.
        information->contentType = "public.mpeg-4";
        information->contentLength = static_cast<int64_t>(provider->GetSize());
        information->byteRangeAccessSupported = true;
    }
    if (!request.hasDataRequest())
    {
        provider->Release();
        return true;
    }
    const int64_t length = request.requestedLength();
    int64_t remaining = length;
    uint64_t position = static_cast<uint64_t>(request.requestedOffset());
    bool succeeded = false;
    for (;;)
    {
        const uint64_t chunk = static_cast<uint64_t>(std::min<int64_t>(remaining, VideoReadBufferPool::kBufferSize));
        uint8_t* buffer = VideoReadBufferPool::Get().Acquire();
        const uint64_t n = provider->ReadAt(position, chunk, buffer);
        // The data object takes over the buffer, so releasing it returns the buffer to the pool
        // even when the read failed.
        avf::Data* data = new avf::Data(buffer, static_cast<size_t>(n), ReturnBufferToPool, nullptr);
        // A request for zero bytes succeeds with empty data; otherwise a read of nothing is a
        // failure.
        succeeded = chunk == 0 || n != 0;
        if (succeeded)
        {
            request.respondWithData(*data);
            remaining -= static_cast<int64_t>(n);
            position += n;
        }
        data->release();
        // Once the tracks are known a request gets one chunk only. Before that it is fed until
        // complete, cancelled, or 8388608 bytes (8 MiB) have been delivered.
        if (m_AssetTracksReady.load() || !succeeded || remaining == 0 || request.isCancelled() ||
            length - remaining >= 8388608)
            break;
    }
    provider->Release();
    if (!succeeded)
        return false;
    request.finishLoading();
    return true;
}

// Audio routing.

bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    if (m_PlayerItem == nullptr)
        return true;
    const auto audioTracks = m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeAudio);
    if (audioTracks.empty())
        return true;
    PlayerPriv* priv = m_PlayerPriv.load();
    AVFoundationVideoPlayback* playback = priv != nullptr ? priv->playback : nullptr;
    m_AudioTaps.resize_initialized(audioTracks.size(), nullptr);
    avf::AudioMix mix;
    bool direct = false;
    for (size_t i = 0; i < audioTracks.size(); ++i)
    {
        const uint16_t track = static_cast<uint16_t>(i);
        const bool enabled = playback != nullptr && playback->IsAudioTrackEnabled(track);
        m_PlayerItem->SetTrackEnabled(audioTracks[i]->trackID, enabled);
        if (enabled && playback->HasAudioTrackTarget(track))
        {
            const avf::FormatDescription format = audioTracks[i]->formatDescriptions.empty()
                                                      ? avf::FormatDescription()
                                                      : audioTracks[i]->formatDescriptions[0];
            if (!playback->SetAudioTrackFormat(track, format.channelsPerFrame, static_cast<uint32_t>(format.sampleRate)))
                return false;
            avf::AudioProcessingTapCallbacks callbacks = {};
            callbacks.clientInfo = priv;
            callbacks.init = TapInit;
            callbacks.finalize = TapFinalize;
            callbacks.prepare = TapPrepare;
            callbacks.process = TapProcess;
            avf::AudioProcessingTap* tap = nullptr;
            if (avf::AudioProcessingTapCreate(callbacks, avf::kAudioProcessingTapCreationPostEffects, &tap) != 0 ||
                tap == nullptr)
                return false;
            // Kept so that Close can release it.
            m_AudioTaps[i] = tap;
            // TapInit gets no track index, so it is set here, before the mix that puts the tap to
            // work is installed below.
            static_cast<TapStorage*>(avf::AudioProcessingTapGetStorage(tap))->track = track;
            avf::AudioMixInputParameters parameters;
            parameters.trackID = audioTracks[i]->trackID;
            parameters.audioTapProcessor = tap;
            mix.inputParameters.push_back(parameters);
        }
        else if (enabled)
            direct = true;
    }
    // Direct volume and mute settings exist only from here on; until then their setters ignore the
    // track.
    if (direct && m_DirectAudioInfos.size() < audioTracks.size())
        m_DirectAudioInfos.resize_initialized(audioTracks.size(), DirectAudioInfo());
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    if (m_PlayerItem == nullptr)
        return core::string(kMemVideo);
    const auto audioTracks = m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeAudio);
    if (track >= audioTracks.size())
        return core::string(kMemVideo);
    return core::string(audioTracks[track]->languageCode.c_str(), kMemVideo);
}

uint16_t AVFoundationMediaLoader::GetNumAudioChannels(uint16_t track) const
{
    if (m_PlayerItem == nullptr)
        return 0;
    const auto audioTracks = m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeAudio);
    if (track >= audioTracks.size() || audioTracks[track]->formatDescriptions.empty())
        return 0;
    return static_cast<uint16_t>(audioTracks[track]->formatDescriptions[0].channelsPerFrame);
}

void AVFoundationMediaLoader::ApplyOneTrackMix(uint16_t track, float volume)
{
    if (m_PlayerItem == nullptr)
        return;
    const auto audioTracks = m_PlayerItem->asset()->TracksWithMediaType(avf::kMediaTypeAudio);
    if (track >= audioTracks.size())
        return;
    avf::AudioMix mix;
    avf::AudioMixInputParameters parameters;
    parameters.trackID = audioTracks[track]->trackID;
    parameters.volume = volume;
    mix.inputParameters.push_back(parameters);
    m_PlayerItem->SetAudioMix(mix);
}

// While the track is muted the volume is only stored. After volume 0.5 and mute, setting 0.8 stays
// silent, and unmuting then applies 0.8.
void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    if (m_DirectAudioInfos[track].mute != 0)
        return;
    ApplyOneTrackMix(track, volume);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    // The mute state is kept as 0 or 1 in a float, so it can be compared exactly.
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == value)
        return;
    m_DirectAudioInfos[track].mute = value;
    // Muting leaves the stored volume untouched, which is what lets unmuting restore it.
    ApplyOneTrackMix(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0;
}
