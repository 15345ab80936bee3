/*
 * Drives the media loader from outside, through its callbacks and getters, and checks its
 * byte-range provider and buffer pool directly. Loading is asynchronous: an open returns at once,
 * and the outcome arrives when the test drains the main queue, which LoaderWaitFor does while it
 * polls the counters in LoaderEvents. Close drops the callbacks, so a case that opens again
 * registers the ones it needs and clears the old counts. Teardown keeps one order: stop the
 * output, let queued work finish, release the loader, then stop the queues.
 */
#include "Classes/Video/AVFoundationMediaLoader.h"
#include "Classes/Video/VideoDataProvider.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Tools/ClipWriter/ClipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The media loader on clips the clip writer makes: opening files, URLs and byte ranges of larger files,
// readiness, frames by time, rates and seeks, the errors; the byte-range provider, the resource loader's
// answers and the read-buffer pool.

namespace
{
namespace vfs = std::filesystem;

// Polls the condition about once a millisecond and drains the main queue between checks, so
// callbacks posted there run on the calling thread. The condition is tested first: when it already
// holds, nothing is drained and true is returned at once. False means the time ran out, which
// callers must assert on.
template <class Condition>
bool LoaderWaitFor(Condition condition, double seconds = 5.0)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition())
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds))
            return false;
        dispatch::DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lets every queued completion run (and be dropped by a terminated loader).
void LoaderSettle()
{
    // A completion on the main queue can start new work on a global queue, whose own completion
    // comes back to the main queue. One round would leave such a chain half done, so three are
    // run.
    for (int i = 0; i < 3; ++i)
    {
        dispatch::WaitForGlobalQueues();
        dispatch::DrainMainQueue();
    }
}

// What a case leaves of the process's media threads: none (a later case may fork, and a forked child
// would count what only a thread's stack holds as leaked).
void LoaderLeaveNoThreads()
{
    // The order matters: queued work finishes first, then the queues stop, then the main queue is
    // drained once more for what the last work posted. The shared pool is purged at the end, when
    // no queued work should still need its buffers.
    LoaderSettle();
    dispatch::StopGlobalQueues();
    dispatch::DrainMainQueue();
    VideoReadBufferPool::Get().Purge();
}

