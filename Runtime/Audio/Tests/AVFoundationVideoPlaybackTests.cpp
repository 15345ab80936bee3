/*
 * Checks how a video playback routes its audio tracks into sources, and how the audio module
 * drives the registered playbacks. The first two tests use real sources and channels and follow
 * pushed samples into the ring buffer, including a full ring and a source destroyed before its
 * playback. The last one replaces the playbacks with recorders that write each call to a shared
 * log, so both the calls and their order can be compared.
 */
#include "Runtime/Audio/Module/AudioModule.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Audio/Tests/FilterStandIns.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Audio/Video/VideoAudioChannel.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A clip's audio routed into sources: the playback's track table, the channels it makes and the
// samples its taps push, and the playback list the audio module's video operations walk.

namespace
{
class VideoPlaybackAudio : public soundtests::AudioSourceKit
{
protected:
    void SetUp() override
    {
        soundtests::AudioSourceKit::SetUp();
        m_Bridge.Install();
    }
    void TearDown() override
    {
        // Objects go while the bridge and the audio kit are still up, since destroying a source
        // releases its channels. The order is the reverse of SetUp.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        m_GameObjects.clear();
        m_Bridge.Uninstall();
        soundtests::AudioSourceKit::TearDown();
    }
    filterstandins::Bridge m_Bridge;
};

TEST_F(VideoPlaybackAudio, TracksWithALiveSourceGetAChannelOfTheirFormat)
{
    NewListener();
    AudioSource& source = NewSource();
    AVFoundationVideoPlayback playback;
    playback.SetAudioTrack(0, &source, true);
    playback.SetAudioTrack(2, nullptr, true);
    // Setting track 2 grows the table to three entries and leaves track 1 as an empty gap.
    ASSERT_EQ(playback.GetAudioTracks().size(), 3u);
    EXPECT_TRUE(playback.HasAudioTrackTarget(0));
    EXPECT_FALSE(playback.HasAudioTrackTarget(1)) << "a gap in the table";
    EXPECT_FALSE(playback.HasAudioTrackTarget(2)) << "enabled without a source";
    EXPECT_FALSE(playback.HasAudioTrackTarget(3)) << "past the table";
    EXPECT_TRUE(playback.IsAudioTrackEnabled(0));
    EXPECT_FALSE(playback.IsAudioTrackEnabled(1));
    EXPECT_FALSE(playback.IsAudioTrackEnabled(7));

    // A format of no channels or no rate changes nothing and still answers true.
    for (const auto& format : {std::pair<uint32_t, uint32_t>{0, 44100}, {2, 0}})
    {
        EXPECT_TRUE(playback.SetAudioTrackFormat(0, format.first, format.second));
        EXPECT_EQ(playback.GetAudioTracks()[0].channel, nullptr);
    }
    // Two stereo frames, four samples in all.
    const float some[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(playback.PushAudioSamples(0, some, 2)) << "no channel yet: dropped";

    // The format is accepted and its channel count remembered, even though no channel can be made
    // without a source.
    EXPECT_TRUE(playback.SetAudioTrackFormat(2, 2, 44100));
    EXPECT_EQ(playback.GetAudioTracks()[2].channelCount, 2u);
    EXPECT_EQ(playback.GetAudioTracks()[2].channel, nullptr) << "no source to play it";

    EXPECT_TRUE(playback.SetAudioTrackFormat(0, 2, 44100));
    VideoAudioChannel* channel = playback.GetAudioTracks()[0].channel;
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->GetSampleRate(), 44100);
    EXPECT_EQ(source.GetVideoChannels().size(), 1u);
    EXPECT_TRUE(playback.PushAudioSamples(0, some, 2));
    // The ring counts bytes: 2 frames of 2 channels at 4 bytes each make 16.
    EXPECT_EQ(channel->GetRingBuffer().GetWritePosition(), 16u);
    EXPECT_FALSE(playback.PushAudioSamples(5, some, 2));

    // Once the source goes, the channel is closed to the video side, which frees it.
    DestroyObjectImmediateChecked(m_GameObjects.back(), true);
    // Taken off the list so that TearDown does not destroy the object a second time.
    m_GameObjects.pop_back();
    EXPECT_TRUE(channel->IsDetached());
    // The track still points at the channel here; being detached is what refuses the samples,
    // until ReleaseResources clears the pointer.
    EXPECT_FALSE(playback.PushAudioSamples(0, some, 2));
    playback.ReleaseResources();
    EXPECT_EQ(playback.GetAudioTracks()[0].channel, nullptr);
}

TEST_F(VideoPlaybackAudio, AFullRingDropsTheExcessAndAWriteWrapsToTheStart)
{
    NewListener();
    AudioSource& source = NewSource();
    AVFoundationVideoPlayback playback;
    playback.SetAudioTrack(0, &source, true);
    ASSERT_TRUE(playback.SetAudioTrackFormat(0, 2, 48000));
    AudioRingBuffer& ring = playback.GetAudioTracks()[0].channel->GetRingBuffer();
    // One stereo float frame takes 8 bytes.
    const uint32_t capacityFrames = ring.GetCapacity() / 8;
    // The mixer reads the ring too; keep the source from playing so that only this test moves it.
    const uint32_t readBefore = ring.GetReadPosition();

    // Leaves exactly 600 frames free, which must pass without a warning.
    std::vector<float> fill((capacityFrames - 600) * 2, 0.25f);
    LogCapture log;
    ASSERT_TRUE(playback.PushAudioSamples(0, fill.data(), capacityFrames - 600));
    EXPECT_TRUE(log.Entries().empty());
    std::vector<float> more(1000 * 2);
    // Distinct values let the comparisons below show which samples were kept and where they
    // landed.
    for (size_t i = 0; i < more.size(); ++i)
        more[i] = static_cast<float>(i);
    // Only 600 of the 1000 frames fit. The push still succeeds, and the other 400 are reported as
    // discarded.
    ASSERT_TRUE(playback.PushAudioSamples(0, more.data(), 1000));
    // The read position at the start cancels out, so this says that write minus read equals the
    // capacity: the ring is full.
    EXPECT_EQ(ring.GetWritePosition() - readBefore - (ring.GetReadPosition() - readBefore), ring.GetCapacity());
    EXPECT_TRUE(log.Contains("VideoPlayback audio buffer overflow.  400 sample frames discarded.", kLogModeWarning));

    // Reading 1000 frames frees room at the start: the next write runs to the end, then from the start.
    std::vector<float> out(1000 * 2);
    // The count is in samples, so 2000 with 2 channels takes out 1000 frames.
    ring.Read(out.data(), 2000, 2);
    const uint32_t writeBefore = ring.GetWritePosition();
    ASSERT_TRUE(playback.PushAudioSamples(0, more.data(), 1000));
    // All 1000 frames fit the freed room, 8000 bytes. The position advances by the full amount
    // although the data wraps, so it counts on rather than restarting at the ring's end.
    EXPECT_EQ(ring.GetWritePosition() - writeBefore, 8000u);
    std::vector<float> all(capacityFrames * 2);
    // The ring is full again, so one read returns its whole capacity, oldest sample first.
    EXPECT_EQ(ring.Read(all.data(), capacityFrames * 2, 2), capacityFrames * 2);
    // What came last is the 600 frames that fitted, then the 1000 written across the end.
    for (uint32_t i = 0; i < 1200; ++i)
        ASSERT_EQ(all[all.size() - 2000 - 1200 + i], more[i]) << i;
    // The last 2000 samples are the wrapped write, and the 1200 before them are the 600 frames
    // kept from the overflowing one.
    for (uint32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(all[all.size() - 2000 + i], more[i]) << i;
    // The source goes first, as a scene unload does; the playback then frees the detached channel.
    DestroyObjectImmediateChecked(m_GameObjects.back(), true);
    m_GameObjects.pop_back();
}

// Registers itself on construction and removes itself on destruction, so its scope decides how
// long the module sees it. Each override only logs its name, which leaves the module's own calls
// as the sole source of entries. The log must outlive the recorder.
class VideoPlaybackRecorder : public VideoPlayback
{
public:
    explicit VideoPlaybackRecorder(std::vector<std::string>& log, const char* name) : m_Log(log), m_Name(name)
    {
        VideoPlaybackList::Add(this);
    }
    ~VideoPlaybackRecorder() override { VideoPlaybackList::Remove(this); }
    void Stop() override { Note("Stop"); }
    void SetPlayWanted(bool wanted) override { Note(wanted ? "SetPlayWanted(true)" : "SetPlayWanted(false)"); }
    void ReleaseResources() override { Note("ReleaseResources"); }
    // Logs the flag as it stands at the call, which shows whether the module cleared it
    // beforehand.
    void UpdateFrame() override { Note(frameConsumed ? "UpdateFrame consumed" : "UpdateFrame"); }
    void OnSceneReplaced() override { Note("OnSceneReplaced"); }
    void OnPlayerPause() override { Note("OnPlayerPause"); }
    void OnPlayerResume() override { Note("OnPlayerResume"); }

private:
    void Note(const char* what) { m_Log.push_back(m_Name + " " + what); }
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

TEST(VideoPlaybackList, TheAudioModulesVideoOperationsWalkThePlaybacksInOrder)
{
    CreateAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    std::vector<std::string> log;
    {
        VideoPlaybackRecorder first(log, "a"), second(log, "b");
        // Only the second playback asks for frame updates, so the first must get no UpdateFrame
        // entry.
        second.needsFrameUpdate = true;
        // Both start as consumed. The plain "b UpdateFrame" entry proves the flag was cleared
        // before the call, and the check on the first proves it is cleared without an update too.
        first.frameConsumed = second.frameConsumed = true;
        audio->VideoApplicationStateChanged();
        audio->VideoGraphicsUpdate();
        audio->VideoSceneLoaded();
        audio->VideoPlaybackPause();
        audio->VideoPlaybackResume();
        EXPECT_FALSE(first.frameConsumed);
    }
    // A state change runs its three calls on one playback before moving to the next, in the order
    // the playbacks were registered.
    EXPECT_EQ(log, (std::vector<std::string>{"a Stop", "a SetPlayWanted(false)", "a ReleaseResources", "b Stop",
                                             "b SetPlayWanted(false)", "b ReleaseResources", "b UpdateFrame",
                                             "a OnSceneReplaced", "b OnSceneReplaced", "a OnPlayerPause",
                                             "b OnPlayerPause", "a OnPlayerResume", "b OnPlayerResume"}));
    // Both recorders left the list when their scope closed, so the graphics update below has
    // nothing to visit.
    EXPECT_TRUE(VideoPlaybackList::Get().empty());
    log.clear();
    audio->VideoGraphicsUpdate();
    EXPECT_TRUE(log.empty());
    DestroyAudioModule();
}
} // namespace
