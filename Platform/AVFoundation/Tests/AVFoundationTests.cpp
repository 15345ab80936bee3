/*
 * Plays small generated movies through the avf layer and checks what comes out: track data, frame
 * colours, clock times and sound. The fixture writes a fresh clip before each of its tests, and a
 * test then loads an asset, makes a player item from it and attaches outputs, a player or a tap.
 * Keys load on the global queues, while item status, seek results and end notices are awaited by
 * draining the main queue, so a test waits on the matching queue before it looks at a result.
 * Colours and pitches identify the content: a frame's number gives its colour, and each audio
 * track has its own tone.
 */
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/AVFoundation/MediaSource.h"
#include "Platform/Dispatch/DrainUntil.h"

#include "Tools/ClipWriter/ClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

std::string AVFScratch(const char* name)
{
    // The process id keeps test processes running side by side from overwriting each other's
    // files. Within one process the same name gives the same path.
    return (testing::TempDir() + "avf-" + std::to_string(getpid()) + "-") + name;
}

class AVFClip : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = AVFScratch("clip.mov");
        std::string error;
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a half-written clip.
        ASSERT_TRUE(WriteClip(m_Path, ClipSettings(), error)) << error;
    }
    void TearDown() override
    {
        // Background work is waited for first because it may post to the main queue, which is
        // drained next. The file is removed last, when no queued work still needs it.
        dispatch::WaitForGlobalQueues();
        dispatch::DrainMainQueue();
        std::remove(m_Path.c_str());
    }

    // Loads the three keys and returns only after the completion callback has run. The caller owns
    // the asset and must release it. A load that fails also has to call back, as the test with
    // damaged files depends on it.
    avf::URLAsset* LoadedAsset(const avf::URL& url)
    {
        avf::URLAsset* asset = avf::URLAsset::Create(url, true);
        bool done = false;
        asset->LoadValuesAsynchronously({"tracks", "playable", "duration"},
                                        [](void* c) { *static_cast<bool*>(c) = true; }, &done);
        // The callback writes to done on this stack frame, so the function must not read it or
        // return before the queues are idle.
        dispatch::WaitForGlobalQueues();
        EXPECT_TRUE(done);
        return asset;
    }

    std::string m_Path;
};

// The centre pixel of a BGRA buffer as RGB.
ClipColour AVFCentre(const cv::PixelBuffer* image)
{
    // Rows are stepped by bytesPerRow, not width times 4, because a row may end in padding. For a
    // 64 by 32 picture this is row 16, column 32, so 128 bytes into that row.
    const uint8_t* p = image->baseAddress() + (image->height() / 2) * image->bytesPerRow() + (image->width() / 2) * 4;
    // The bytes lie in the order blue, green, red, alpha, so red is read from index 2.
    return {p[2], p[1], p[0]};
}

// Allows 3 levels of difference per channel, since encoding and colour conversion do not give back
// exact values. The where text tells which test's path delivered the frame.
void AVFExpectColour(const ClipColour& seen, int frame, const char* where)
{
    const ClipColour want = ClipColourOf(frame);
    EXPECT_NEAR(seen.r, want.r, 3) << where << " frame " << frame;
    EXPECT_NEAR(seen.g, want.g, 3) << where << " frame " << frame;
    EXPECT_NEAR(seen.b, want.b, 3) << where << " frame " << frame;
}

TEST_F(AVFClip, AssetKeysLoadTheTracksOfTheClip)
{
    avf::URLAsset* asset = LoadedAsset(avf::URL::FileURL(m_Path));
    EXPECT_EQ(asset->StatusOfValue("tracks"), avf::kKeyStatusLoaded);
    EXPECT_EQ(asset->StatusOfValue("duration"), avf::kKeyStatusLoaded);
    // A key that was not requested stays unknown, even after others have loaded.
    EXPECT_EQ(asset->StatusOfValue("never asked"), avf::kKeyStatusUnknown);
    EXPECT_TRUE(asset->playable());
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.02);
    const auto video = asset->TracksWithMediaType(avf::kMediaTypeVideo);
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]->naturalWidth, 64);
    EXPECT_EQ(video[0]->naturalHeight, 32);
    EXPECT_NEAR(video[0]->nominalFrameRate, 10.0, 1e-6);
    // Ten frames at ten a second make exactly one second, so this is held tighter than the
    // duration of the whole asset.
    EXPECT_NEAR(video[0]->duration.seconds(), 1.0, 1e-6);
    const auto audio = asset->TracksWithMediaType(avf::kMediaTypeAudio);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0]->formatDescriptions.at(0).channelsPerFrame, 2u);
    EXPECT_EQ(audio[0]->formatDescriptions.at(0).sampleRate, 44100);
    asset->release();
}

