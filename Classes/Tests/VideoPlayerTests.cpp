/*
 * Drives the in-view player, the full-screen playbacks and the media loader by hand on the test
 * thread, mostly with short clips written to the temp directory first. A load only begins the
 * work, so a test drains the main queue until a delegate count, a ready flag or a changed pointer
 * shows the outcome, and reads the state after that. Full-screen playbacks begin on a run loop
 * turn and are tracked by a global current pointer that the test sets and finishing clears.
 * Queues, run loop and those globals are shared by the process, so cases that start playback
 * finish by settling them and stopping the global queues.
 */
#include "Classes/Video/AVFoundationMediaLoader.h"
#include "Classes/Video/FullScreenMovie.h"
#include "Classes/Video/VideoPlayer.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Dispatch/DrainUntil.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"
#include "Tools/ClipWriter/ClipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The in-view player, the full-screen playbacks' pieces that need no running player, and the loader's
// direct audio tracks.

namespace
{
namespace pfs = std::filesystem;


// Declared ahead because the http case uses it before its definition in the second unnamed
// namespace block; both blocks are one namespace, so the two name the same function.
void SettleVideo();

// Counts callbacks instead of keeping a flag, so a wait can poll for the first one and a check can
// tell one report from two.
struct PlayerNotes : VideoPlayerDelegate
{
    int ready = 0, finished = 0, errors = 0;
    void OnPlayerReady() override { ++ready; }
    void OnPlayerDidFinishPlayingVideo() override { ++finished; }
    void OnPlayerError(const char*) override { ++errors; }
};

class InViewPlayer : public testing::Test
{
protected:
    // The process id in the folder name keeps test processes that run side by side from writing
    // over each other's clips.
    void SetUp() override
    {
        m_Folder = pfs::path(testing::TempDir()) / ("in-view-player-" + std::to_string(getpid()));
        pfs::create_directories(m_Folder);
        for (const char* name : {"a.mov", "b.mov"})
        {
            std::string error;
            ASSERT_TRUE(WriteClip((m_Folder / name).string(), ClipSettings(), error)) << error;
        }
        m_Player.delegate = &m_Notes;
    }
    // Order matters: unloading comes first so the player asks for nothing new, then background
    // work ends, then whatever it posted to the main queue runs. The folder goes last because that
    // work may still read the clips.
    void TearDown() override
    {
        m_Player.UnloadPlayer();
        dispatch::WaitForGlobalQueues();
        dispatch::DrainMainQueue();
        // A process-wide flag that the route change case raises; left set, it would carry over
        // into the next case's player.
        VideoAudioRouteChanged = false;
        dispatch::StopGlobalQueues();
        pfs::remove_all(m_Folder);
    }
    avf::URL Clip(const char* name) const { return avf::URL::FileURL((m_Folder / name).string()); }

    pfs::path m_Folder;
    // Declared before the player, which points at it, so it is destroyed after the player.
    PlayerNotes m_Notes;
    VideoPlayer m_Player;
};

TEST_F(InViewPlayer, PlaysOnlyOnceReadyAndASecondURLBecomesCurrent)
{
    int blocks = 0;
    // The block captures nothing and reaches the counter through the context pointer; the count
    // shows whether it ran as well as what the call returned.
    auto block = [](VideoPlayer&, void* c) {
        ++*static_cast<int*>(c);
        return true;
    };
    EXPECT_FALSE(m_Player.PlayWithPrepareBlock(block, &blocks)) << "not ready";
    EXPECT_EQ(blocks, 0);
    ASSERT_TRUE(m_Player.LoadVideo(Clip("a.mov")));
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Notes.ready == 1; }));
    // Default clip settings give a picture 64 wide and one second of video; the tolerance absorbs
    // the conversion of the duration to float.
    EXPECT_EQ(m_Player.VideoSize().width, 64);
    EXPECT_NEAR(m_Player.DurationSeconds(), 1.0f, 1e-3);
    EXPECT_TRUE(m_Player.PlayWithPrepareBlock(block, &blocks));
    EXPECT_EQ(blocks, 1);
    EXPECT_TRUE(m_Player.IsPlaying());
    // Kept for comparison only. The second load replaces this item, so the pointer must not be
    // followed afterwards.
    avf::PlayerItem* first = m_Player.playerItem();
    ASSERT_TRUE(m_Player.LoadVideo(Clip("b.mov")));
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Player.playerItem() != first; }));
    EXPECT_EQ(m_Player.player()->currentItem(), m_Player.playerItem());
    EXPECT_TRUE(m_Player.playerItem()->asset()->url().absoluteString().find("b.mov") != std::string::npos);
}

