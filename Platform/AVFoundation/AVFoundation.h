#pragma once

// Stands in for the media framework (with its media-time and audio-tap helpers) over FFmpeg: assets
// whose keys load on a worker queue, compositions whose time axis can be scaled, player items with
// their notices, players with a rate and seeks on a media clock, BGRA video outputs, asset readers,
// audio mixes with processing taps, and a resource loader whose delegate serves the bytes of a URL of
// its own scheme through a custom I/O context. Completions and notices arrive on the main queue.

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Metal/MetalObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace avf
{
// A media time: value / timescale seconds; invalid without the valid flag.
struct Time
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;

    static Time Make(int64_t value, int32_t timescale);
    static Time Seconds(double seconds, int32_t timescale);
    static Time Zero() { return Make(0, 1); }
    static Time Invalid() { return Time(); }
    bool IsValid() const { return (flags & 1u) != 0 && timescale > 0; }
    double seconds() const { return IsValid() ? static_cast<double>(value) / timescale : 0.0; }
    // The same time at the same scale, times a factor.
    Time MultipliedBy(double factor) const;
};
// -1, 0 or 1 by seconds; an invalid time sorts before every valid one.
int Compare(const Time& a, const Time& b);
inline bool operator==(const Time& a, const Time& b) { return Compare(a, b) == 0; }

// A URL: the scheme before "://" (or none), and the rest; file URLs carry an absolute path.
class URL
{
public:
    URL() = default;
    static URL FromString(const std::string& text);
    static URL FileURL(const std::string& absolutePath);
    const std::string& absoluteString() const { return m_Text; }
    const std::string& scheme() const { return m_Scheme; }
    // The part after "scheme://" with percent escapes undone (the whole text without a scheme).
    std::string path() const;
    bool isFileURL() const { return m_Scheme == "file"; }
    bool empty() const { return m_Text.empty(); }

private:
    std::string m_Text;
    std::string m_Scheme;
};
// Percent escapes for a URL's path part (UTF-8 bytes outside the unreserved set and '/').
std::string AddPercentEscapes(const std::string& text);

enum KeyStatus
{
    kKeyStatusUnknown = 0,
    kKeyStatusLoading = 1,
    kKeyStatusLoaded = 2,
    kKeyStatusFailed = 3,
    kKeyStatusCancelled = 4,
};

extern const char* const kMediaTypeVideo; // "vide"
extern const char* const kMediaTypeAudio; // "soun"

struct FormatDescription
{
    uint32_t mediaSubType = 0;
    // The depth extension; 0 without one.
    int32_t depth = 0;
    uint32_t channelsPerFrame = 0;
    double sampleRate = 0;
};

struct AssetTrack
{
    int32_t trackID = 0;
    std::string mediaType;
    double naturalWidth = 0, naturalHeight = 0;
    int32_t naturalTimeScale = 0;
    Time duration;
    double nominalFrameRate = 0;
    std::string languageCode;
    std::vector<FormatDescription> formatDescriptions;
    int streamIndex = -1;
};

class Data;
class ResourceLoader;

// What the resource loader asks a delegate for: the content's type and length, and a byte range.
struct ContentInformationRequest
{
    std::string contentType;
    int64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
};

class LoadingRequest
{
public:
    LoadingRequest(const URL& url, bool wantsInformation, int64_t offset, int64_t length, uint8_t* destination);
    const URL& url() const { return m_URL; }
    ContentInformationRequest* contentInformationRequest() { return m_WantsInformation ? &m_Information : nullptr; }
    bool hasDataRequest() const { return m_Destination != nullptr || m_Length > 0; }
    int64_t requestedOffset() const { return m_Offset; }
    int64_t requestedLength() const { return m_Length; }
    int64_t currentOffset() const { return m_Offset + m_Received; }
    // Copies the bytes after what came before (at most the length asked for).
    void respondWithData(const Data& data);
    void finishLoading() { m_Finished = true; }
    bool isFinished() const { return m_Finished; }
    bool isCancelled() const { return m_Cancelled.load(std::memory_order_acquire); }
    void Cancel() { m_Cancelled.store(true, std::memory_order_release); }
    int64_t received() const { return m_Received; }
    // Sizes of each respondWithData, in order (tests).
    const std::vector<int64_t>& responses() const { return m_Responses; }

private:
    URL m_URL;
    bool m_WantsInformation;
    ContentInformationRequest m_Information;
    int64_t m_Offset;
    int64_t m_Length;
    uint8_t* m_Destination;
    int64_t m_Received = 0;
    bool m_Finished = false;
    std::atomic<bool> m_Cancelled{false};
    std::vector<int64_t> m_Responses;
};