TEST_F(AVFClip, MissingOrDamagedFilesFailTheirKeys)
{
    const std::string damaged = AVFScratch("damaged.mov");
    {
        std::ifstream in(m_Path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Flips bits in every seventh byte from the first one on, so the damage reaches the
        // container's structure as well as its samples while the file keeps its length.
        for (size_t i = 0; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the asset opens the file.
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    for (const std::string& path : {AVFScratch("missing.mov"), damaged})
    {
        avf::URLAsset* asset = LoadedAsset(avf::URL::FileURL(path));
        EXPECT_EQ(asset->StatusOfValue("tracks"), avf::kKeyStatusFailed) << path;
        EXPECT_FALSE(asset->playable());
        asset->release();
    }
    std::remove(damaged.c_str());
}

// One output serves all the cases in turn, so isNew depends on the frame copied before it and the
// order of the table matters. At ten frames a second 0.55 falls in frame 5; 0.59 is still frame 5
// and gives nothing; going back to 0.2 gives frame 2.
TEST_F(AVFClip, VideoOutputGivesTheFrameDueAtEachTimeOnlyWhenNew)
{
    avf::URLAsset* asset = LoadedAsset(avf::URL::FileURL(m_Path));
    avf::PlayerItem* item = avf::PlayerItem::Create(asset);
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return item->status() == avf::kPlayerItemStatusReadyToPlay; }));
    avf::PlayerItemVideoOutput* output = avf::PlayerItemVideoOutput::Create({true, true, true});
    item->AddOutput(output);
    // Forwards, back (a seek in the decoder) and past the end (the last frame stays).
    const struct
    {
        double seconds;
        int frame;
        bool isNew;
    } cases[] = {{0.0, 0, true}, {0.05, 0, false}, {0.55, 5, true}, {0.59, 5, false},
                 {0.2, 2, true}, {0.95, 9, true},  {3.0, 9, false}, {0.0, 0, true}};
    for (const auto& c : cases)
    {
        const avf::Time time = avf::Time::Seconds(c.seconds, 1000);
        // Asking must not use the frame up: the copy right after it has to agree with the answer.
        EXPECT_EQ(output->hasNewPixelBufferForItemTime(time), c.isNew) << c.seconds;
        cv::PixelBuffer* image = output->copyPixelBufferForItemTime(time, nullptr);
        EXPECT_EQ(image != nullptr, c.isNew) << c.seconds;
        if (image == nullptr)
            continue;
        EXPECT_EQ(image->width(), 64u);
        EXPECT_EQ(image->height(), 32u);
        AVFExpectColour(AVFCentre(image), c.frame, "output");
        image->release();
    }
    item->RemoveOutput(output);
    output->release();
    item->release();
    asset->release();
}

// Serves the clip from inside a larger file, as a data archive holds it.
class AVFRangeDelegate : public avf::ResourceLoaderDelegate
{
public:
    // Keeps a reference to bytes, so the caller's string must outlive the delegate.
    AVFRangeDelegate(const std::string& bytes, size_t offset, size_t size) : m_Bytes(bytes), m_Offset(offset), m_Size(size) {}
    bool ShouldWaitForLoadingOfRequestedResource(avf::ResourceLoader&, avf::LoadingRequest& request) override
    {
        ++requests;
        if (avf::ContentInformationRequest* information = request.contentInformationRequest())
        {
            // The length is the clip's, not the larger file's, so requested offsets count from the
            // start of the clip.
            information->contentLength = static_cast<int64_t>(m_Size);
            information->byteRangeAccessSupported = true;
        }
        if (!request.hasDataRequest())
            return true;
        const int64_t start = request.requestedOffset();
        // Refuses a read at or past the end. This also keeps the unsigned subtraction below from
        // wrapping.
        if (start >= static_cast<int64_t>(m_Size))
            return false;
        // Cuts the answer at the clip's end so that no byte of the padding behind it leaks in.
        // With a clip of 1000 bytes, a request for 4096 at offset 900 gets 100.
        const size_t length = std::min<size_t>(request.requestedLength(), m_Size - start);
        avf::Data data(m_Bytes.data() + m_Offset + start, length, nullptr, nullptr);
        request.respondWithData(data);
        request.finishLoading();
        return true;
    }
    int requests = 0;

private:
    const std::string& m_Bytes;
    size_t m_Offset, m_Size;
};

