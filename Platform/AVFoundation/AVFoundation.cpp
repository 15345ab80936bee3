/*
 * Runs media playback on a clock computed from the host's monotonic time, and opens the media
 * behind it on worker queues. An asset opens a source to learn its tracks and duration; a player
 * item opens its own source on a worker and reports its status on the main queue; a player maps
 * host time to item time through an anchor and a rate. Video outputs ask the item's source for the
 * frame due at a time, while a sound thread per player opens a separate source and decodes
 * slightly ahead of the same clock, running each track through its tap before mixing. A timer
 * posts polls to the main queue to notice the end of a clip. Objects are reference counted, and
 * work posted to a queue holds a reference until it has run.
 */
#include "Platform/AVFoundation/AVFoundation.h"

#include "Platform/AVFoundation/MediaSource.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <time.h>

namespace avf
{
const char* const kMediaTypeVideo = "vide";
const char* const kMediaTypeAudio = "soun";

Time Time::Make(int64_t value, int32_t timescale)
{
    Time time;
    time.value = value;
    time.timescale = timescale;
    time.flags = timescale > 0 ? 1u : 0u;
    return time;
}

// Rounds to the nearest tick instead of truncating: 1.5 seconds at a timescale of 600 becomes
// value 900.
Time Time::Seconds(double seconds, int32_t timescale)
{
    return Make(static_cast<int64_t>(std::llround(seconds * timescale)), timescale);
}

// The timescale stays and just the value is scaled and rounded, so 900/600 times 0.5 gives
// 450/600. An invalid time comes back unchanged.
Time Time::MultipliedBy(double factor) const
{
    if (!IsValid())
        return *this;
    return Make(static_cast<int64_t>(std::llround(static_cast<double>(value) * factor)), timescale);
}

// Gives a total order: two invalid times are equal, and an invalid time sorts before a valid one.
// For valid times 600/600 against 1/1 compares 600 * 1 with 1 * 600 and gives 0.
int Compare(const Time& a, const Time& b)
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid() ? 0 : (a.IsValid() ? 1 : -1);
    // Cross-multiplied in 128 bits, so that equal times at different scales compare equal.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : left > right ? 1 : 0;
}

URL URL::FromString(const std::string& text)
{
    URL url;
    url.m_Text = text;
    const size_t colon = text.find("://");
    if (colon != std::string::npos && colon > 0)
    {
        bool valid = std::isalpha(static_cast<unsigned char>(text[0])) != 0;
        for (size_t i = 0; i < colon && valid; ++i)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            valid = std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }
        if (valid)
        {
            url.m_Scheme = text.substr(0, colon);
            std::transform(url.m_Scheme.begin(), url.m_Scheme.end(), url.m_Scheme.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
    }
    return url;
}

URL URL::FileURL(const std::string& absolutePath)
{
    return FromString("file://" + AddPercentEscapes(absolutePath));
}

std::string URL::path() const
{
    const std::string rest = m_Scheme.empty() ? m_Text : m_Text.substr(m_Scheme.size() + 3);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // A percent sign without two hex digits behind it is copied as it stands; checking the
        // digits first also keeps std::stoi from throwing.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
        {
            out.push_back(static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        }
        else
            out.push_back(rest[i]);
    }
    return out;
}

// Works byte by byte, so a multi-byte character becomes several escapes. A space, 0x20, turns into
// "%20" from its high and low four bits. Slash and colon pass through so that paths keep their
// structure.
std::string AddPercentEscapes(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/' || c == ':')
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

Data::Data(const void* bytes, size_t length, Deallocator deallocator, void* context)
    : m_Bytes(bytes), m_Length(length), m_Deallocator(deallocator), m_Context(context)
{
}

// With a deallocator the object owns the bytes and hands them back here together with the context;
// without one the bytes are merely borrowed and must outlive it.
Data::~Data()
{
    if (m_Deallocator != nullptr)
        m_Deallocator(const_cast<void*>(m_Bytes), m_Length, m_Context);
}

LoadingRequest::LoadingRequest(const URL& url, bool wantsInformation, int64_t offset, int64_t length,
                               uint8_t* destination)
    : m_URL(url), m_WantsInformation(wantsInformation), m_Offset(offset), m_Length(length), m_Destination(destination)
{
}

// Appends to what earlier calls delivered and drops whatever exceeds the requested length. With
// 100 bytes asked for and 90 received, a block of 25 copies 10 and leaves the count at 100. The
// response list still records the full 25, and without a destination the bytes are counted but not
// stored.
void LoadingRequest::respondWithData(const Data& data)
{
    m_Responses.push_back(static_cast<int64_t>(data.length()));
    const int64_t room = std::max<int64_t>(0, m_Length - m_Received);
    const int64_t take = std::min<int64_t>(room, static_cast<int64_t>(data.length()));
    if (m_Destination != nullptr && take > 0)
        std::memcpy(m_Destination + m_Received, data.bytes(), static_cast<size_t>(take));
    m_Received += take;
}

// Returns only when no delegate call is running, so the caller may destroy the previous delegate
// afterwards. The new delegate is in place before the wait, so loads starting meanwhile already
// use it. Calling this from inside a delegate's callback would wait forever, because that very
// call is still counted as running.
void ResourceLoader::SetDelegate(ResourceLoaderDelegate* delegate, dispatch::QueuePriority queue)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
    m_Queue = queue;
    m_Idle.wait(lock, [this] { return m_Running == 0; });
}

ResourceLoaderDelegate* ResourceLoader::delegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

namespace
{
// One delegate call handed to a worker queue. It lives on the stack of Load(), which must not
// return before done has been signalled.
struct DelegateCall
{
    ResourceLoader* loader;
    ResourceLoaderDelegate* delegate;
    LoadingRequest* request;
    bool answer = false;
    dispatch::Semaphore done{0};
};

void RunDelegateCall(void* context)
{
    DelegateCall* call = static_cast<DelegateCall*>(context);
    call->answer = call->delegate->ShouldWaitForLoadingOfRequestedResource(*call->loader, *call->request);
    call->done.Signal();
}
} // namespace

// Turns the delegate's callback into a blocking call: it runs on the delegate's queue while this
// thread waits. The load fails without a delegate or when the delegate declines. A data request
// must also be finished by the time the callback returns; finishing it later comes too late to
// count.
bool ResourceLoader::Load(LoadingRequest& request)
{
    DelegateCall call;
    dispatch::QueuePriority queue;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Delegate == nullptr)
            return false;
        call.delegate = m_Delegate;
        queue = m_Queue;
        // Counted under the same lock that reads the delegate, so SetDelegate() cannot miss a call
        // that has picked up the old delegate but not started yet.
        ++m_Running;
    }
    call.loader = this;
    call.request = &request;
    dispatch::GlobalQueueAsync(queue, RunDelegateCall, &call);
    call.done.Wait();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_Running == 0)
            m_Idle.notify_all();
    }
    if (!call.answer)
        return false;
    return !request.hasDataRequest() || request.isFinished();
}