TEST_F(InViewPlayer, SeeksGoByWholeSeconds)
{
    ASSERT_TRUE(m_Player.LoadVideo(Clip("a.mov")));
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Notes.ready == 1; }));
    // The fraction is cut off, not rounded: 0.8 becomes 0/1 where rounding would give 1, and 1.7
    // becomes 1/1 where rounding would give 2.
    m_Player.SeekTo(0.8f);
    EXPECT_EQ(m_Player.player()->lastSeekTime, avf::Time::Make(0, 1)) << "a fraction of a second does not reach the player";
    m_Player.SeekTo(1.7f);
    EXPECT_EQ(m_Player.player()->lastSeekTime.value, 1);
    EXPECT_EQ(m_Player.player()->lastSeekTime.timescale, 1);
}

// The texture path reads a sample only when the player's time moves, and a route change restarts a
// paused player.
TEST_F(InViewPlayer, TheTexturePathReadsOnlyWhenTheTimeMoves)
{
    ASSERT_TRUE(m_Player.LoadVideo(Clip("a.mov")));
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Notes.ready == 1; }));
    ASSERT_TRUE(m_Player.PlayToTexture());
    // Paused so that the time stands still; otherwise the second texture request below could fall
    // on a later time and read more samples.
    m_Player.Pause();
    // Unlike SeekTo this keeps the fraction: 0.45 at a timescale of 1000 is 450/1000, whereas
    // whole seconds would land on 0 with no earlier frames to pass.
    m_Player.SeekToTimestamp(avf::Time::Seconds(0.45, 1000));
    dispatch::DrainMainQueue();
    const intptr_t first = m_Player.CurFrameTexture();
    const int read = m_Player.samplesRead();
    EXPECT_GE(read, 5) << "the frames up to the time are passed";
    EXPECT_EQ(m_Player.CurFrameTexture(), first);
    EXPECT_EQ(m_Player.samplesRead(), read) << "the same time reads nothing";
    EXPECT_EQ(m_Player.player()->rate(), 0.0f);
    // The flag is checked with no queue drained in between, so the observer has to run inside the
    // post. The restart is looked for only after one more texture request.
    uikit::NotificationCenter::Default().Post(mediaplayer::kAVAudioSessionRouteChangeNotification, nullptr);
    EXPECT_TRUE(VideoAudioRouteChanged);
    m_Player.CurFrameTexture();
    EXPECT_EQ(m_Player.player()->rate(), 1.0f) << "a paused player plays again after a route change";
}

TEST_F(InViewPlayer, AnUnloadableClipIsReportedToTheDelegate)
{
    // True here means that the load was begun, not that the file exists; the failure arrives later
    // through the delegate, while the main queue is drained.
    ASSERT_TRUE(m_Player.LoadVideo(Clip("missing.mov")));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Notes.errors == 1; }));
    const std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the message is left open.
    EXPECT_EQ(printed.rfind("[prepareAsset]Error: ", 0), 0u) << printed;
    EXPECT_FALSE(m_Player.ReadyToPlay());
}