TEST_F(AVFClip, ResourceLoaderDelegateServesAClipInsideALargerFile)
{
    std::ifstream in(m_Path, std::ios::binary);
    const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Filler on both sides makes a wrong offset or length show up as bytes that are not part of
    // the movie.
    const std::string larger = std::string(4099, 'x') + clip + std::string(777, 'y');
    AVFRangeDelegate delegate(larger, 4099, clip.size());
    // The scheme is neither file nor http, so the bytes can come only through the delegate, which
    // has to be set before the keys are loaded.
    avf::URLAsset* asset = avf::URLAsset::Create(avf::URL::FromString("rovoriravu:///packed/data.bin"), true);
    asset->resourceLoader().SetDelegate(&delegate, dispatch::kQueuePriorityHigh);
    bool done = false;
    asset->LoadValuesAsynchronously({"tracks"}, [](void* c) { *static_cast<bool*>(c) = true; }, &done);
    dispatch::WaitForGlobalQueues();
    ASSERT_TRUE(done);
    ASSERT_EQ(asset->StatusOfValue("tracks"), avf::kKeyStatusLoaded);
    EXPECT_GT(delegate.requests, 1);
    std::string error;
    // Opens a decoding session of its own through the same delegate; the caller deletes it.
    avf::MediaSource* source = asset->OpenSource(error);
    ASSERT_NE(source, nullptr) << error;
    delete source;
    avf::PlayerItem* item = avf::PlayerItem::Create(asset);
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return item->status() == avf::kPlayerItemStatusReadyToPlay; }));
    avf::PlayerItemVideoOutput* output = avf::PlayerItemVideoOutput::Create({true, true, true});
    item->AddOutput(output);
    for (int frame : {3, 7})
    {
        // The extra 0.01 puts the time inside the frame, not on its edge, where rounding could
        // select the one before. Frame 3 is asked for at 0.31.
        cv::PixelBuffer* image = output->copyPixelBufferForItemTime(avf::Time::Seconds(frame * 0.1 + 0.01, 1000), nullptr);
        ASSERT_NE(image, nullptr);
        AVFExpectColour(AVFCentre(image), frame, "range");
        image->release();
    }
    item->RemoveOutput(output);
    output->release();
    item->release();
    asset->release();
}

TEST_F(AVFClip, PlayerClockRunsAtItsRateAndEndsTheItem)
{
    avf::URLAsset* asset = LoadedAsset(avf::URL::FileURL(m_Path));
    avf::MutableComposition* composition = avf::MutableComposition::Create();
    ASSERT_TRUE(composition->InsertTimeRange(asset, asset->duration()));
    // Twice as fast on the composition's axis: half a second of item time.
    composition->ScaleToDuration(avf::Time::Seconds(0.5, 1000));
    avf::PlayerItem* item = avf::PlayerItem::Create(composition);
    avf::Player* player = avf::Player::Create(item);
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return item->status() == avf::kPlayerItemStatusReadyToPlay; }));
    EXPECT_NEAR(item->duration().seconds(), 0.5, 1e-3);
    // One second of media squeezed into half a second of item time: 1.0 / 0.5 = 2.
    EXPECT_DOUBLE_EQ(item->MediaSecondsPerItemSecond(), 2.0);
    int ends = 0;
    item->SetDidPlayToEndObserver([](void* c, avf::PlayerItem*) { ++*static_cast<int*>(c); }, &ends);
    player->actionAtItemEnd = avf::kActionAtItemEndPause;
    EXPECT_EQ(player->currentTime().seconds(), 0.0);
    player->SetRate(2.0f);
    // At rate 2 the half-second item lasts about a quarter of a second of real time. The end
    // notice arrives while the main queue is drained.
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return ends == 1; }));
    EXPECT_EQ(player->rate(), 0.0f) << "paused at the end";
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1e-3);

    // A seek overtaken by another reports itself unfinished; the later one finishes.
    std::vector<int> finished;
    // Context for one seek. Both share the log, so it shows the order of the reports as well as
    // their results.
    struct Seek
    {
        std::vector<int>* log;
        int id;
    } first{&finished, 1}, second{&finished, 2};
    auto note = [](void* c, bool done) {
        Seek* seek = static_cast<Seek*>(c);
        // The sign carries the result: a finished seek logs its id, an overtaken one the negative
        // id.
        seek->log->push_back(done ? seek->id : -seek->id);
    };
    player->SeekToTime(avf::Time::Seconds(0.1, 1000), avf::Time::Zero(), avf::Time::Zero(), note, &first);
    // Issued before the main queue is drained, so the first seek is still pending and gets
    // overtaken.
    player->SeekToTime(avf::Time::Seconds(0.2, 1000), avf::Time::Zero(), avf::Time::Zero(), note, &second);
    dispatch::DrainMainQueue();
    EXPECT_EQ(finished, (std::vector<int>{-1, 2}));
    EXPECT_NEAR(player->currentTime().seconds(), 0.2, 1e-6);
    player->release();
    item->release();
    composition->release();
    asset->release();
}