namespace
{
// Set by a test's main thread while a load of an earlier case may still be running.
std::atomic<void (*)(URLAsset*)> s_LoadObserver{nullptr};

// Carries its own copy of the keys, since the caller's vector may be gone when the worker runs.
// The worker deletes the job.
struct LoadJob
{
    URLAsset* asset;
    std::vector<std::string> keys;
    URLAsset::LoadCompletion completion;
    void* context;
};
} // namespace

// The caller owns the returned reference. An empty URL gives null; no media is opened here, so a
// URL that leads nowhere shows up only when loading.
URLAsset* URLAsset::Create(const URL& url, bool /*preferPreciseDuration*/)
{
    if (url.empty())
        return nullptr;
    return new URLAsset(url);
}

void URLAsset::SetLoadObserverForTests(void (*observer)(URLAsset* asset))
{
    s_LoadObserver.store(observer, std::memory_order_release);
}

// The keys are marked as loading before the job is queued, so a status query right after this call
// already sees them in progress. A key asked for again goes back to loading. The completion runs
// on the worker queue, not on the caller's thread, and has to look up the status itself.
void URLAsset::LoadValuesAsynchronously(const std::vector<std::string>& keys, LoadCompletion completion, void* context)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string& key : keys)
        {
            bool known = false;
            for (auto& entry : m_Keys)
                if (entry.first == key)
                {
                    entry.second = kKeyStatusLoading;
                    known = true;
                }
            if (!known)
                m_Keys.emplace_back(key, kKeyStatusLoading);
        }
    }
    // The job's own reference, dropped after the completion, keeps the asset alive even if the
    // caller lets go of it at once.
    retain();
    LoadJob* job = new LoadJob{this, keys, completion, context};
    dispatch::GlobalQueueAsync(dispatch::kQueuePriorityDefault, [](void* raw) {
        LoadJob* job = static_cast<LoadJob*>(raw);
        job->asset->LoadNow(job->keys);
        if (job->completion != nullptr)
            job->completion(job->context);
        job->asset->release();
        delete job;
    }, job);
}

void URLAsset::LoadNow(const std::vector<std::string>& keys)
{
    if (void (*observer)(URLAsset*) = s_LoadObserver.load(std::memory_order_acquire))
        observer(this);
    std::string error;
    // Opened before the lock is taken, because opening may go through the resource loader's
    // delegate and block; status and duration queries stay answerable meanwhile.
    MediaSource* source = MediaSource::Open(m_URL, &m_Loader, error);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (source != nullptr)
    {
        source->DescribeTracks(m_Tracks, m_Duration);
        // Playable means a picture (or, without video, the sound) decodes, not just that the
        // container opened.
        m_Playable = source->Decodes();
        delete source;
    }
    // All keys of one call succeed or fail together, as they depend on the same opening. Keys that
    // were asked for by another call keep their status.
    for (auto& entry : m_Keys)
        if (std::find(keys.begin(), keys.end(), entry.first) != keys.end())
            entry.second = source != nullptr ? kKeyStatusLoaded : kKeyStatusFailed;
}

KeyStatus URLAsset::StatusOfValue(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& entry : m_Keys)
        if (entry.first == key)
            return entry.second;
    return kKeyStatusUnknown;
}

bool URLAsset::playable() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Playable;
}

Time URLAsset::duration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Duration;
}

// The result points into the asset's own track list, so the caller must keep the asset alive for
// as long as it uses the pointers.
std::vector<const AssetTrack*> URLAsset::TracksWithMediaType(const char* mediaType) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<const AssetTrack*> found;
    for (const AssetTrack& track : m_Tracks)
        if (track.mediaType == mediaType)
            found.push_back(&track);
    return found;
}

MediaSource* URLAsset::OpenSource(std::string& error)
{
    return MediaSource::Open(m_URL, &m_Loader, error);
}

MutableComposition* MutableComposition::Create()
{
    return new MutableComposition;
}

MutableComposition::~MutableComposition()
{
    mtl::Release(m_Asset);
}

// Holds one asset at a time: a second insertion replaces the first and resets the scale to 1. On a
// null asset or an invalid duration nothing changes.
bool MutableComposition::InsertTimeRange(URLAsset* asset, const Time& duration)
{
    if (asset == nullptr || !duration.IsValid())
        return false;
    // Retained before the old one is released, so that inserting the same asset again cannot
    // destroy it in between.
    mtl::Retain(asset);
    mtl::Release(m_Asset);
    m_Asset = asset;
    m_SourceDuration = duration;
    m_Scale.store(1.0);
    return true;
}