class ResourceLoaderDelegate
{
public:
    virtual ~ResourceLoaderDelegate() = default;
    virtual bool ShouldWaitForLoadingOfRequestedResource(ResourceLoader& loader, LoadingRequest& request) = 0;
    virtual void DidCancelLoadingRequest(ResourceLoader& /*loader*/, LoadingRequest& /*request*/) {}
};

// Bytes handed over without copying; the deallocator runs when the last reference goes.
class Data : public mtl::Object
{
public:
    typedef void (*Deallocator)(void* bytes, size_t length, void* context);
    Data(const void* bytes, size_t length, Deallocator deallocator, void* context);
    ~Data() override;
    const uint8_t* bytes() const { return static_cast<const uint8_t*>(m_Bytes); }
    size_t length() const { return m_Length; }
    const char* kindName() const override { return "Data"; }

private:
    const void* m_Bytes;
    size_t m_Length;
    Deallocator m_Deallocator;
    void* m_Context;
};

class ResourceLoader
{
public:
    // A new delegate (or none) takes over once the requests already given to the old one have ended,
    // so that the old one may go right after.
    void SetDelegate(ResourceLoaderDelegate* delegate, dispatch::QueuePriority queue);
    ResourceLoaderDelegate* delegate() const;
    dispatch::QueuePriority queue() const { return m_Queue; }
    // Runs one request through the delegate on its queue and waits for the answer: true when the
    // delegate took it (and finished it, for a data request).
    bool Load(LoadingRequest& request);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Idle;
    int m_Running = 0;
    ResourceLoaderDelegate* m_Delegate = nullptr;
    dispatch::QueuePriority m_Queue = dispatch::kQueuePriorityDefault;
};

class MediaSource;

class URLAsset : public mtl::Object
{
public:
    // +1. Precise timing is always on here.
    static URLAsset* Create(const URL& url, bool preferPreciseDuration);
    const URL& url() const { return m_URL; }
    ResourceLoader& resourceLoader() { return m_Loader; }
    typedef void (*LoadCompletion)(void* context);
    // Loads the keys on the default worker queue; the completion runs there afterwards.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, LoadCompletion completion, void* context);
    KeyStatus StatusOfValue(const std::string& key) const;
    bool playable() const;
    Time duration() const;
    // Tracks of a media type ("vide", "soun"), in file order.
    std::vector<const AssetTrack*> TracksWithMediaType(const char* mediaType) const;
    const std::vector<AssetTrack>& tracks() const { return m_Tracks; }
    // A new decoding session of the asset's bytes; null, with the reason, when it cannot be had.
    MediaSource* OpenSource(std::string& error);
    const char* kindName() const override { return "URLAsset"; }

    // Called on the loading thread before each key load (tests that change the file between loads).
    static void SetLoadObserverForTests(void (*observer)(URLAsset* asset));

private:
    explicit URLAsset(const URL& url) : m_URL(url) {}
    void LoadNow(const std::vector<std::string>& keys);

    URL m_URL;
    ResourceLoader m_Loader;
    mutable std::mutex m_Mutex;
    std::vector<std::pair<std::string, KeyStatus>> m_Keys;
    std::vector<AssetTrack> m_Tracks;
    bool m_Playable = false;
    Time m_Duration;
};