namespace
{
// What the player's audio thread hands a tap and the direct output, left channel only, per track.
struct AVFHeard
{
    // Guards the fields below, which the audio thread fills while the test thread polls their
    // sizes.
    std::mutex mutex;
    std::vector<float> tapped;
    std::vector<float> direct;
    double directRate = 0;
    size_t Tapped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tapped.size();
    }
    size_t Direct()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return direct.size();
    }
};

void AVFHearDirect(void* context, const float* const* planes, long frames, uint32_t channels, double rate)
{
    AVFHeard* heard = static_cast<AVFHeard*>(context);
    std::lock_guard<std::mutex> lock(heard->mutex);
    EXPECT_EQ(channels, 2u);
    heard->directRate = rate;
    heard->direct.insert(heard->direct.end(), planes[0], planes[0] + frames);
}

// Takes the source audio and leaves the buffers empty, as a routing tap does.
void AVFTapTakes(avf::AudioProcessingTap* tap, long frames, uint32_t, avf::AudioBufferList* buffers, long* framesOut,
                 uint32_t*)
{
    long got = 0;
    uint32_t flags = 0;
    // May deliver fewer frames than asked for, so only the first got samples are kept below.
    avf::AudioProcessingTapGetSourceAudio(tap, frames, buffers, &flags, &got);
    AVFHeard* heard = static_cast<AVFHeard*>(avf::AudioProcessingTapGetStorage(tap));
    {
        std::lock_guard<std::mutex> lock(heard->mutex);
        heard->tapped.insert(heard->tapped.end(), buffers->buffers[0].data, buffers->buffers[0].data + got);
    }
    // Comes after the copy above, which still needs the samples. Empty buffers and zero frames out
    // leave the player nothing to play for this track.
    for (uint32_t b = 0; b < buffers->numberBuffers; ++b)
        buffers->buffers[b].dataByteSize = 0;
    *framesOut = 0;
}

// The process callback gets no clientInfo, so it is passed on as the tap's storage, where
// AVFTapTakes finds its AVFHeard.
void AVFTapInit(avf::AudioProcessingTap*, void* clientInfo, void** storage)
{
    *storage = clientInfo;
}

// The pitch from rising zero crossings, and the peak.
void AVFMeasureTone(const std::vector<float>& samples, double rate, double& hertz, float& peak)
{
    size_t crossings = 0, first = 0, last = 0;
    peak = 0;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        peak = std::max(peak, std::fabs(samples[i]));
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    // A number of crossings encloses one period fewer. Crossings at samples 100, 200 and 300 at
    // 44100 give 2 * 44100 / 200 = 441 Hz. With fewer than two there is no period to measure, and
    // the check avoids dividing by zero.
    hertz = crossings > 1 ? (crossings - 1) * rate / static_cast<double>(last - first) : 0.0;
}
} // namespace