// Stores the ratio of wanted to source duration: 10 seconds stretched to 20 gives a scale of 2,
// which plays at half speed. Without a positive source or target duration the previous scale
// stays. The scale is atomic because the sound thread reads it while playing.
void MutableComposition::ScaleToDuration(const Time& duration)
{
    const double source = m_SourceDuration.seconds();
    if (source > 0 && duration.IsValid() && duration.seconds() > 0)
        m_Scale.store(duration.seconds() / source);
}

Time MutableComposition::duration() const
{
    if (!m_SourceDuration.IsValid())
        return Time::Invalid();
    return Time::Seconds(m_SourceDuration.seconds() * scale(), 1000000);
}

// Items.

PlayerItem* PlayerItem::Create(MutableComposition* composition)
{
    if (composition == nullptr || composition->asset() == nullptr)
        return nullptr;
    PlayerItem* item = new PlayerItem;
    item->m_Composition = mtl::Retain(composition);
    item->m_Asset = mtl::Retain(composition->asset());
    // This reference belongs to the opening in progress. It travels through OpenOnWorker() and is
    // given back at the end of StatusOnMain().
    item->retain();
    dispatch::GlobalQueueAsync(dispatch::kQueuePriorityDefault, OpenOnWorker, item);
    return item;
}

PlayerItem* PlayerItem::Create(URLAsset* asset)
{
    if (asset == nullptr)
        return nullptr;
    PlayerItem* item = new PlayerItem;
    item->m_Asset = mtl::Retain(asset);
    item->retain();
    dispatch::GlobalQueueAsync(dispatch::kQueuePriorityDefault, OpenOnWorker, item);
    return item;
}

PlayerItem::~PlayerItem()
{
    delete m_Source;
    mtl::Release(m_Composition);
    mtl::Release(m_Asset);
}

// Does the blocking part of the opening off the main thread. Source and error are stored before
// the main queue is asked to publish the status, so whoever waits for the status finds them set.
void PlayerItem::OpenOnWorker(void* self)
{
    PlayerItem* item = static_cast<PlayerItem*>(self);
    std::string error;
    MediaSource* source = item->m_Asset->OpenSource(error);
    item->m_Source = source;
    if (source == nullptr)
        item->m_Error = error;
    dispatch::MainQueueAsync(StatusOnMain, item);
}

void PlayerItem::StatusOnMain(void* self)
{
    PlayerItem* item = static_cast<PlayerItem*>(self);
    if (item->m_Source != nullptr)
    {
        {
            std::lock_guard<std::mutex> lock(item->m_AudioMutex);
            // Filled before the ready status is stored with release order, since the sound thread
            // treats that status as its sign to go on and then looks tracks up here. Each track
            // starts enabled and points into the asset, which the item retains.
            item->m_Tracks.clear();
            for (const AssetTrack& track : item->m_Asset->tracks())
                item->m_Tracks.push_back({&track, true});
        }
        item->m_Status.store(kPlayerItemStatusReadyToPlay, std::memory_order_release);
    }
    else
        item->m_Status.store(kPlayerItemStatusFailed, std::memory_order_release);
    if (item->m_StatusObserver != nullptr)
        item->m_StatusObserver(item->m_StatusContext, item);
    item->release();
}

URLAsset* PlayerItem::asset() const
{
    return m_Asset;
}

Time PlayerItem::duration() const
{
    if (m_Composition != nullptr)
        return m_Composition->duration();
    return m_Asset->duration();
}

// The inverse of the composition's scale: a clip stretched from 10 to 20 seconds has scale 2 and
// advances 0.5 media seconds per item second. Multiply an item time by this to get a media time,
// divide to go back.
double PlayerItem::MediaSecondsPerItemSecond() const
{
    const double scale = m_Composition != nullptr ? m_Composition->scale() : 1.0;
    return scale > 0 ? 1.0 / scale : 1.0;
}

Time PlayerItem::currentTime() const
{
    if (player == nullptr)
        return Time::Zero();
    return player->currentTime();
}

// Calls the observer at once, so one set after the opening has finished still learns the outcome.
// It may equally be called before the outcome is known and must therefore check the status.
void PlayerItem::SetStatusObserver(Observer observer, void* context)
{
    m_StatusObserver = observer;
    m_StatusContext = context;
    if (observer != nullptr)
        observer(context, this);
}

void PlayerItem::SetDidPlayToEndObserver(Observer observer, void* context)
{
    m_EndObserver = observer;
    m_EndContext = context;
}

void PlayerItem::SetStallObserver(Observer observer, void* context)
{
    m_StallObserver = observer;
    m_StallContext = context;
}

void PlayerItem::NotifyEnd()
{
    if (m_EndObserver != nullptr)
        m_EndObserver(m_EndContext, this);
}

void PlayerItem::NotifyStall()
{
    if (m_StallObserver != nullptr)
        m_StallObserver(m_StallContext, this);
}

// The output's pointer back to the item is not a reference; the item holds the output, not the
// other way round. Adding the same output twice has no effect.
void PlayerItem::AddOutput(PlayerItemVideoOutput* output)
{
    if (output == nullptr || std::find(m_Outputs.begin(), m_Outputs.end(), output) != m_Outputs.end())
        return;
    m_Outputs.push_back(mtl::Retain(output));
    output->item = this;
}

void PlayerItem::RemoveOutput(PlayerItemVideoOutput* output)
{
    auto found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    if (found == m_Outputs.end())
        return;
    // Cleared before the release, which may destroy the output if the item held its last
    // reference.
    output->item = nullptr;
    m_Outputs.erase(found);
    output->release();
}

bool PlayerItem::canStepForward() const
{
    return m_Source != nullptr && m_Source->HasVideo();
}