std::string LoaderBytesOf(const std::string& path)
{
    // Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The loader's callbacks are a plain function and a void pointer, so each static function casts
// the pointer back to this struct. The struct must stay at its address while it is registered; a
// case resets it by assigning to it, not by replacing the object.
struct LoaderEvents
{
    int ready = 0;
    int ended = 0;
    int seeks = 0;
    std::vector<std::string> errors;
    static void Ready(void* self) { ++static_cast<LoaderEvents*>(self)->ready; }
    static void Ended(void* self) { ++static_cast<LoaderEvents*>(self)->ended; }
    static void Seeked(void* self) { ++static_cast<LoaderEvents*>(self)->seeks; }
    static void Error(void* self, const core::string& message)
    {
        static_cast<LoaderEvents*>(self)->errors.push_back(message.c_str());
    }
};

// The engine's files are what the provider reads through; a case makes them when the process has none.
class VideoFilesInPlace
{
public:
    // The check runs before anything is created, so the destructor takes down a file system this
    // object made and leaves one that was already there.
    VideoFilesInPlace() : m_Made(GetFileSystem() == nullptr)
    {
        if (m_Made)
            CreateFileSystem();
    }
    ~VideoFilesInPlace()
    {
        if (m_Made)
            DestroyFileSystem();
    }

private:
    bool m_Made;
};

class MediaLoader : public testing::Test
{
protected:
    // Declared first, so the engine's files exist before the other members are built and before
    // SetUp runs, and go after all of them.
    VideoFilesInPlace m_Files;
    void SetUp() override
    {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder, which TearDown removes whole.
        m_Folder = vfs::path(testing::TempDir()) / ("media-loader-" + std::to_string(getpid()));
        vfs::create_directories(m_Folder);
        m_Clip = (m_Folder / "clip.mov").string();
        std::string error;
        ASSERT_TRUE(WriteClip(m_Clip, ClipSettings(), error)) << error;
        m_Priv.playback = &m_Playback;
        m_Loader = AVFoundationMediaLoader::Create(&m_Priv, false);
        m_Priv.loader = m_Loader;
        // The three callbacks share m_Events. LoaderEvents::Seeked is not registered here, as it
        // is handed over with a single SeekTo.
        m_Loader->SetReadyCallback(LoaderEvents::Ready, &m_Events);
        m_Loader->SetReachedEndCallback(LoaderEvents::Ended, &m_Events);
        m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
    }
    void TearDown() override
    {
        // The observer is static and would go on seeing the assets of later cases. It is cleared
        // here, not in the case that sets it, because TearDown also runs after a failed assertion.
        avf::URLAsset::SetLoadObserverForTests(nullptr);
        // StopOutput comes first so that completions still queued call nothing, and LoaderSettle
        // runs them while the loader still exists. Releasing it before that would leave queued
        // work with a loader that may be gone.
        m_Loader->StopOutput();
        LoaderSettle();
        m_Loader->Release();
        LoaderLeaveNoThreads();
        vfs::remove_all(m_Folder);
    }
    bool OpenAndWait(const core::string& path)
    {
        if (!m_Loader->OpenWithURL(path))
            return false;
        // A true open just means that loading began. The wait ends on an error too, so a failed
        // load is seen at once and not after five seconds. A ready count left from an earlier open
        // would end the wait immediately, so a case that opens twice must set it to 0 in between.
        return LoaderWaitFor([&] { return m_Events.ready > 0 || !m_Events.errors.empty(); }) && m_Loader->IsReady();
    }
    // The centre of a frame as RGB.
    static ClipColour Centre(const cv::PixelBuffer* image)
    {
        // The step between rows is bytesPerRow, which may be more than width * 4. In the 64 x 32
        // clip the centre is row 16, column 32, so 128 bytes into that row. The bytes lie blue,
        // green, red, hence the reversed indices in the result.
        const uint8_t* p =
            image->baseAddress() + (image->height() / 2) * image->bytesPerRow() + (image->width() / 2) * 4;
        return {p[2], p[1], p[0]};
    }
    // Asks for the frame at a time and compares its centre with the colour the writer gave that
    // frame number. A difference of up to 2 per channel is accepted, as coding the pictures can
    // shift the values. The assertion for a missing frame leaves this helper but not the calling
    // case. The buffer is a copy the caller owns and is released here.
    void ExpectFrame(double seconds, int frame)
    {
        cv::PixelBuffer* image = m_Loader->CopyPixelBufferForItemTime(avf::Time::Seconds(seconds, 1000));
        ASSERT_NE(image, nullptr) << seconds;
        const ClipColour seen = Centre(image), want = ClipColourOf(frame);
        EXPECT_NEAR(seen.r, want.r, 2) << seconds;
        EXPECT_NEAR(seen.g, want.g, 2) << seconds;
        EXPECT_NEAR(seen.b, want.b, 2) << seconds;
        image->release();
    }

    vfs::path m_Folder;
    std::string m_Clip;
    AVFoundationVideoPlayback m_Playback;
    PlayerPriv m_Priv;
    AVFoundationMediaLoader* m_Loader = nullptr;
    LoaderEvents m_Events;
};

TEST_F(MediaLoader, AFileOpensReadyWithTheTracksAndFramesByTime)
{
    EXPECT_EQ(m_Loader->GetTimeScale(), 1000000000) << "before the tracks";
    EXPECT_EQ(m_Loader->GetWidth(), 0u);
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str())) << (m_Events.errors.empty() ? "" : m_Events.errors[0]);
    EXPECT_EQ(m_Events.ready, 1);
    EXPECT_EQ(m_Loader->GetLoadingKeys(), (std::vector<std::string>{"tracks", "playable", "duration"}));
    EXPECT_EQ(m_Loader->GetWidth(), 64u);
    EXPECT_EQ(m_Loader->GetHeight(), 32u);
    EXPECT_NEAR(m_Loader->GetDuration(), 1.0, 1e-6);
    EXPECT_NEAR(m_Loader->GetFrameRate(), 10.0, 1e-6);
    EXPECT_EQ(m_Loader->GetPixelFormat(), 0);
    EXPECT_EQ(m_Loader->GetCompositionRateMultiplier(), 1);
    EXPECT_FALSE(m_Loader->IsPlaying());
    ExpectFrame(0.0, 0);
    // At 10 frames a second, frame n covers n / 10 up to (n + 1) / 10 seconds: 0.55 falls in frame
    // 5. 0.58 is still frame 5, which was already handed out, so the next call gives null. Going
    // back to 0.31 is a change of frame and gives frame 3.
    ExpectFrame(0.55, 5);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(avf::Time::Seconds(0.58, 1000)), nullptr) << "no new frame";
    ExpectFrame(0.31, 3);
    ExpectFrame(0.99, 9);
    // A second open of the same loader changes nothing.
    avf::URLAsset* asset = m_Loader->GetAsset();
    EXPECT_FALSE(m_Loader->Open(avf::URL::FileURL(m_Clip)));
    EXPECT_EQ(m_Loader->GetAsset(), asset);
}

TEST_F(MediaLoader, TheKeysAndPathFollowTheURLsScheme)
{
    // "file://" in any case is dropped and the rest, in its own case, is the path.
    const std::string upper = "FiLe://" + m_Clip;
    ASSERT_TRUE(OpenAndWait(upper.c_str()));
    EXPECT_EQ(m_Loader->GetAsset()->url().path(), m_Clip);
    // Close drops the asset, which lets the same loader open another URL, and the callbacks with
    // it, so the error callback is set again below.
    m_Loader->Close();
    EXPECT_EQ(m_Loader->GetAsset(), nullptr);
    // An http URL loads no duration; nothing listens at that port, so it ends in the load error.
    m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
    // The open returns true even though the address cannot answer, since that failure arrives
    // later. The scheme in capitals must still be taken as http, which the shorter list of keys
    // shows.
    ASSERT_TRUE(m_Loader->OpenWithURL("HTTP://127.0.0.1:9/nothing.mov"));
    EXPECT_EQ(m_Loader->GetLoadingKeys(), (std::vector<std::string>{"tracks", "playable"}));
    EXPECT_FALSE(m_Loader->OpenWithURL(""));
}