// A playing player decodes both tone tracks in step with its clock: the tapped track reaches its tap and
// plays silence, the other plays directly at its mix volume, and a disabled track plays nothing.
TEST_F(AVFClip, PlayerSoundGoesThroughTheTapOrOutDirectly)
{
    const std::string path = AVFScratch("two-tones.mov");
    ClipSettings settings;
    // Two seconds at ten frames a second, enough for the half second of sound awaited below.
    settings.frames = 20;
    settings.secondToneHertz = 882.0;
    std::string error;
    ASSERT_TRUE(WriteClip(path, settings, error)) << error;
    avf::URLAsset* asset = LoadedAsset(avf::URL::FileURL(path));
    const auto tracks = asset->TracksWithMediaType(avf::kMediaTypeAudio);
    ASSERT_EQ(tracks.size(), 2u);
    // The mix and SetTrackEnabled below address the tracks by these ids.
    ASSERT_EQ(tracks[0]->trackID, 2);
    ASSERT_EQ(tracks[1]->trackID, 3);
    avf::PlayerItem* item = avf::PlayerItem::Create(asset);
    avf::Player* player = avf::Player::Create(item);
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return item->status() == avf::kPlayerItemStatusReadyToPlay; }));

    AVFHeard heard;
    avf::SetDirectAudioOutput(AVFHearDirect, &heard);
    avf::AudioProcessingTapCallbacks callbacks = {};
    callbacks.clientInfo = &heard;
    callbacks.init = AVFTapInit;
    callbacks.process = AVFTapTakes;
    avf::AudioProcessingTap* tap = nullptr;
    ASSERT_EQ(avf::AudioProcessingTapCreate(callbacks, avf::kAudioProcessingTapCreationPostEffects, &tap), 0);
    avf::AudioMix mix;
    mix.inputParameters.push_back({2, 1.0f, tap});
    mix.inputParameters.push_back({3, 0.5f, nullptr});
    item->SetAudioMix(mix);
    player->Play();
    // 22050 samples are half a second at 44100. A timeout does not end the test here, so the
    // cleanup below still unhooks the output that points at heard.
    EXPECT_TRUE(dispatch::DrainMainQueueUntil([&] { return heard.Tapped() >= 22050 && heard.Direct() >= 22050; },
                                              std::chrono::seconds(20)));
    {
        // Playback goes on during the measurement, so the lock keeps the audio thread from growing
        // the vectors meanwhile.
        std::lock_guard<std::mutex> lock(heard.mutex);
        double hertz = 0;
        float peak = 0;
        AVFMeasureTone(heard.tapped, 44100, hertz, peak);
        EXPECT_NEAR(hertz, 441.0, 5.0);
        EXPECT_NEAR(peak, 0.5f, 0.01f);
        // Only the untapped track is heard directly: its pitch alone, at the mix's volume.
        EXPECT_EQ(heard.directRate, 44100.0);
        AVFMeasureTone(heard.direct, 44100, hertz, peak);
        EXPECT_NEAR(hertz, 882.0, 8.0);
        // The tone peaks at 0.5, as the tapped track shows at full volume, and the mix plays this
        // track at 0.5: 0.5 * 0.5 = 0.25.
        EXPECT_NEAR(peak, 0.25f, 0.01f);
    }

    // Switched off, the direct track is not heard at all; the tapped one still reaches its tap.
    item->SetTrackEnabled(3, false);
    // Back to the start, so that enough of the clip remains for the second wait.
    player->SeekToTime(avf::Time::Zero(), avf::Time::Zero(), avf::Time::Zero(), nullptr, nullptr);
    // Gives sound prepared before the switch time to arrive, so that clearing the vectors discards
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    {
        std::lock_guard<std::mutex> lock(heard.mutex);
        heard.tapped.clear();
        heard.direct.clear();
    }
    // Waiting for tapped sound proves that the audio kept running, without which an empty direct
    // output would mean nothing.
    EXPECT_TRUE(dispatch::DrainMainQueueUntil([&] { return heard.Tapped() >= 8192; }, std::chrono::seconds(20)));
    EXPECT_EQ(heard.Direct(), 0u) << "nothing left to hear directly";

    // The player goes first and the direct output is unhooked next, because heard lives on this
    // stack frame. The tap is released after the item whose mix refers to it.
    player->release();
    avf::SetDirectAudioOutput(nullptr, nullptr);
    item->release();
    asset->release();
    avf::AudioProcessingTapRelease(tap);
    std::remove(path.c_str());
}

TEST(AVFURL, SchemesPathsAndEscapes)
{
    const struct
    {
        const char* text;
        const char* scheme;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8080/a.mov", "http", "127.0.0.1:8080/a.mov"},
        {"HTTPS://host/x", "https", "host/x"},
        {"rovoriravu:///data/a%20b.bin", "rovoriravu", "/data/a b.bin"},
        {"/plain/path.mov", "", "/plain/path.mov"},
        {"1abc://no", "", "1abc://no"},
    };
    for (const auto& c : cases)
    {
        const avf::URL url = avf::URL::FromString(c.text);
        EXPECT_EQ(url.scheme(), c.scheme) << c.text;
        EXPECT_EQ(url.path(), c.path) << c.text;
    }
    // The letter ü is two bytes in UTF-8 and each is escaped on its own, while slashes stay as
    // separators.
    EXPECT_EQ(avf::AddPercentEscapes("/a b/ü.mov"), "/a%20b/%C3%BC.mov");
    EXPECT_TRUE(avf::URL::FileURL("/x y").isFileURL());
    EXPECT_EQ(avf::URL::FileURL("/x y").path(), "/x y");
}
} // namespace