void PlayerItem::StepByCount(int32_t count)
{
    if (player == nullptr || m_Source == nullptr)
        return;
    // A frame's length is media time and is converted to item time: 0.04 seconds at 0.5 media
    // seconds per item second is a step of 0.08. A negative count steps back, and SeekToTime()
    // keeps the target within the clip.
    const double step = m_Source->FrameDuration() / MediaSecondsPerItemSecond();
    const Time target = Time::Seconds(player->currentTime().seconds() + step * count, 1000000);
    player->SeekToTime(target, Time::Zero(), Time::Zero(), nullptr, nullptr);
}

void PlayerItem::SetAudioMix(const AudioMix& mix)
{
    std::lock_guard<std::mutex> lock(m_AudioMutex);
    m_AudioMix = mix;
}

// Retains every tap under the lock before handing out the copy, so replacing the mix cannot
// destroy a tap during a round of sound. The caller has to release each of them when done.
AudioMix PlayerItem::RetainAudioMix() const
{
    std::lock_guard<std::mutex> lock(m_AudioMutex);
    for (const AudioMixInputParameters& parameters : m_AudioMix.inputParameters)
        AudioProcessingTapRetain(parameters.audioTapProcessor);
    return m_AudioMix;
}

void PlayerItem::SetTrackEnabled(int32_t trackID, bool enabled)
{
    std::lock_guard<std::mutex> lock(m_AudioMutex);
    for (PlayerItemTrack& track : m_Tracks)
        if (track.assetTrack->trackID == trackID)
        {
            track.enabled = enabled;
            return;
        }
}

// A track that is not listed counts as disabled, which also holds before the item is ready.
bool PlayerItem::IsTrackEnabled(int32_t trackID) const
{
    std::lock_guard<std::mutex> lock(m_AudioMutex);
    for (const PlayerItemTrack& track : m_Tracks)
        if (track.assetTrack->trackID == trackID)
            return track.enabled;
    return false;
}

// Players and their clock.

double HostTimeSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

namespace
{
std::mutex s_PlayersMutex;
std::vector<Player*> s_Players;
dispatch::TimerSource* s_PollTimer = nullptr;
// True while a poll waits on the main queue. It keeps ticks from piling up there when the main
// thread is busy for longer than the timer's interval.
std::atomic<bool> s_PollQueued{false};

void PollOnMain(void*)
{
    // Cleared before the polling, so a tick that comes during it can queue the next poll.
    s_PollQueued.store(false);
    std::vector<Player*> players;
    {
        std::lock_guard<std::mutex> lock(s_PlayersMutex);
        // The players are retained under the lock but polled and released outside it: a release
        // may run ~Player(), which takes this same mutex.
        for (Player* player : s_Players)
            players.push_back(mtl::Retain(player));
    }
    for (Player* player : players)
    {
        player->Poll();
        player->release();
    }
}

void PollTick(void*)
{
    if (!s_PollQueued.exchange(true))
        dispatch::MainQueueAsync(PollOnMain, nullptr);
}
} // namespace

namespace
{
std::mutex s_DirectOutputMutex;
DirectAudioOutput s_DirectOutput = nullptr;
void* s_DirectOutputContext = nullptr;

// How far ahead of the clock the sound is decoded, and the block it goes out in.
const double kAudioLeadSeconds = 0.06;
const long kAudioBlockFrames = 1024;
} // namespace

// The sound thread calls the output while holding this mutex, so once this returns the previous
// output and its context are no longer in use. An output must not call this function from its own
// callback.
void SetDirectAudioOutput(DirectAudioOutput output, void* context)
{
    std::lock_guard<std::mutex> lock(s_DirectOutputMutex);
    s_DirectOutput = output;
    s_DirectOutputContext = context;
}