// The asset's whole range, its time axis scaled: composition seconds = media seconds x scale.
class MutableComposition : public mtl::Object
{
public:
    static MutableComposition* Create();
    ~MutableComposition() override;
    // Inserts the asset's range [0, duration) at zero (the one insertion made here).
    bool InsertTimeRange(URLAsset* asset, const Time& duration);
    // Scales the composition's whole range to last the given duration.
    void ScaleToDuration(const Time& duration);
    URLAsset* asset() const { return m_Asset; }
    Time duration() const;
    double scale() const { return m_Scale.load(std::memory_order_acquire); }
    const char* kindName() const override { return "MutableComposition"; }

private:
    URLAsset* m_Asset = nullptr;
    Time m_SourceDuration;
    std::atomic<double> m_Scale{1.0};
};

struct AudioProcessingTap;

struct AudioMixInputParameters
{
    int32_t trackID = 0;
    float volume = 1.0f;
    AudioProcessingTap* audioTapProcessor = nullptr;
};

struct AudioMix
{
    std::vector<AudioMixInputParameters> inputParameters;
};

class PlayerItemVideoOutput;
class Player;

struct PlayerItemTrack
{
    const AssetTrack* assetTrack;
    bool enabled;
};

enum PlayerItemStatus
{
    kPlayerItemStatusUnknown = 0,
    kPlayerItemStatusReadyToPlay = 1,
    kPlayerItemStatusFailed = 2,
};

class PlayerItem : public mtl::Object
{
public:
    // +1: an item of the composition (its asset's keys must have loaded) or of an asset.
    static PlayerItem* Create(MutableComposition* composition);
    static PlayerItem* Create(URLAsset* asset);
    ~PlayerItem() override;

    URLAsset* asset() const;
    MutableComposition* composition() const { return m_Composition; }
    int32_t status() const { return m_Status.load(std::memory_order_acquire); }
    const std::string& errorDescription() const { return m_Error; }
    Time duration() const;
    Time currentTime() const;
    // Main thread; the player's audio thread reads the enabled flags through IsTrackEnabled.
    const std::vector<PlayerItemTrack>& tracks() const { return m_Tracks; }
    void SetTrackEnabled(int32_t trackID, bool enabled);
    bool IsTrackEnabled(int32_t trackID) const;

    typedef void (*Observer)(void* context, PlayerItem* item);
    // The "status" observation: called with the status as it is now (initial) and on each change (main queue).
    void SetStatusObserver(Observer observer, void* context);
    void SetDidPlayToEndObserver(Observer observer, void* context);
    // Posted when the video output finds the frame due missing before the clip's end.
    void SetStallObserver(Observer observer, void* context);

    void AddOutput(PlayerItemVideoOutput* output);
    void RemoveOutput(PlayerItemVideoOutput* output);
    bool canStepForward() const;
    void StepByCount(int32_t count);

    void SetAudioMix(const AudioMix& mix);
    const AudioMix& audioMix() const { return m_AudioMix; }
    // The mix as it stands, its taps retained for the caller (the audio thread releases them).
    AudioMix RetainAudioMix() const;
    int32_t audioTimePitchAlgorithm = 0;

    const char* kindName() const override { return "PlayerItem"; }

    // The player's clock and the video decoding session (this layer's own).
    Player* player = nullptr;
    MediaSource* source() const { return m_Source; }
    double MediaSecondsPerItemSecond() const;
    void NotifyEnd();
    void NotifyStall();

private:
    PlayerItem() = default;
    static void OpenOnWorker(void* self);
    static void StatusOnMain(void* self);

    URLAsset* m_Asset = nullptr;
    MutableComposition* m_Composition = nullptr;
    MediaSource* m_Source = nullptr;
    std::atomic<int32_t> m_Status{kPlayerItemStatusUnknown};
    std::string m_Error;
    // Guards the tracks' enabled flags and the audio mix, which the audio thread reads.
    mutable std::mutex m_AudioMutex;
    std::vector<PlayerItemTrack> m_Tracks;
    std::vector<PlayerItemVideoOutput*> m_Outputs;
    AudioMix m_AudioMix;
    Observer m_StatusObserver = nullptr;
    void* m_StatusContext = nullptr;
    Observer m_EndObserver = nullptr;
    void* m_EndContext = nullptr;
    Observer m_StallObserver = nullptr;
    void* m_StallContext = nullptr;
};