// A clip over http from the test server gets ready and plays as a bare player, but not into a texture:
// the reader needs a file.
TEST_F(InViewPlayer, AClipOverHttpIsRefusedToATexture)
{
    ClipSettings settings;
    settings.indexFirst = true;
    // A tone of zero leaves the audio track out, which the silent clip case of the loader relies
    // on too.
    settings.toneHertz = 0;
    std::string error;
    ASSERT_TRUE(WriteClip((m_Folder / "served.mov").string(), settings, error)) << error;
    std::ifstream in(m_Folder / "served.mov", std::ios::binary);
    LoopbackRoute route;
    route.path = "/served.mov";
    route.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    LoopbackHttpServer server;
    server.AddRoute(route);
    LoopbackHttpServer::Limits limits;
    limits.maxConnections = 16;
    // Longer than the 20 second wait below, so a stalled load ends in the failed wait before the
    // server's deadline is reached.
    limits.deadlineMs = 30000;
    ASSERT_TRUE(server.Start(limits));
    ASSERT_TRUE(m_Player.LoadVideo(avf::URL::FromString(server.URL("/served.mov"))));
    // An error ends the wait as well, so a failed load shows at once in the next check instead of
    // using up the whole timeout.
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return m_Notes.ready == 1 || m_Notes.errors > 0; },
                                              std::chrono::seconds(20)));
    // Must be zero here so that the single error counted after PlayToTexture can be put down to
    // the refusal.
    ASSERT_EQ(m_Notes.errors, 0);
    EXPECT_EQ(m_Player.VideoSize().width, 64);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_Player.PlayToTexture());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_EQ(m_Notes.errors, 1);
    EXPECT_FALSE(m_Player.IsPlaying());
    EXPECT_EQ(m_Player.CurFrameTexture(), 0);
    EXPECT_TRUE(m_Player.PlayVideoPlayer()) << "as a bare player it plays";
    // The player lets go of the served clip and pending work runs out while the server still
    // answers; stopping the server first could turn a late request into an error. TearDown unloads
    // again, so a second unload has to be harmless.
    m_Player.UnloadPlayer();
    SettleVideo();
    server.Stop();
}

TEST(VideoAspectFill, OnlyAClipOfTheScreensShapeSwitchesToFill)
{
    const struct
    {
        // The ratio of width to height decides, not the size: 1280/720 and 1920/1080 are both
        // 1.78, so they fill, while 1440/1080 is 1.33 and 1920/800 is 2.4. 64/32 is 2 against
        // 1.775 for 1136/640, and an empty video size must answer false despite its zero height.
        uikit::Size video, screen;
        bool fill;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}, true},  {{1280, 720}, {1920, 1080}, true}, {{1440, 1080}, {1920, 1080}, false},
        {{1920, 800}, {1920, 1080}, false}, {{64, 32}, {1136, 640}, false},     {{0, 0}, {1920, 1080}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x" << c.screen.height;
}

TEST(VideoCancelView, OnlyAnEndedTouchCancels)
{
    int cancels = 0;
    CancelOnTouchView view([](void* c) { ++*static_cast<int*>(c); }, &cancels);
    uikit::View parent({0, 0, 100, 100});
    // Stands in as the superview and counts the touches passed up to it, so a touch that the
    // cancel view fails to consume becomes visible.
    struct ParentSeesTouches : uikit::View
    {
        ParentSeesTouches() : uikit::View({0, 0, 10, 10}) {}
        bool HandleTouches(const uikit::TouchSet&, const uikit::Event&) override
        {
            ++seen;
            return true;
        }
        int seen = 0;
    } root;
    root.AddSubview(&view);
    uikit::Touch* touch = uikit::Touch::Create(&view);
    uikit::TouchSet touches(kMemDefault);
    touches.push_back(touch);
    // One touch object is reused with its phase changed, and the count is checked after each
    // delivery, so a failure names the phase that cancelled too early.
    for (int32_t phase : {0, 1, 4})
    {
        touch->phase = phase;
        uikit::DeliverTouches(touches, {&touches});
        EXPECT_EQ(cancels, 0) << phase;
    }
    touch->phase = 3;
    uikit::DeliverTouches(touches, {&touches});
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(root.seen, 0) << "the touches stop at the cancel view";
    touch->Release();
    // Both views are locals and root is destroyed first, so the link is undone while both still
    // exist.
    view.RemoveFromSuperview();
}