// A "tracks" key that keeps failing is tried five times in all; one that loads on the fifth try goes on.
TEST_F(MediaLoader, TheTracksKeyIsRetriedFourTimes)
{
    const std::string late = (m_Folder / "late.mov").string();
    // The observer is a plain function pointer, so its lambdas cannot capture: the counter and the
    // two paths below are static for that reason. The counter is atomic because the observer may
    // be called on a loading thread.
    struct Attempts
    {
        static std::atomic<int>& Count()
        {
            static std::atomic<int> count{0};
            return count;
        }
    };
    static std::string s_From, s_To;
    s_From = m_Clip;
    s_To = late;
    // The pass without a file has to come first: the second pass creates late.mov, and with that
    // file in place the first attempt would succeed.
    for (const bool appearsOnTheFifth : {false, true})
    {
        Attempts::Count() = 0;
        m_Events = LoaderEvents();
        m_Loader->SetReadyCallback(LoaderEvents::Ready, &m_Events);
        m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
        // The copy is made while the fifth attempt is being observed, so attempts one to four find
        // no file and the fifth finds the whole clip. Either way the count ends at 5.
        avf::URLAsset::SetLoadObserverForTests(appearsOnTheFifth ? [](avf::URLAsset*) {
            if (++Attempts::Count() == 5)
                vfs::copy_file(s_From, s_To);
        } : [](avf::URLAsset*) { ++Attempts::Count(); });
        ASSERT_TRUE(m_Loader->OpenWithURL(late.c_str()));
        ASSERT_TRUE(LoaderWaitFor([&] { return m_Events.ready > 0 || !m_Events.errors.empty(); }));
        EXPECT_EQ(Attempts::Count().load(), 5);
        if (appearsOnTheFifth)
        {
            // The message after << is evaluated just when the expectation fails, and then the list
            // has a first entry.
            EXPECT_TRUE(m_Events.errors.empty()) << m_Events.errors[0];
            EXPECT_EQ(m_Events.ready, 1);
            // Four attempts failed on the way, so 0 here shows that success resets the count.
            EXPECT_EQ(m_Loader->GetFailedLoadTracksAttempts(), 0);
        }
        else
        {
            ASSERT_EQ(m_Events.errors.size(), 1u);
            EXPECT_EQ(m_Events.errors[0], "Player failed to load \"" + avf::URL::FileURL(late).absoluteString() + "\"");
            EXPECT_EQ(m_Loader->GetStatus(), AVFoundationMediaLoader::kStatusFailed);
        }
        // Completions of this pass must run out before the next one zeroes the counters, or a late
        // one would be counted there.
        m_Loader->Close();
        LoaderSettle();
        // Closing lets the callbacks go.
        m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
    }
}

TEST_F(MediaLoader, PlayPauseAndLoopAskedBeforeReadiness)
{
    m_Loader->SetLoop(true);
    m_Loader->Play();
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    EXPECT_FALSE(m_Loader->GetLoop()) << "a loop asked before readiness is ignored";
    EXPECT_TRUE(m_Loader->IsPlaying()) << "a play asked before readiness starts the clip";
    EXPECT_EQ(m_Loader->GetPlayer()->rate(), 1.0f);
    m_Loader->Close();

    m_Loader->SetReadyCallback(LoaderEvents::Ready, &m_Events);
    // The first open left this at 1, which would end the next wait before the clip is ready.
    m_Events.ready = 0;
    // Both requests come before the open, and the later one counts: the clip must become ready
    // without starting.
    m_Loader->Play();
    m_Loader->Pause();
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    EXPECT_FALSE(m_Loader->IsPlaying());
    EXPECT_EQ(m_Loader->GetPlayer()->rate(), 0.0f);
}

// The composition's multiplier keeps the player's rate small; seeks carry the tolerance of the direction.
TEST_F(MediaLoader, RatesChooseTheMultiplierAndTheSeekTolerances)
{
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    m_Loader->Play();
    avf::Player* player = m_Loader->GetPlayer();
    // A rate of 3 takes the multiplier 4, so the player itself runs at 3 / 4 = 0.75. Player times
    // are clip times divided by the multiplier, which is why the pending seek's time is multiplied
    // by 4 below to give the clip's current time.
    m_Loader->SetPlaybackRate(3.0f);
    EXPECT_EQ(m_Loader->GetCompositionRateMultiplier(), 4);
    EXPECT_FLOAT_EQ(player->rate(), 0.75f);
    EXPECT_TRUE(m_Loader->IsChangingCompositionRateMultiplier());
    // While the change is in progress the time is the pending seek's and the end is ignored.
    EXPECT_EQ(m_Loader->GetCurrentTime(), player->lastSeekTime.MultipliedBy(4.0));
    const int endsBefore = m_Events.ended;
    // The change ends in a completion on the main queue. Until this drain the loader still counts
    // as changing, and afterwards the number of reported ends must be the same as before.
    dispatch::DrainMainQueue();
    EXPECT_FALSE(m_Loader->IsChangingCompositionRateMultiplier());
    EXPECT_EQ(m_Events.ended, endsBefore);

    // The multiplier goes back down once the rate is at most half of it: 1 is not above 4 / 2 = 2,
    // so it returns to 1 and the player runs at the asked rate itself.
    m_Loader->SetPlaybackRate(1.0f);
    EXPECT_EQ(m_Loader->GetCompositionRateMultiplier(), 1) << "1 is at most 4 / 2";
    EXPECT_FLOAT_EQ(player->rate(), 1.0f);
    dispatch::DrainMainQueue();

    // Backwards, the seek may land up to half a second before the target and not after it;
    // forwards it is the reverse. The queue is drained between the changes so that each seek has
    // completed before the next rate is set.
    m_Loader->SetPlaybackRate(-1.0f);
    EXPECT_NEAR(player->lastToleranceBefore.seconds(), 0.5, 1e-6);
    EXPECT_EQ(player->lastToleranceAfter.seconds(), 0.0);
    EXPECT_FLOAT_EQ(player->rate(), -1.0f);
    dispatch::DrainMainQueue();

    m_Loader->SetPlaybackRate(1.0f);
    dispatch::DrainMainQueue();
    EXPECT_EQ(player->lastToleranceBefore.seconds(), 0.0);
    EXPECT_NEAR(player->lastToleranceAfter.seconds(), 0.5, 1e-6);
    m_Loader->SetPlaybackRate(0.0f);
    EXPECT_EQ(player->rate(), 0.0f) << "a rate of 0 pauses";
    EXPECT_EQ(player->lastToleranceBefore.seconds(), 0.0);
    EXPECT_EQ(player->lastToleranceAfter.seconds(), 0.0) << "and seeks exactly";
}