// Plays the sound of one player on a thread of its own, waking about every 10 milliseconds to top
// up what lies ahead of the clock. It holds no reference to the player, whose destructor must
// delete it first. Item, source and position belong to the thread and are touched elsewhere only
// after the join.
class PlayerAudio
{
public:
    explicit PlayerAudio(Player* player) : m_Player(player), m_Thread([this] { Run(); }) {}
    ~PlayerAudio()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
        delete m_Source;
        mtl::Release(m_Item);
    }
    PlayerAudio(const PlayerAudio&) = delete;
    PlayerAudio& operator=(const PlayerAudio&) = delete;

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_Stop)
        {
            lock.unlock();
            Round();
            lock.lock();
            m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Stop; });
        }
    }

    void Round()
    {
        float rate = 0;
        double itemSeconds = 0;
        PlayerItem* item = m_Player->RetainItemAndClock(rate, itemSeconds);
        // The item arrives retained. A new one passes that reference to m_Item; for the same one
        // the extra reference is dropped again.
        if (item != m_Item)
        {
            // Goes before the item is released, because the source was opened through the loader
            // of the asset that the item keeps alive.
            delete m_Source;
            m_Source = nullptr;
            m_Opened = false;
            mtl::Release(m_Item);
            m_Item = item;
        }
        else
            mtl::Release(item);
        if (m_Item == nullptr || m_Item->status() != kPlayerItemStatusReadyToPlay)
            return;
        // One attempt per item: the flag is set before the opening, so an item without usable
        // sound is not opened again in every round.
        if (!m_Opened)
        {
            // A session of its own, so that the sound never moves the pictures' read position.
            m_Opened = true;
            std::string error;
            m_Source = m_Item->asset()->OpenSource(error);
            if (m_Source != nullptr && !m_Source->OpenAudio())
            {
                delete m_Source;
                m_Source = nullptr;
            }
            m_Position = -1;
        }
        if (m_Source == nullptr)
            return;
        // The sound plays only when it would run at its natural speed. With a scale of 2, item
        // second 6 is media second 3, and a rate of 2 gives a speed of 1, which is heard; a rate
        // of 1 gives 0.5 and stays silent.
        const double perItemSecond = m_Item->MediaSecondsPerItemSecond();
        const double media = itemSeconds * perItemSecond;
        const double speed = rate * perItemSecond;
        if (rate == 0 || std::fabs(speed - 1.0) > 0.01)
        {
            // Paused, or at a speed the sound cannot follow: pick up where the clock is later.
            if (m_Position >= 0 && std::fabs(media - m_Position) > 1e-3 && rate != 0)
                m_Position = -1;
            return;
        }
        // A seek, a loop, or a thread that fell behind: start again at the clock.
        if (m_Position < 0 || std::fabs(media - m_Position) > 0.25)
        {
            m_Source->SeekAudio(media);
            m_Position = media;
        }
        const AudioMix mix = m_Item->RetainAudioMix();
        const int firstRate = m_Source->AudioRate(0);
        // Decodes until the position is the lead ahead of the clock. At 48000 Hz a block lasts
        // about 21.3 ms, so starting level with the clock three blocks go out and the position
        // ends 64 ms ahead.
        while (m_Position < media + kAudioLeadSeconds)
        {
            // The player's own output is one stereo stream at the first track's rate: the tracks add up.
            m_Mixed.assign(2 * static_cast<size_t>(kAudioBlockFrames), 0.0f);
            long mixed = 0;
            bool any = false;
            // Deliver() stands on the left of the operator so that it runs for every track, even
            // after one has delivered; the other way round later tracks would be skipped and fall
            // behind.
            for (int track = 0; track < m_Source->AudioTrackCount(); ++track)
                any = Deliver(track, mix, mixed) || any;
            if (!any)
                break;
            // Stays zero when no track was heard directly, for example when all are disabled.
            // Nothing goes out then, but the position still moves on.
            if (mixed > 0)
            {
                std::lock_guard<std::mutex> lock(s_DirectOutputMutex);
                const float* planes[2] = {m_Mixed.data(), m_Mixed.data() + kAudioBlockFrames};
                if (s_DirectOutput != nullptr)
                    s_DirectOutput(s_DirectOutputContext, planes, mixed, 2, firstRate);
            }
            m_Position += static_cast<double>(kAudioBlockFrames) / firstRate;
        }
        for (const AudioMixInputParameters& parameters : mix.inputParameters)
            AudioProcessingTapRelease(parameters.audioTapProcessor);
    }

    // One block of the track through its tap, what is left added to the direct output (at the first
    // track's rate; a track at another rate is not heard directly). False at its end.
    bool Deliver(int track, const AudioMix& mix, long& mixed)
    {
        const int channels = m_Source->AudioChannels(track);
        const int trackRate = m_Source->AudioRate(track);
        // Scaled so that each track covers the same stretch of time as a block of the first one:
        // next to a first track at 48000 Hz, a track at 24000 Hz supplies 512 frames for 1024.
        const long frames = kAudioBlockFrames * trackRate / m_Source->AudioRate(0);
        m_Planes.resize(static_cast<size_t>(channels) * static_cast<size_t>(frames));
        float* planes[8] = {};
        for (int c = 0; c < channels; ++c)
            planes[c] = m_Planes.data() + static_cast<size_t>(c) * static_cast<size_t>(frames);
        // Pulled before the enabled check, so a disabled track keeps pace with the others and
        // comes back at the right place when enabled again. Its tap does not run meanwhile.
        const long got = m_Source->PullAudio(track, frames, planes);
        if (got <= 0)
            return false;
        const int32_t trackID = m_Source->AudioTrackID(track);
        if (!m_Item->IsTrackEnabled(trackID))
            return true;
        const AudioMixInputParameters* parameters = nullptr;
        for (const AudioMixInputParameters& candidate : mix.inputParameters)
            if (candidate.trackID == trackID)
                parameters = &candidate;
        // One buffer per channel, pointing straight at the decoded planes. Samples the tap changes
        // in place are therefore the ones mixed below.
        AudioBufferList list = {};
        list.numberBuffers = static_cast<uint32_t>(channels);
        for (int c = 0; c < channels; ++c)
            list.buffers[c] = AudioBuffer{1, static_cast<uint32_t>(sizeof(float) * got), planes[c]};
        if (parameters != nullptr && parameters->audioTapProcessor != nullptr)
        {
            const AudioStreamDescription format{static_cast<double>(trackRate), static_cast<uint32_t>(channels)};
            AudioProcessingTapRun(parameters->audioTapProcessor, format, &list, got);
        }
        if (trackRate != m_Source->AudioRate(0) || got > kAudioBlockFrames)
            return true;
        const float volume = parameters != nullptr ? parameters->volume : 1.0f;
        // A buffer the tap emptied plays silence; one channel plays on both sides.
        for (int side = 0; side < 2; ++side)
        {
            // Takes the first two channels as left and right; with one channel the index is 0 for
            // both sides. Further channels are not mixed in.
            const int c = std::min(side, channels - 1);
            if (list.buffers[c].dataByteSize == 0)
                continue;
            // The mix holds the left side in its first block of frames and the right side in the
            // second, matching the planes passed to the direct output.
            float* out = m_Mixed.data() + static_cast<size_t>(side) * kAudioBlockFrames;
            for (long f = 0; f < got; ++f)
                out[f] += planes[c][f] * volume;
            mixed = std::max(mixed, got);
        }
        return true;
    }

    Player* m_Player;
    PlayerItem* m_Item = nullptr;
    MediaSource* m_Source = nullptr;
    bool m_Opened = false;
    // The media time of the next sample to go out; negative until placed.
    double m_Position = -1;
    std::vector<float> m_Planes;
    std::vector<float> m_Mixed;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    // Declared last so that it is constructed last: the thread starts running in the initialiser
    // and uses the mutex, the flag and the position at once.
    std::thread m_Thread;
};