// The playback as the start entry makes it, before and after its start on the next turn (without the
// engine's main thread the pause is only warned of: the player's cases show it).
TEST(VideoFullScreen, TheAVKitControllerHasNoPictureInPictureAndTheStatusBarFollowsTheControls)
{
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());
    for (const bool controls : {true, false})
    {
        // The path leads nowhere on purpose: the controller and the cancel view are made by the
        // start itself and need no loaded clip.
        AVKitVideoPlayback* playback = new AVKitVideoPlayback(avf::URL::FileURL("/nonexistent/clip.mov"), avkit::Colour(),
                                                              controls, avkit::kVideoGravityResizeAspect, true);
        CurrentAVKitVideoPlayback = playback;
        uikit::RunLoop::Main().RunOneTurn();
        ASSERT_NE(playback->videoViewController(), nullptr);
        EXPECT_FALSE(playback->videoViewController()->allowsPictureInPicturePlayback);
        EXPECT_EQ(playback->videoViewController()->PrefersStatusBarHidden(), !controls);
        ASSERT_NE(playback->cancelOnTouchView(), nullptr);
        EXPECT_EQ(playback->cancelOnTouchView()->superview(), playback->videoViewController()->view);
        // Finish clears the global and drops the controller at once, but the object lives until a
        // later run loop turn, so it may still be read here and not after SettleVideo.
        playback->Finish();
        EXPECT_EQ(CurrentAVKitVideoPlayback, nullptr);
        EXPECT_EQ(playback->videoViewController(), nullptr);
        // A second finish frees nothing twice (the pause itself is the player's case).
        playback->Finish();
        // The finished playback frees itself on the next turn.
        SettleVideo();
    }
}

// Direct tracks: an enabled track without a source plays through the player with a volume and mute of
// its own; indices at or past the end answer the defaults.
class LoaderDirectAudio : public testing::Test
{
protected:
    void SetUp() override
    {
        // The file system is shared by the process: it is created only if none exists, and only
        // the fixture that created it destroys it.
        m_Made = GetFileSystem() == nullptr;
        if (m_Made)
            CreateFileSystem();
        m_Path = (pfs::path(testing::TempDir()) / ("direct-audio-" + std::to_string(getpid()) + ".mov")).string();
        std::string error;
        ASSERT_TRUE(WriteClip(m_Path, ClipSettings(), error)) << error;
        // Set before the loader is created, as the loader is handed m_Priv and reaches the track
        // settings through it. Both members outlive the loader, which TearDown releases.
        m_Priv.playback = &m_Playback;
        m_Loader = AVFoundationMediaLoader::Create(&m_Priv, false);
    }
    void TearDown() override
    {
        m_Loader->StopOutput();
        // Background work can post to the main queue, and what runs there can start more
        // background work, so one pass might leave some behind. The loader is released only after
        // these rounds.
        for (int i = 0; i < 3; ++i)
        {
            dispatch::WaitForGlobalQueues();
            dispatch::DrainMainQueue();
        }
        m_Loader->Release();
        dispatch::StopGlobalQueues();
        pfs::remove(m_Path);
        if (m_Made)
            DestroyFileSystem();
    }
    // Track settings have to be made before this call. A refused open returns false at once;
    // otherwise it waits until the loader is ready.
    bool Open()
    {
        return m_Loader->OpenWithURL(m_Path.c_str()) && dispatch::DrainMainQueueUntil([&] { return m_Loader->IsReady(); });
    }
    bool m_Made = false;
    std::string m_Path;
    AVFoundationVideoPlayback m_Playback;
    PlayerPriv m_Priv;
    AVFoundationMediaLoader* m_Loader = nullptr;
};

TEST_F(LoaderDirectAudio, ADisabledTrackIsSwitchedOffAndMakesNoDirectEntries)
{
    m_Playback.SetAudioTrack(0, nullptr, false);
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_Loader->GetNumAudioTracks(), 1u);
    EXPECT_EQ(m_Loader->GetNumAudioChannels(0), 2u);
    EXPECT_EQ(m_Loader->GetNumAudioChannels(1), 0u);
    EXPECT_EQ(m_Loader->GetAudioLanguageCode(3), "");
    EXPECT_TRUE(m_Loader->GetDirectAudioInfos().empty());
    EXPECT_EQ(m_Loader->GetAudioTaps()[0], nullptr);
    // The item lists the video track as well, so only audio tracks are expected to be off.
    for (const avf::PlayerItemTrack& track : m_Loader->GetPlayerItem()->tracks())
        if (track.assetTrack->mediaType == avf::kMediaTypeAudio)
            EXPECT_FALSE(track.enabled);
    EXPECT_FALSE(m_Loader->GetDirectAudioMute(0)) << "no entries: the default";
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 0.0f);
}