TEST_F(MediaLoader, SeeksReportTheirCompletionAndTheEndIsReported)
{
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    // Both tolerances are zero, so the seek has to land on 0.7 exactly and the current time must
    // give frame 7. The callback and its context belong to this one seek.
    m_Loader->SeekTo(avf::Time::Seconds(0.7, 1000), true, LoaderEvents::Seeked, &m_Events, avf::Time::Zero(),
                     avf::Time::Zero());
    EXPECT_TRUE(LoaderWaitFor([&] { return m_Events.seeks == 1; }));
    ExpectFrame(m_Loader->GetCurrentTime().seconds(), 7);
    // From 0.7 there are 0.3 seconds of clip left, about 0.15 seconds of real time at rate 2, well
    // within the wait.
    m_Loader->SetPlaybackRate(2.0f);
    m_Loader->Play();
    ASSERT_TRUE(LoaderWaitFor([&] { return m_Events.ended == 1; }));
    EXPECT_FALSE(m_Loader->IsPlaying()) << "paused at the end without looping";
    // Looping: the end seeks back to the start and is still reported.
    m_Loader->SetLoop(true);
    m_Loader->SeekTo(avf::Time::Seconds(0.9, 1000));
    m_Loader->Play();
    ASSERT_TRUE(LoaderWaitFor([&] { return m_Events.ended == 2; }));
    // The position was 0.9 or later before the end, so a time below 0.5 shows that the loop went
    // back to the start. The wait polls every millisecond, so little of the second round has
    // played by now.
    EXPECT_LT(m_Loader->GetCurrentTime().seconds(), 0.5);
}

TEST_F(MediaLoader, AfterStopOutputQueuedCompletionsCallNothing)
{
    ASSERT_TRUE(m_Loader->OpenWithURL(m_Clip.c_str()));
    // The output stops straight after the open, while its completions may still be on their way.
    m_Loader->StopOutput();
    EXPECT_TRUE(m_Loader->IsTerminated());
    LoaderSettle();
    // The pause between the two settles gives work that was queued late time to arrive, so the
    // zero counts below do not rest on checking too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LoaderSettle();
    EXPECT_EQ(m_Events.ready, 0);
    EXPECT_TRUE(m_Events.errors.empty());
    EXPECT_FALSE(m_Loader->IsReady());
}

TEST_F(MediaLoader, ASplitAlphaClipIsHalfAsWide)
{
    // The fixture's loader is replaced by one created with the second argument true. The old one
    // goes in the same order as in TearDown, which then releases the new one.
    m_Loader->StopOutput();
    LoaderSettle();
    m_Loader->Release();
    m_Loader = AVFoundationMediaLoader::Create(&m_Priv, true);
    m_Loader->SetReadyCallback(LoaderEvents::Ready, &m_Events);
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    // The stored picture is 64 wide and holds two halves side by side, so 64 / 2 = 32 is reported.
    EXPECT_EQ(m_Loader->GetWidth(), 32u);
    EXPECT_EQ(m_Loader->GetPixelFormat(), 1);
}

// A clip stored inside a larger file plays from its range through the resource loader.
TEST_F(MediaLoader, AClipInsideALargerFilePlaysTheSameFrames)
{
    const std::string clip = LoaderBytesOf(m_Clip);
    const std::string packed = (m_Folder / "packed.bin").string();
    // The clip lies between 5000 bytes of one filler and 321 of another, so a read that ignores
    // the offset or runs past the size meets bytes that are no clip. The unnamed stream closes at
    // the end of the statement, so the file is complete before it is opened.
    std::ofstream(packed, std::ios::binary) << std::string(5000, 'p') << clip << std::string(321, 'q');
    ASSERT_TRUE(m_Loader->OpenWithFile(packed.c_str(), 5000, clip.size()));
    // A scheme the system cannot load by itself makes the asset turn to the resource loader's
    // delegate, which reads from the range.
    EXPECT_EQ(m_Loader->GetAsset()->url().scheme(), "rovoriravu");
    ASSERT_TRUE(LoaderWaitFor([&] { return m_Events.ready > 0 || !m_Events.errors.empty(); }));
    ASSERT_TRUE(m_Loader->IsReady()) << m_Events.errors.at(0);
    EXPECT_EQ(m_Loader->GetWidth(), 64u);
    // Each time lies 0.02 seconds inside its frame, for example 4 * 0.1 + 0.02 = 0.42 for frame 4,
    // so rounding cannot tip it into the frame before.
    for (int frame : {0, 4, 8})
        ExpectFrame(frame * 0.1 + 0.02, frame);
    // A second range on a loader that has one fails and closes the loader.
    EXPECT_FALSE(m_Loader->OpenWithFile(packed.c_str(), 5000, clip.size()));
    EXPECT_EQ(m_Loader->GetStatus(), 0) << "the close after the failure resets the status";
    EXPECT_FALSE(m_Loader->HasDataProvider());
    EXPECT_EQ(m_Loader->GetAsset(), nullptr);
}

TEST_F(MediaLoader, UnopenableRangesFail)
{
    // With 100 bytes, offset 101 is the first one refused. An offset equal to the length is
    // allowed and gives an empty range, as the provider's own cases show. A size of 0 means up to
    // the end of the file.
    const std::string packed = (m_Folder / "small.bin").string();
    std::ofstream(packed, std::ios::binary) << std::string(100, 'x');
    EXPECT_FALSE(m_Loader->OpenWithFile((m_Folder / "missing.bin").string().c_str(), 0, 0));
    EXPECT_FALSE(m_Loader->HasDataProvider());
    EXPECT_FALSE(m_Loader->OpenWithFile("", 0, 0));
    // An offset past the end would make "to the end" a huge range.
    EXPECT_FALSE(m_Loader->OpenWithFile(packed.c_str(), 101, 0));
}