enum ActionAtItemEnd
{
    kActionAtItemEndAdvance = 0,
    kActionAtItemEndPause = 1,
    kActionAtItemEndNone = 2,
};

class PlayerAudio;

// Where a player's own sound goes: what its tracks leave after their taps (if any), each at the mix's
// volume, added into one stereo stream (two planes) at the first audio track's rate. None is installed
// by default, and then it is dropped.
typedef void (*DirectAudioOutput)(void* context, const float* const* planes, long frames, uint32_t channels,
                                  double sampleRate);
void SetDirectAudioOutput(DirectAudioOutput output, void* context);

// A player decodes its item's audio tracks on an audio thread of its own, kept a little ahead of its
// clock, and runs each track through its tap before the rest goes out directly. There is no time
// stretching: at any speed other than 1 the sound stays silent and catches up where the clock is.
class Player : public mtl::Object
{
public:
    static Player* Create(PlayerItem* item);
    ~Player() override;
    PlayerItem* currentItem() const { return m_Item; }
    void ReplaceCurrentItem(PlayerItem* item);
    typedef void (*ItemObserver)(void* context, Player* player);
    // The "currentItem" observation: initial and on each change (main thread).
    void SetCurrentItemObserver(ItemObserver observer, void* context);

    float rate() const;
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    int32_t actionAtItemEnd = kActionAtItemEndAdvance;
    bool allowsExternalPlayback = true;

    // Item time on the media clock.
    Time currentTime() const;
    typedef void (*SeekCompletion)(void* context, bool finished);
    // Moves the clock at once; the completion runs on the main queue, finished unless a later seek came first.
    void SeekToTime(const Time& time, const Time& toleranceBefore, const Time& toleranceAfter,
                    SeekCompletion completion, void* context);
    // The last seek asked for, with its tolerances (tests).
    Time lastSeekTime, lastToleranceBefore, lastToleranceAfter;
    int seekCount = 0;

    // Ends a clip that ran out (main thread, from the poll).
    void Poll();
    // The audio thread's view: the item (+1, or null), the rate and the item time, at one instant.
    PlayerItem* RetainItemAndClock(float& rate, double& itemSeconds) const;
    const char* kindName() const override { return "Player"; }

private:
    Player() = default;
    double ClockSeconds() const;
    void Anchor(double itemSeconds);

    PlayerItem* m_Item = nullptr;
    ItemObserver m_ItemObserver = nullptr;
    void* m_ItemContext = nullptr;
    mutable std::mutex m_Mutex;
    float m_Rate = 0;
    double m_AnchorItemSeconds = 0;
    double m_AnchorHost = 0;
    uint64_t m_SeekGeneration = 0;
    bool m_AtEnd = false;
    PlayerAudio* m_Audio = nullptr;
};

// Seconds of the host clock the players run on.
double HostTimeSeconds();

class PlayerItemVideoOutput : public mtl::Object
{
public:
    static PlayerItemVideoOutput* Create(const cv::PixelBufferAttributes& attributes);
    ~PlayerItemVideoOutput() override;
    // Item time; true when a frame other than the one last handed out is due then.
    bool hasNewPixelBufferForItemTime(const Time& itemTime);
    // +1 BGRA buffer of the frame due at the item time, or null when it is not new.
    cv::PixelBuffer* copyPixelBufferForItemTime(const Time& itemTime, Time* displayTime);
    const char* kindName() const override { return "PlayerItemVideoOutput"; }

    PlayerItem* item = nullptr;

private:
    PlayerItemVideoOutput() = default;
    void NoteStall(double media, double frameSeconds);

    cv::PixelBufferAttributes m_Attributes;
    int64_t m_LastFrame = INT64_MIN;
    double m_LastSeconds = 0;
    bool m_Stalled = false;
};

// A sample read from a track: its BGRA image and presentation time.
class SampleBuffer : public mtl::Object
{
public:
    SampleBuffer(cv::PixelBuffer* image, const Time& time) : m_Image(image), m_Time(time) {}
    ~SampleBuffer() override { mtl::Release(m_Image); }
    cv::PixelBuffer* imageBuffer() const { return m_Image; }
    Time presentationTime() const { return m_Time; }
    const char* kindName() const override { return "SampleBuffer"; }

private:
    cv::PixelBuffer* m_Image;
    Time m_Time;
};