TEST_F(LoaderDirectAudio, VolumeAndMuteOfADirectTrack)
{
    m_Playback.SetAudioTrack(0, nullptr, true);
    ASSERT_TRUE(Open());
    ASSERT_EQ(m_Loader->GetDirectAudioInfos().size(), 1u);
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 1.0f);
    EXPECT_FALSE(m_Loader->GetDirectAudioMute(0));
    // There is one entry, so index 1 equals the size and must already count as out of range.
    EXPECT_FALSE(m_Loader->GetDirectAudioMute(1)) << "the index at the end";
    EXPECT_TRUE(m_Loader->GetPlayerItem()->audioMix().inputParameters.empty()) << "no tap for a direct track";
    // The mix stays empty until a setting is changed. Muting is carried out as a mix volume of 0,
    // while the track's own volume is kept apart, which is why the getter and the mix differ
    // below.
    m_Loader->SetDirectAudioMute(true, 0);
    ASSERT_EQ(m_Loader->GetPlayerItem()->audioMix().inputParameters.size(), 1u);
    EXPECT_EQ(m_Loader->GetPlayerItem()->audioMix().inputParameters[0].volume, 0.0f);
    // While muted a new volume is only stored; unmuting applies it.
    m_Loader->SetDirectAudioVolume(0.25f, 0);
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 0.25f);
    EXPECT_EQ(m_Loader->GetPlayerItem()->audioMix().inputParameters[0].volume, 0.0f);
    m_Loader->SetDirectAudioMute(false, 0);
    EXPECT_EQ(m_Loader->GetPlayerItem()->audioMix().inputParameters[0].volume, 0.25f);
    m_Loader->SetDirectAudioVolume(0.5f, 1);
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(1), 0.0f) << "out of range: nothing";
    // The entries survive a close.
    m_Loader->Close();
    EXPECT_EQ(m_Loader->GetDirectAudioVolume(0), 0.25f);
}

TEST_F(LoaderDirectAudio, AClipWithoutAudioConfiguresNothing)
{
    ClipSettings silent;
    silent.toneHertz = 0;
    std::string error;
    // Overwrites the clip from SetUp at the same path, so it has to happen before Open. Track 0 is
    // enabled although the clip has no such track, and that must produce no entry.
    ASSERT_TRUE(WriteClip(m_Path, silent, error)) << error;
    m_Playback.SetAudioTrack(0, nullptr, true);
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_Loader->GetNumAudioTracks(), 0u);
    EXPECT_TRUE(m_Loader->GetDirectAudioInfos().empty());
}
} // namespace

namespace
{
// A clip of the given size in the scratch folder; removed with the object.
struct ScratchClip
{
    ScratchClip(const char* name, int width, int height)
        : path((pfs::path(testing::TempDir()) / (std::to_string(getpid()) + name)).string())
    {
        ClipSettings settings;
        settings.width = width;
        settings.height = height;
        std::string error;
        // A fatal assertion returns from the function, which a constructor does not allow, so a
        // failed write is recorded and the test goes on.
        EXPECT_TRUE(WriteClip(path, settings, error)) << error;
    }
    ~ScratchClip() { pfs::remove(path); }
    std::string path;
};

// Each round runs a run loop turn, then background work, then the main queue, so that work handed
// from one to the next is picked up. The turn also lets a finished playback free itself, so
// pointers to it are dead after this call.
void SettleVideo()
{
    for (int i = 0; i < 3; ++i)
    {
        uikit::RunLoop::Main().RunOneTurn();
        dispatch::WaitForGlobalQueues();
        dispatch::DrainMainQueue();
    }
    // No media thread stays behind for a later case.
    dispatch::StopGlobalQueues();
}
} // namespace