// The provider and the delegate's answers.

class VideoByteRange : public testing::Test
{
protected:
    VideoFilesInPlace m_Files;
    void SetUp() override
    {
        m_Path = (vfs::path(testing::TempDir()) / ("byte-range-" + std::to_string(getpid()) + ".bin")).string();
        // Byte i holds i * 7 + 3 in its low eight bits, so neighbouring bytes differ and the
        // pattern repeats after 256 bytes. A read that starts at a slightly wrong offset is
        // therefore noticed. Byte 1090, for example, is 7633 modulo 256 = 209.
        std::string bytes(400000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        std::ofstream(m_Path, std::ios::binary) << bytes;
        m_Bytes = bytes;
    }
    void TearDown() override
    {
        LoaderLeaveNoThreads();
        vfs::remove(m_Path);
    }
    std::string m_Path;
    std::string m_Bytes;
};

TEST_F(VideoByteRange, TheProviderReadsWithinItsRange)
{
    // Size 0 takes the rest of the file: 400000 - 1000 = 399000. Offset 400000 is the end itself
    // and opens as an empty range; 400001 lies past it, so Init fails and the size stays 0.
    const struct
    {
        uint64_t offset, size;
        bool opens;
        uint64_t expectedSize;
    } cases[] = {
        {0, 0, true, 400000}, {1000, 0, true, 399000}, {1000, 50, true, 50}, {400000, 0, true, 0}, {400001, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        VideoDataFileProvider* provider = PLIMO_NEW(VideoDataFileProvider, kMemVideo)();
        EXPECT_EQ(provider->Init(m_Path.c_str(), c.offset, c.size), c.opens) << c.offset << " " << c.size;
        EXPECT_EQ(provider->GetSize(), c.expectedSize) << c.offset << " " << c.size;
        provider->Release();
    }
    VideoDataFileProvider* provider = PLIMO_NEW(VideoDataFileProvider, kMemVideo)();
    ASSERT_TRUE(provider->Init(m_Path.c_str(), 1000, 100));
    uint8_t buffer[256];
    EXPECT_EQ(provider->GetPosition(), 0u);
    // Positions count from the start of the range, not of the file: position 90 is byte 1000 + 90
    // = 1090. Of the 50 bytes asked for, 100 - 90 = 10 remain, and the position moves to 100.
    // Reads at or past the end return 0.
    EXPECT_EQ(provider->ReadAt(90, 50, buffer), 10u) << "at most what is left of the range";
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(m_Bytes[1090]));
    EXPECT_EQ(provider->GetPosition(), 100u);
    EXPECT_EQ(provider->ReadAt(100, 50, buffer), 0u);
    EXPECT_EQ(provider->ReadAt(5000, 50, buffer), 0u);
    EXPECT_TRUE(provider->Seek(40));
    // Read goes on from the position Seek set: 100 - 40 = 60 bytes are left of the 256 asked for,
    // and the next Read finds nothing.
    EXPECT_EQ(provider->Read(256, buffer), 60u);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(m_Bytes[1040]));
    EXPECT_EQ(provider->Read(256, buffer), 0u);
    provider->Release();
    VideoDataFileProvider* unopened = PLIMO_NEW(VideoDataFileProvider, kMemVideo)();
    EXPECT_FALSE(unopened->Init((m_Path + ".missing").c_str(), 0, 0));
    EXPECT_EQ(unopened->ReadAt(0, 10, buffer), 0u);
    EXPECT_FALSE(unopened->Seek(0) && unopened->GetSize() != 0);
    unopened->Release();
}

TEST_F(VideoByteRange, TheDelegateAnswersInPoolBuffersUntilTheRequestIsServed)
{
    PlayerPriv priv;
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(&priv, false);
    // The open itself fails (the bytes are no clip), but the provider stays until the keys report it.
    ASSERT_TRUE(loader->OpenWithFile(m_Path.c_str(), 0, 0));
    avf::ResourceLoader& resources = loader->GetAsset()->resourceLoader();
    {
        // The URL is not the one the loader made for its asset. The delegate must answer false and
        // leave the request as it was, with no data and no length filled in.
        avf::LoadingRequest foreign(avf::URL::FromString("http://127.0.0.1/x"), true, 0, 100, nullptr);
        EXPECT_FALSE(loader->ShouldWaitForLoadingOfRequestedResource(resources, foreign));
        EXPECT_TRUE(foreign.responses().empty());
        EXPECT_EQ(foreign.contentInformationRequest()->contentLength, 0) << "left untouched";
    }
    const avf::URL url = loader->GetAsset()->url();
    {
        // A request for information alone gets the type, the full length and the support for
        // ranges. It is accepted but not yet finished by this call.
        avf::LoadingRequest information(url, true, 0, 0, nullptr);
        EXPECT_TRUE(loader->ShouldWaitForLoadingOfRequestedResource(resources, information));
        EXPECT_FALSE(information.isFinished());
        EXPECT_EQ(information.contentInformationRequest()->contentType, "public.mpeg-4");
        EXPECT_EQ(information.contentInformationRequest()->contentLength, 400000);
        EXPECT_TRUE(information.contentInformationRequest()->byteRangeAccessSupported);
    }
    {
        std::vector<uint8_t> out(300000);
        avf::LoadingRequest request(url, false, 50000, 300000, out.data());
        EXPECT_TRUE(loader->ShouldWaitForLoadingOfRequestedResource(resources, request));
        // The data comes in pieces of at most 131072 bytes: 300000 - 2 * 131072 = 37856 for the
        // last. Here the request is finished by the time the call returns.
        EXPECT_EQ(request.responses(), (std::vector<int64_t>{131072, 131072, 37856}));
        EXPECT_TRUE(request.isFinished());
        EXPECT_EQ(0, std::memcmp(out.data(), m_Bytes.data() + 50000, out.size()));
    }
    {
        // The offset equals the length, so there is nothing to read. The delegate refuses with
        // false and does not mark the request finished.
        avf::LoadingRequest pastTheEnd(url, false, 400000, 1000, nullptr);
        EXPECT_FALSE(loader->ShouldWaitForLoadingOfRequestedResource(resources, pastTheEnd));
        EXPECT_FALSE(pastTheEnd.isFinished());
    }
    loader->StopOutput();
    LoaderSettle();
    loader->Release();
    LoaderSettle();
}