// Reads rate, time and item under one lock so that they belong together. The item is retained,
// since the main thread may replace it while the sound thread still works with it.
PlayerItem* Player::RetainItemAndClock(float& rate, double& itemSeconds) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    rate = m_Rate;
    itemSeconds = ClockSeconds();
    return mtl::Retain(m_Item);
}

Player* Player::Create(PlayerItem* item)
{
    Player* player = new Player;
    player->m_AnchorHost = HostTimeSeconds();
    player->ReplaceCurrentItem(item);
    std::lock_guard<std::mutex> lock(s_PlayersMutex);
    // The list holds plain pointers, not references, so it does not keep a player alive; the
    // destructor takes the player out. The timer exists from the first player to the last.
    s_Players.push_back(player);
    if (s_PollTimer == nullptr)
    {
        // The clock has no thread of its own: the ends of clips are noticed on the main queue.
        s_PollTimer = new dispatch::TimerSource(dispatch::kQueuePriorityLow, 0.005, 0.001, PollTick, nullptr);
        s_PollTimer->Resume();
    }
    return player;
}

Player::~Player()
{
    // First of all, because its thread reads the item and the clock of this player until it has
    // been joined.
    delete m_Audio;
    dispatch::TimerSource* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_PlayersMutex);
        s_Players.erase(std::remove(s_Players.begin(), s_Players.end(), this), s_Players.end());
        if (s_Players.empty())
        {
            timer = s_PollTimer;
            s_PollTimer = nullptr;
        }
    }
    delete timer;
    if (m_Item != nullptr)
    {
        m_Item->player = nullptr;
        m_Item->release();
    }
}

// The rate is left alone, so a playing player goes straight on with the new item from time zero.
// The swap happens under the lock because the sound thread reads the item; the old one is released
// outside it.
void Player::ReplaceCurrentItem(PlayerItem* item)
{
    if (item == m_Item)
        return;
    PlayerItem* old = m_Item;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Item = mtl::Retain(item);
    }
    if (old != nullptr)
    {
        old->player = nullptr;
        old->release();
    }
    if (m_Item != nullptr)
        m_Item->player = this;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_AnchorItemSeconds = 0;
        m_AnchorHost = HostTimeSeconds();
        m_AtEnd = false;
    }
    if (m_ItemObserver != nullptr)
        m_ItemObserver(m_ItemContext, this);
}

void Player::SetCurrentItemObserver(ItemObserver observer, void* context)
{
    m_ItemObserver = observer;
    m_ItemContext = context;
    if (observer != nullptr)
        observer(context, this);
}

// The caller must hold m_Mutex. The time is the anchor plus the elapsed host time multiplied by
// the rate: anchored at 5 seconds, 2 seconds later at rate 1.5 it is 8. The result is kept between
// 0 and the item's duration, with no upper limit while that is unknown. Asking for the duration
// can lock the asset inside the player's lock, so the two must not be taken in the opposite order.
double Player::ClockSeconds() const
{
    double seconds = m_AnchorItemSeconds + (HostTimeSeconds() - m_AnchorHost) * m_Rate;
    const double end = m_Item != nullptr ? m_Item->duration().seconds() : 0.0;
    if (end > 0)
        seconds = std::min(seconds, end);
    return std::max(seconds, 0.0);
}

// Restarts the count from the given item time as of now. The caller must hold m_Mutex, since the
// sound thread must not see one of the two values without the other.
void Player::Anchor(double itemSeconds)
{
    m_AnchorItemSeconds = itemSeconds;
    m_AnchorHost = HostTimeSeconds();
}

float Player::rate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Rate;
}

void Player::SetRate(float rate)
{
    // The sound's thread starts with the first play of an item that has sound.
    if (rate != 0 && m_Audio == nullptr && m_Item != nullptr &&
        !m_Item->asset()->TracksWithMediaType(kMediaTypeAudio).empty())
        m_Audio = new PlayerAudio(this);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Fixes the time reached so far at the old rate before the new one applies. Otherwise 10
    // seconds played at rate 1 would turn into 20 on switching to rate 2.
    Anchor(ClockSeconds());
    m_Rate = rate;
    if (rate != 0)
        m_AtEnd = false;
}

Time Player::currentTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Time::Seconds(ClockSeconds(), 1000000);
}

namespace
{
struct SeekJob
{
    Player* player;
    uint64_t generation;
    const uint64_t* current;
    Player::SeekCompletion completion;
    void* context;
};
} // namespace

// The clock moves at once, to exactly the given time within the clip; the tolerances are just
// recorded. The completion always comes later through the main queue, never from within this call.
void Player::SeekToTime(const Time& time, const Time& toleranceBefore, const Time& toleranceAfter,
                        SeekCompletion completion, void* context)
{
    lastSeekTime = time;
    lastToleranceBefore = toleranceBefore;
    lastToleranceAfter = toleranceAfter;
    ++seekCount;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        double seconds = std::max(time.seconds(), 0.0);
        const double end = m_Item != nullptr ? m_Item->duration().seconds() : 0.0;
        if (end > 0)
            seconds = std::min(seconds, end);
        Anchor(seconds);
        m_AtEnd = false;
        // Numbers the seeks so that a completion can tell whether its own is still the latest. If
        // two seeks are made before the main queue runs, the first completion gets false and the
        // second true.
        generation = ++m_SeekGeneration;
    }
    // The job's reference keeps the player alive until the completion has run.
    SeekJob* job = new SeekJob{mtl::Retain(this), generation, &m_SeekGeneration, completion, context};
    dispatch::MainQueueAsync([](void* raw) {
        SeekJob* job = static_cast<SeekJob*>(raw);
        bool finished;
        {
            std::lock_guard<std::mutex> lock(job->player->m_Mutex);
            finished = job->generation == job->player->m_SeekGeneration;
        }
        // Called without the lock, so the completion may start another seek, which takes the same
        // mutex.
        if (job->completion != nullptr)
            job->completion(job->context, finished);
        job->player->release();
        delete job;
    }, job);
}