// Asked to fit, a clip of the screen's own shape fills it; a 4:3 clip on the same screen stays fitted.
TEST(VideoFullScreen, AspectFitBecomesFillOnlyForAClipOfTheScreensShape)
{
    const uikit::Size screen = uikit::Screen::Main().bounds().size();
    // The screen's shape at a small size (1136 x 640 is 71:40).
    const int height = 80;
    // Adding 0.5 before the cast rounds to the nearest pixel: for 1136 x 640, 1136 * 80 / 640 is
    // 142, and 142/80 is exactly the screen's 1.775.
    const int width = static_cast<int>(screen.width * height / screen.height + 0.5);
    ScratchClip same("-same-shape.mov", width, height), narrow("-four-three.mov", 64, 48);
    ASSERT_TRUE(VideoPlayer::CheckScalingModeAspectFill({double(width), double(height)}, screen));
    const struct
    {
        const std::string& path;
        const char* gravity;
    } cases[] = {{same.path, avkit::kVideoGravityResizeAspectFill}, {narrow.path, avkit::kVideoGravityResizeAspect}};
    for (const auto& c : cases)
    {
        AVKitVideoPlayback* playback = new AVKitVideoPlayback(avf::URL::FileURL(c.path), avkit::Colour(), false,
                                                              avkit::kVideoGravityResizeAspect, false);
        CurrentAVKitVideoPlayback = playback;
        uikit::RunLoop::Main().RunOneTurn();
        // The controller gets its player only once the clip has loaded. The gravity is compared
        // after that, because the choice depends on the clip's size, which is not known at the
        // start.
        ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return playback->videoViewController()->player() != nullptr; })) << c.path;
        EXPECT_EQ(playback->videoGravity(), c.gravity) << c.path;
        EXPECT_EQ(playback->videoViewController()->videoGravity, c.gravity) << c.path;
        EXPECT_TRUE(playback->videoPlayer()->IsPlaying());
        playback->Finish();
        SettleVideo();
    }
}

// The movie player's way: a movie whose source turns out unknown finishes at once; one that plays gets
// aspect fill for the screen's shape and ends with its clip.
TEST(VideoFullScreen, TheMoviePlayerFinishesOnAnUnknownSourceAndAtTheEnd)
{
    MPVideoPlayback* missing = new MPVideoPlayback(avf::URL::FileURL("/nonexistent/movie.mov"), avkit::Colour(),
                                                   mediaplayer::kMovieControlStyleNone, 1, false);
    CurrentMPVideoPlayback = missing;
    uikit::RunLoop::Main().RunOneTurn();
    ASSERT_NE(missing->moviePlayer(), nullptr);
    // Nobody calls Finish here: the playback ends itself while the queue is drained, and the
    // cleared global is the sign of it.
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return CurrentMPVideoPlayback == nullptr; }));
    SettleVideo();

    const uikit::Size screen = uikit::Screen::Main().bounds().size();
    ScratchClip clip("-movie-player.mov", static_cast<int>(screen.width * 80 / screen.height + 0.5), 80);
    // The scaling mode passed in is 1, fit; the clip has the screen's shape, so the checks below
    // expect it to have become 2, fill.
    MPVideoPlayback* playing =
        new MPVideoPlayback(avf::URL::FileURL(clip.path), avkit::Colour(), mediaplayer::kMovieControlStyleNone, 1, true);
    CurrentMPVideoPlayback = playing;
    uikit::RunLoop::Main().RunOneTurn();
    ASSERT_NE(playing->cancelOnTouchView(), nullptr);
    // The nesting is the reverse of the AVKit playback: here the movie's view sits inside the
    // cancel view, there the cancel view sits inside the controller's view.
    EXPECT_EQ(playing->moviePlayer()->view()->superview(), playing->cancelOnTouchView());
    // The player is tested for null before its rate is read, since a playback that finishes during
    // the wait may have dropped it.
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return playing->moviePlayer() != nullptr && playing->moviePlayer()->rate() != 0; }));
    EXPECT_EQ(playing->scalingMode(), 2) << "fit became fill";
    EXPECT_EQ(playing->moviePlayer()->scalingMode, 2);
    // Waits on the global and not on the playback, which may free itself once it has finished.
    ASSERT_TRUE(dispatch::DrainMainQueueUntil([&] { return CurrentMPVideoPlayback == nullptr; })) << "finished at the clip's end";
    SettleVideo();
}