// A close while a request is being served: the request keeps the provider until it ends.
TEST_F(VideoByteRange, ACloseDuringARequestLeavesTheProviderToIt)
{
    PlayerPriv priv;
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(&priv, false);
    ASSERT_TRUE(loader->OpenWithFile(m_Path.c_str(), 0, 0));
    // Close drops the loader's hold on the asset while the reader still uses its resource loader,
    // so the case keeps a reference of its own until the thread has joined.
    avf::URLAsset* asset = mtl::Retain(loader->GetAsset());
    const avf::URL url = asset->url();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i)
        {
            std::vector<uint8_t> out(200000);
            avf::LoadingRequest request(url, false, 0, 200000, out.data());
            // The result is not checked: a request made after the close may be refused, one under
            // way may complete. What counts is that all 50 return and that their provider lasts as
            // long as they need it.
            loader->ShouldWaitForLoadingOfRequestedResource(asset->resourceLoader(), request);
        }
        done = true;
    });
    // Gives the reader time to get into its requests before the close. The timing is not fixed, so
    // the case has to hold wherever the close falls.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    loader->Close();
    // The thread calls the loader and the asset, so it must end before either is released.
    reader.join();
    EXPECT_TRUE(done);
    asset->release();
    loader->StopOutput();
    LoaderSettle();
    loader->Release();
    LoaderSettle();
}

// The pool's ageing.

TEST(VideoReadBufferPool, IdleBuffersAgeOutTheSoonerTheMoreThereAre)
{
    // The more buffers idle, the fewer ticks they are kept: 1 lasts nine, 2 last eight, 9 last
    // one. Ten still get one tick, and eleven are freed at the first.
    const struct
    {
        int buffers;
        int ticksKept;
    } cases[] = {{1, 9}, {2, 8}, {9, 1}, {10, 1}, {11, 0}};
    for (const auto& c : cases)
    {
        VideoReadBufferPool pool(false);
        std::vector<uint8_t*> buffers;
        // All buffers are taken before one is given back. Releasing each in turn would let the
        // pool hand out the same buffer again, and the allocated count would stay at 1.
        for (int i = 0; i < c.buffers; ++i)
            buffers.push_back(pool.Acquire());
        for (uint8_t* buffer : buffers)
            pool.Release(buffer);
        EXPECT_EQ(pool.GetAllocatedCount(), static_cast<size_t>(c.buffers));
        for (int tick = 0; tick < c.ticksKept; ++tick)
        {
            pool.Age();
            EXPECT_EQ(pool.GetPooledCount(), static_cast<size_t>(c.buffers)) << c.buffers << " tick " << tick;
        }
        // One tick more than the table allows: the buffers go together, not one by one.
        pool.Age();
        EXPECT_EQ(pool.GetPooledCount(), 0u) << c.buffers;
        EXPECT_EQ(pool.GetFreedCount(), static_cast<size_t>(c.buffers));
    }
}

TEST(VideoReadBufferPool, NewestBuffersAreReusedFirst)
{
    VideoReadBufferPool pool(false);
    uint8_t* first = pool.Acquire();
    uint8_t* second = pool.Acquire();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    // The first is released before the second, so the pool must hand the second back first. The
    // allocated count of 2 afterwards shows that both came from the pool and not from new memory.
    pool.Release(first);
    pool.Release(second);
    EXPECT_EQ(pool.Acquire(), second);
    EXPECT_EQ(pool.Acquire(), first);
    EXPECT_EQ(pool.GetAllocatedCount(), 2u);
    pool.Release(first);
    pool.Release(second);
}

TEST(VideoReadBufferPool, TheTimerRunsWhileBuffersIdleAndStopsWhenTheyAreFreed)
{
    VideoReadBufferPool pool(true);
    EXPECT_FALSE(pool.HasTimer());
    // Eleven idle buffers go at the first tick, which comes at once.
    std::vector<uint8_t*> buffers;
    // Eleven is the smallest count in the ageing table that is freed at the first tick, so the
    // case does not have to sit through several of them.
    for (int i = 0; i < 11; ++i)
        buffers.push_back(pool.Acquire());
    for (uint8_t* buffer : buffers)
        pool.Release(buffer);
    // Both parts are needed: an empty pool alone would not show that the timer stopped as well.
    EXPECT_TRUE(LoaderWaitFor([&] { return pool.GetPooledCount() == 0 && !pool.HasTimer(); }, 3.0));
    EXPECT_EQ(pool.GetFreedCount(), 11u);
}

TEST(VideoReadBufferPool, ManyThreadsAcquireReleaseAndAgeTogether)
{
    VideoReadBufferPool pool(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 500; ++i)
            {
                uint8_t* buffer = pool.Acquire();
                // Writing the first and last byte touches both ends of the buffer, so one that is
                // too small or already freed can show up under a memory checker.
                buffer[0] = static_cast<uint8_t>(t);
                buffer[VideoReadBufferPool::kBufferSize - 1] = static_cast<uint8_t>(i);
                pool.Release(buffer);
                // Each thread ages the pool at every fiftieth round, ten times in its 500, so
                // buffers are freed while other threads acquire and release.
                if (i % 50 == 0)
                    pool.Age();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // How many buffers were made depends on the timing, but once all are returned, those made
    // minus those freed must be the ones in the pool. A buffer lost or counted twice breaks this.
    EXPECT_EQ(pool.GetAllocatedCount() - pool.GetFreedCount(), pool.GetPooledCount());
}
} // namespace