// Reports an end once: m_AtEnd stays set until a seek, a new item or a nonzero rate clears it.
// With kActionAtItemEndNone the rate is kept, and the clock merely rests at the duration.
void Player::Poll()
{
    if (m_Item == nullptr)
        return;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const double end = m_Item->duration().seconds();
        const double now = ClockSeconds();
        if (m_Rate > 0 && end > 0 && now >= end && !m_AtEnd)
        {
            m_AtEnd = true;
            ended = true;
            // Pausing, or advancing past the one item: the clock stops at the end.
            if (actionAtItemEnd != kActionAtItemEndNone)
            {
                Anchor(end);
                m_Rate = 0;
            }
        }
    }
    // The observer runs outside the lock, so it can seek back to the start for a loop without
    // blocking on the player's mutex.
    if (ended)
        m_Item->NotifyEnd();
}

// Video output.

PlayerItemVideoOutput* PlayerItemVideoOutput::Create(const cv::PixelBufferAttributes& attributes)
{
    PlayerItemVideoOutput* output = new PlayerItemVideoOutput;
    output->m_Attributes = attributes;
    return output;
}

PlayerItemVideoOutput::~PlayerItemVideoOutput() = default;

// Passes no image pointer, as the number of the frame due is enough here. The last frame is not
// updated, so the answer stays true until the frame has been copied.
bool PlayerItemVideoOutput::hasNewPixelBufferForItemTime(const Time& itemTime)
{
    if (item == nullptr || item->source() == nullptr || !itemTime.IsValid())
        return false;
    int64_t frame = 0;
    double seconds = 0;
    const double media = itemTime.seconds() * item->MediaSecondsPerItemSecond();
    if (!item->source()->FrameAt(media, frame, seconds, nullptr, m_Attributes))
    {
        NoteStall(media, m_LastSeconds);
        return false;
    }
    NoteStall(media, seconds);
    return frame != m_LastFrame;
}

cv::PixelBuffer* PlayerItemVideoOutput::copyPixelBufferForItemTime(const Time& itemTime, Time* displayTime)
{
    if (item == nullptr || item->source() == nullptr || !itemTime.IsValid())
        return nullptr;
    const double media = itemTime.seconds() * item->MediaSecondsPerItemSecond();
    int64_t frame = 0;
    double seconds = 0;
    if (!item->source()->FrameAt(media, frame, seconds, nullptr, m_Attributes))
    {
        NoteStall(media, m_LastSeconds);
        return nullptr;
    }
    NoteStall(media, seconds);
    if (frame == m_LastFrame)
        return nullptr;
    // The image is requested only now that the frame is known to be new. If that fails, the last
    // frame stays as it was and the next call tries again.
    cv::PixelBuffer* image = nullptr;
    if (!item->source()->FrameAt(media, frame, seconds, &image, m_Attributes))
        return nullptr;
    m_LastFrame = frame;
    m_LastSeconds = seconds;
    // Converted back to item time: a frame at media second 1.5 with 0.5 media seconds per item
    // second is shown at 3.0.
    if (displayTime != nullptr)
        *displayTime = Time::Seconds(seconds / item->MediaSecondsPerItemSecond(), 1000000);
    return image;
}

// Takes the time of the frame the source had to offer, or of the last one copied if it had none.
void PlayerItemVideoOutput::NoteStall(double media, double frameSeconds)
{
    // The frame due is missing while the clip has not ended: its bytes never came (a file cut short, a
    // download that broke off). Noticed once until a frame catches up.
    const double frame = item->source()->FrameDuration();
    const double end = item->asset()->duration().seconds();
    const bool playing = item->player != nullptr && item->player->rate() != 0;
    // Allows two frames of delay: at 0.04 seconds per frame, a frame at 2.0 is behind once the
    // media time passes 2.08. The last frame of the clip is exempt, and an unknown duration counts
    // as not yet ended.
    const bool behind = playing && frameSeconds + 2 * frame < media && (end <= 0 || media < end - frame);
    if (behind && !m_Stalled)
    {
        mtl::Retain(item);
        // Posted rather than called here, so the observer does not run in the middle of a frame
        // request. The reference taken above keeps the item alive until then.
        dispatch::MainQueueAsync([](void* raw) {
            PlayerItem* stalled = static_cast<PlayerItem*>(raw);
            stalled->NotifyStall();
            stalled->release();
        }, item);
    }
    m_Stalled = behind;
}

// Asset readers.

AssetReaderTrackOutput* AssetReaderTrackOutput::Create(const AssetTrack* track, uint32_t pixelFormat)
{
    AssetReaderTrackOutput* output = new AssetReaderTrackOutput;
    output->m_Track = track;
    output->m_Format = pixelFormat;
    return output;
}

// Null means that no frame follows; the reader's status tells whether it completed, failed or was
// cancelled. Once completed, later calls return null without touching the source.
SampleBuffer* AssetReaderTrackOutput::copyNextSampleBuffer()
{
    AssetReader* reader = m_Reader;
    if (reader == nullptr || reader->m_Status != kAssetReaderStatusReading || reader->m_Source == nullptr)
        return nullptr;
    cv::PixelBufferAttributes attributes;
    attributes.openGLESCompatible = true;
    attributes.metalCompatible = true;
    attributes.ioSurfaceProperties = true;
    double seconds = 0;
    cv::PixelBuffer* image = nullptr;
    // The end is exclusive, with a small allowance for rounding: with an end of 2.0 a frame at
    // 1.96 is delivered and one at 2.0 is not. An end of 0 reads to the end of the source. A frame
    // past the end has already been decoded, hence the release below.
    if (!reader->m_Source->NextFrame(seconds, &image, attributes) ||
        (reader->m_End > 0 && seconds >= reader->m_End - 1e-9))
    {
        mtl::Release(image);
        reader->m_Status = kAssetReaderStatusCompleted;
        return nullptr;
    }
    return new SampleBuffer(image, Time::Seconds(seconds, 1000000));
}