class AssetReaderTrackOutput : public mtl::Object
{
public:
    static AssetReaderTrackOutput* Create(const AssetTrack* track, uint32_t pixelFormat);
    // +1 next sample, or null at the end or when the reader is not reading.
    SampleBuffer* copyNextSampleBuffer();
    bool alwaysCopiesSampleData = true;
    const char* kindName() const override { return "AssetReaderTrackOutput"; }

private:
    friend class AssetReader;
    AssetReaderTrackOutput() = default;
    const AssetTrack* m_Track = nullptr;
    uint32_t m_Format = 0;
    class AssetReader* m_Reader = nullptr;
};

enum AssetReaderStatus
{
    kAssetReaderStatusUnknown = 0,
    kAssetReaderStatusReading = 1,
    kAssetReaderStatusCompleted = 2,
    kAssetReaderStatusFailed = 3,
    kAssetReaderStatusCancelled = 4,
};

class AssetReader : public mtl::Object
{
public:
    // +1, or null with the reason.
    static AssetReader* Create(URLAsset* asset, std::string& error);
    ~AssetReader() override;
    void SetTimeRange(const Time& start, const Time& duration);
    bool CanAddOutput(AssetReaderTrackOutput* output) const;
    void AddOutput(AssetReaderTrackOutput* output);
    bool StartReading();
    void CancelReading();
    int32_t status() const { return m_Status; }
    const std::string& errorDescription() const { return m_Error; }
    const char* kindName() const override { return "AssetReader"; }

private:
    friend class AssetReaderTrackOutput;
    AssetReader() = default;
    URLAsset* m_Asset = nullptr;
    MediaSource* m_Source = nullptr;
    AssetReaderTrackOutput* m_Output = nullptr;
    double m_End = 0;
    int32_t m_Status = kAssetReaderStatusUnknown;
    std::string m_Error;
};

// An audio processing tap: the player calls process on its audio thread with the decoded samples of
// the track (non-interleaved float); what the tap leaves in the buffers is what the player plays.
struct AudioBuffer
{
    uint32_t numberChannels;
    uint32_t dataByteSize;
    float* data;
};
struct AudioBufferList
{
    uint32_t numberBuffers;
    AudioBuffer buffers[8];
};
struct AudioStreamDescription
{
    double sampleRate;
    uint32_t channelsPerFrame;
};
struct AudioProcessingTapCallbacks
{
    void* clientInfo;
    void (*init)(AudioProcessingTap* tap, void* clientInfo, void** storageOut);
    void (*finalize)(AudioProcessingTap* tap);
    void (*prepare)(AudioProcessingTap* tap, long maxFrames, const AudioStreamDescription* format);
    void (*unprepare)(AudioProcessingTap* tap);
    void (*process)(AudioProcessingTap* tap, long frames, uint32_t flags, AudioBufferList* buffers,
                    long* framesOut, uint32_t* flagsOut);
};
enum
{
    kAudioProcessingTapCreationPostEffects = 2,
};
// 0 and a new tap, or an error status.
int32_t AudioProcessingTapCreate(const AudioProcessingTapCallbacks& callbacks, uint32_t flags,
                                 AudioProcessingTap** tap);
void* AudioProcessingTapGetStorage(AudioProcessingTap* tap);
// Fills the buffers with the track's source audio; 0 or an error status.
int32_t AudioProcessingTapGetSourceAudio(AudioProcessingTap* tap, long frames, AudioBufferList* buffers,
                                         uint32_t* flagsOut, long* framesOut);
void AudioProcessingTapRetain(AudioProcessingTap* tap);
void AudioProcessingTapRelease(AudioProcessingTap* tap);
// Runs one processing round of the tap on the given source samples (the player's audio thread does
// this; tests call it directly). The frames the tap reported as output.
long AudioProcessingTapRun(AudioProcessingTap* tap, const AudioStreamDescription& format, AudioBufferList* buffers,
                           long frames);
} // namespace avf