namespace
{
// The keys load, then the file goes before the item opens it: the item fails, which is a decoding error
// that leaves the status alone.
TEST_F(MediaLoader, AFileGoneBeforeItsItemOpensIsADecodingError)
{
    const std::string doomed = (m_Folder / "doomed.mov").string();
    vfs::copy_file(m_Clip, doomed);
    ASSERT_TRUE(m_Loader->OpenWithURL(doomed.c_str()));
    // Waits for the keys to load on the global queues but leaves the main queue alone, so the
    // completion that goes on to the item is still pending. Draining here would let the item open
    // the file before it is removed.
    dispatch::WaitForGlobalQueues();
    vfs::remove(doomed);
    ASSERT_TRUE(LoaderWaitFor([&] { return !m_Events.errors.empty(); }));
    const std::string url = avf::URL::FileURL(doomed).absoluteString();
    // rfind with position 0 tests for a prefix. The text after the line break is the cause of the
    // failure and is left open.
    EXPECT_EQ(m_Events.errors[0].rfind("Error decoding " + url + "\n", 0), 0u) << m_Events.errors[0];
    EXPECT_EQ(m_Loader->GetStatus(), 0);
    EXPECT_FALSE(m_Loader->IsReady());
}
} // namespace

namespace
{
TEST_F(MediaLoader, AClipWithoutVideoIsReported)
{
    const std::string tone = (m_Folder / "tone.mov").string();
    ClipSettings settings;
    // The file is a sound clip with sound alone, so its keys load and the error comes from the
    // missing video track, not from the load.
    settings.video = false;
    std::string error;
    ASSERT_TRUE(WriteClip(tone, settings, error)) << error;
    ASSERT_TRUE(m_Loader->OpenWithURL(tone.c_str()));
    ASSERT_TRUE(LoaderWaitFor([&] { return !m_Events.errors.empty(); }));
    EXPECT_EQ(m_Events.errors[0], "No video tracks found in " + avf::URL::FileURL(tone).absoluteString());
    EXPECT_FALSE(m_Loader->IsReady());
    EXPECT_EQ(m_Loader->GetWidth(), 0u);
}
} // namespace

namespace
{
// Joins the captured messages of one type and ends each with a bar. Comparing with a single
// message and its bar therefore also checks that there was exactly one, and an empty string means
// there was none.
std::string LoaderMessagesOf(const LogCapture& log, LogType type)
{
    std::string messages;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.logType == type)
            messages += entry.message + "|";
    return messages;
}

// What cannot be opened ends in the load error, naming the URL as the loader made it.
TEST_F(MediaLoader, MissingFilesNonMediaAndUnreachableURLsFailToLoad)
{
    const std::string notMedia = (m_Folder / "notes.mov").string();
    std::ofstream(notMedia) << "these are not the bytes of a clip\n";
    const std::string missing = (m_Folder / "missing.mov").string();
    // The error quotes the URL the loader made, not the text it was given: a plain path comes back
    // as a file URL, while the http address stays as it is.
    const struct
    {
        std::string opened;
        std::string named;
    } cases[] = {{missing, avf::URL::FileURL(missing).absoluteString()},
                 {notMedia, avf::URL::FileURL(notMedia).absoluteString()},
                 {"http://127.0.0.1:9/clip.mov", "http://127.0.0.1:9/clip.mov"}};
    for (const auto& c : cases)
    {
        m_Events.errors.clear();
        ASSERT_TRUE(m_Loader->OpenWithURL(c.opened.c_str())) << c.opened;
        // The wait is longer than the default five seconds because the tracks key is tried several
        // times before the error is reported.
        ASSERT_TRUE(LoaderWaitFor([&] { return !m_Events.errors.empty(); }, 20.0)) << c.opened;
        EXPECT_EQ(m_Events.errors, (std::vector<std::string>{"Player failed to load \"" + c.named + "\""}));
        EXPECT_EQ(m_Loader->GetStatus(), 2) << c.opened;
        EXPECT_FALSE(m_Loader->IsReady()) << c.opened;
        m_Loader->Close();
        LoaderSettle();
        // Closing lets the callbacks go.
        m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
    }
}

// A clip whose pictures do not decode still opens (its container is sound): the loader warns that it
// may not be playable and goes on to readiness, with no frame to give.
TEST_F(MediaLoader, AClipWhosePicturesDoNotDecodeIsWarnedOf)
{
    // Each picture's bytes after its start-of-image marker are wiped to its end.
    std::string bytes = LoaderBytesOf(m_Clip);
    size_t broken = 0;
    // The search goes by the three bytes a picture starts with, and wiping begins after the first
    // two and stops before the end marker. No byte is added or removed, so the offsets in the
    // container's index still fit.
    for (size_t at = bytes.find("\xff\xd8\xff"); at != std::string::npos; at = bytes.find("\xff\xd8\xff", at + 2))
    {
        const size_t end = bytes.find("\xff\xd9", at + 2);
        if (end == std::string::npos)
            break;
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\0');
        ++broken;
    }
    // One second at 10 frames a second is ten pictures. Fewer hits would leave some of them able
    // to decode.
    ASSERT_GE(broken, 10u) << "every picture";
    const std::string damaged = (m_Folder / "damaged.mov").string();
    std::ofstream(damaged, std::ios::binary) << bytes;
    // Created before the open, so a warning given while loading is captured.
    LogCapture log;
    ASSERT_TRUE(OpenAndWait(damaged.c_str())) << (m_Events.errors.empty() ? "" : m_Events.errors[0]);
    EXPECT_EQ(LoaderMessagesOf(log, kLogTypeWarning), "Video may not be playable.|");
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(avf::Time::Seconds(0.3, 1000)), nullptr);
    // The whole clip opens without the warning.
    m_Loader->Close();
    LoaderSettle();
    LogCapture clean;
    // The count is cleared and the callbacks set again, as the close before this dropped them.
    m_Events.ready = 0;
    m_Loader->SetReadyCallback(LoaderEvents::Ready, &m_Events);
    m_Loader->SetErrorCallback(LoaderEvents::Error, &m_Events);
    ASSERT_TRUE(OpenAndWait(m_Clip.c_str()));
    EXPECT_EQ(LoaderMessagesOf(clean, kLogTypeWarning), "");
}