AssetReader* AssetReader::Create(URLAsset* asset, std::string& error)
{
    if (asset == nullptr)
    {
        error = "No asset to read.";
        return nullptr;
    }
    AssetReader* reader = new AssetReader;
    reader->m_Asset = mtl::Retain(asset);
    return reader;
}

AssetReader::~AssetReader()
{
    if (m_Output != nullptr)
    {
        // The output may outlive the reader if others hold it; without this it would follow a
        // dangling pointer on its next read.
        m_Output->m_Reader = nullptr;
        m_Output->release();
    }
    delete m_Source;
    mtl::Release(m_Asset);
}

// Only the duration has an effect, as the time at which reading stops.
void AssetReader::SetTimeRange(const Time& /*start*/, const Time& duration)
{
    m_End = duration.seconds();
}

// Accepts a single output in 32-bit BGRA, and only before reading starts. AddOutput() does not
// repeat these checks, so ask here first.
bool AssetReader::CanAddOutput(AssetReaderTrackOutput* output) const
{
    return output != nullptr && output->m_Track != nullptr && output->m_Format == cv::kPixelFormat32BGRA &&
           m_Output == nullptr && m_Status == kAssetReaderStatusUnknown;
}

void AssetReader::AddOutput(AssetReaderTrackOutput* output)
{
    m_Output = mtl::Retain(output);
    output->m_Reader = this;
}

bool AssetReader::StartReading()
{
    m_Source = m_Asset->OpenSource(m_Error);
    m_Status = m_Source != nullptr ? kAssetReaderStatusReading : kAssetReaderStatusFailed;
    return m_Source != nullptr;
}

// A reader that has completed or failed keeps that status. After cancelling,
// copyNextSampleBuffer() returns null.
void AssetReader::CancelReading()
{
    if (m_Status == kAssetReaderStatusReading || m_Status == kAssetReaderStatusUnknown)
        m_Status = kAssetReaderStatusCancelled;
}

// Audio processing taps.

struct AudioProcessingTap
{
    AudioProcessingTapCallbacks callbacks;
    void* storage = nullptr;
    // The one reference at the start belongs to the caller of AudioProcessingTapCreate().
    std::atomic<int> references{1};
    // The source samples of the round in progress.
    AudioBufferList* source = nullptr;
    long sourceFrames = 0;
};

int32_t AudioProcessingTapCreate(const AudioProcessingTapCallbacks& callbacks, uint32_t /*flags*/,
                                 AudioProcessingTap** tap)
{
    if (tap == nullptr || callbacks.process == nullptr)
        return -50;
    AudioProcessingTap* made = new AudioProcessingTap;
    made->callbacks = callbacks;
    // Runs before the tap is handed to the caller and may fill the storage that
    // AudioProcessingTapGetStorage() returns later.
    if (callbacks.init != nullptr)
        callbacks.init(made, callbacks.clientInfo, &made->storage);
    *tap = made;
    return 0;
}

void* AudioProcessingTapGetStorage(AudioProcessingTap* tap)
{
    return tap != nullptr ? tap->storage : nullptr;
}

// Works only from within the process callback, as the source is set just for that time; outside it
// the call returns an error. It supplies at most what the round holds: 2048 frames asked for with
// 1024 present gives 1024.
int32_t AudioProcessingTapGetSourceAudio(AudioProcessingTap* tap, long frames, AudioBufferList* buffers,
                                         uint32_t* flagsOut, long* framesOut)
{
    if (tap == nullptr || tap->source == nullptr || buffers == nullptr)
        return -50;
    const long take = std::min(frames, tap->sourceFrames);
    // When the callback passes on the list it was given, that list is the source itself and the
    // samples are already in place. Copying is needed only into buffers of its own.
    if (buffers != tap->source)
        for (uint32_t b = 0; b < buffers->numberBuffers && b < tap->source->numberBuffers; ++b)
        {
            std::memcpy(buffers->buffers[b].data, tap->source->buffers[b].data, sizeof(float) * take);
            buffers->buffers[b].dataByteSize = static_cast<uint32_t>(sizeof(float) * take);
        }
    if (flagsOut != nullptr)
        *flagsOut = 0;
    if (framesOut != nullptr)
        *framesOut = take;
    return 0;
}

void AudioProcessingTapRetain(AudioProcessingTap* tap)
{
    if (tap != nullptr)
        tap->references.fetch_add(1);
}

void AudioProcessingTapRelease(AudioProcessingTap* tap)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference, and
    // exactly one caller goes on to the cleanup.
    if (tap == nullptr || tap->references.fetch_sub(1) != 1)
        return;
    // Called while the tap still exists, so the callback can fetch its storage and free it.
    if (tap->callbacks.finalize != nullptr)
        tap->callbacks.finalize(tap);
    delete tap;
}

// Runs one block in place: the same list is both the source and the output of the process
// callback. The prepare callback comes before every block, not just the first, so it has to cope
// with being repeated.
long AudioProcessingTapRun(AudioProcessingTap* tap, const AudioStreamDescription& format, AudioBufferList* buffers,
                           long frames)
{
    if (tap->callbacks.prepare != nullptr)
        tap->callbacks.prepare(tap, frames, &format);
    tap->source = buffers;
    tap->sourceFrames = frames;
    long framesOut = frames;
    uint32_t flagsOut = 0;
    tap->callbacks.process(tap, frames, 0, buffers, &framesOut, &flagsOut);
    // The list belongs to the caller and is gone after the round, so the tap must not keep
    // pointing at it.
    tap->source = nullptr;
    return framesOut;
}
} // namespace avf