// A clip cut short (its index first, its samples ending at half) stalls where the pictures run out:
// the loader warns once with the time and seeks exactly there.
TEST_F(MediaLoader, AClipCutShortStallsWhereItsPicturesEnd)
{
    ClipSettings settings;
    // With the index at the front, cutting the file at half leaves it whole. At the end it would
    // be cut away, and the clip would fail to open instead of stalling.
    settings.indexFirst = true;
    const std::string whole = (m_Folder / "whole.mov").string();
    std::string error;
    ASSERT_TRUE(WriteClip(whole, settings, error)) << error;
    const std::string bytes = LoaderBytesOf(whole);
    const std::string cut = (m_Folder / "cut.mov").string();
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    LogCapture log;
    ASSERT_TRUE(OpenAndWait(cut.c_str())) << (m_Events.errors.empty() ? "" : m_Events.errors[0]);
    m_Loader->Play();
    // Taken after Play, so a higher count later shows a seek the loader made by itself.
    const int seeksBefore = m_Loader->GetPlayer()->seekCount;
    const std::string prefix = "Video playback stalled at ";
    const std::string suffix = "s. Forcing resume.\n\nUnable to maintain real-time playback of clip.";
    // Each round asks for the frame at the current time, as a renderer would, and releases it,
    // until the warning shows up in the log.
    ASSERT_TRUE(LoaderWaitFor([&] {
        mtl::Release(m_Loader->CopyPixelBufferForItemTime(m_Loader->GetCurrentTime()));
        return LoaderMessagesOf(log, kLogTypeWarning).find(prefix) != std::string::npos;
    }, 10.0));
    const std::string warnings = LoaderMessagesOf(log, kLogTypeWarning);
    const size_t at = warnings.find(prefix);
    const size_t end = warnings.find(suffix, at);
    ASSERT_NE(end, std::string::npos) << warnings;
    // The time is the text between the prefix and the suffix. Half of the bytes is not exactly
    // half of the clip, so the stall may lie anywhere between 0.15 and 0.9 seconds.
    const double stalledAt = std::atof(warnings.substr(at + prefix.size(), end - at - prefix.size()).c_str());
    EXPECT_GT(stalledAt, 0.15) << warnings;
    EXPECT_LT(stalledAt, 0.9) << warnings;
    // Searches on from the end of the first warning, so a second stall report would be found.
    EXPECT_EQ(warnings.find(prefix, end), std::string::npos) << "once: " << warnings;
    EXPECT_GT(m_Loader->GetPlayer()->seekCount, seeksBefore);
    // The slack of 0.006 seconds leaves room for rounding in the printed time.
    EXPECT_NEAR(m_Loader->GetPlayer()->lastSeekTime.seconds(), stalledAt, 0.006);
}
} // namespace

namespace
{
// A clip served over HTTP from the test server: an http URL loads no duration key, and the frames come
// by time as from a file.
TEST_F(MediaLoader, AClipOverHttpFromTheTestServerGivesItsFrames)
{
    ClipSettings settings;
    settings.indexFirst = true;
    settings.toneHertz = 0;
    const std::string served = (m_Folder / "served.mov").string();
    std::string error;
    ASSERT_TRUE(WriteClip(served, settings, error)) << error;
    LoopbackHttpServer server;
    LoopbackRoute route;
    route.path = "/clips/served.mov";
    route.headers = {{"Content-Type", "video/quicktime"}};
    route.body = LoaderBytesOf(served);
    server.AddRoute(route);
    LoopbackHttpServer::Limits limits;
    limits.maxConnections = 16;
    // The server's 30 seconds are well above the 5 the open waits for, so its limit does not end
    // the case first.
    limits.deadlineMs = 30000;
    ASSERT_TRUE(server.Start(limits));
    const std::string url = server.URL("/clips/served.mov");
    ASSERT_TRUE(OpenAndWait(url.c_str())) << (m_Events.errors.empty() ? "" : m_Events.errors[0]);
    EXPECT_EQ(m_Loader->GetLoadingKeys(), (std::vector<std::string>{"tracks", "playable"}));
    EXPECT_EQ(m_Loader->GetAsset()->url().absoluteString(), url);
    EXPECT_EQ(m_Loader->GetWidth(), 64u);
    ExpectFrame(0.0, 0);
    ExpectFrame(0.35, 3);
    ExpectFrame(0.75, 7);
    const std::vector<LoopbackRequest> requests = server.Requests();
    // How many requests the clip takes is left open. There must be at least one, and each must
    // name the route, which shows that the frames came through the server.
    ASSERT_FALSE(requests.empty());
    for (const LoopbackRequest& request : requests)
        EXPECT_EQ(request.target, "/clips/served.mov");
    // The clip is closed and its queued work finished before the server stops, so no request is
    // cut off midway.
    m_Loader->Close();
    LoaderSettle();
    server.Stop();
}
} // namespace
