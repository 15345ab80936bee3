#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Audio/Tests/FilterStandIns.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Audio/Video/VideoAudioChannel.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

// A video's sound through a source: the ring the video side writes, the "Video Audio" unit that plays
// it, and what the source does with the channel when it is disabled, idle or destroyed.

namespace
{
class VideoAudio : public soundtests::AudioSourceKit
{
protected:
    void SetUp() override
    {
        soundtests::AudioSourceKit::SetUp();
        m_Bridge.Install();
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        m_GameObjects.clear();
        // The video side frees the records the sources detached.
        for (VideoAudioChannel* video : m_Videos)
        {
            EXPECT_TRUE(video->IsDetached());
            PLIMO_DELETE(video, kMemVideo);
        }
        m_Bridge.Uninstall();
        soundtests::AudioSourceKit::TearDown();
    }
    VideoAudioChannel* Video(AudioSource& source, int channels = 2, int rate = 48000)
    {
        VideoAudioChannel* video = source.CreateVideoAudioChannel(channels, rate);
        if (video != nullptr)
            m_Videos.push_back(video);
        return video;
    }
    static bool KitMute(const VideoAudioChannel& video)
    {
        bool mute = false;
        video.GetChannel()->GetFMODChannel()->getMute(&mute);
        return mute;
    }
    float LastBlockPeak() const
    {
        float peak = 0.0f;
        const size_t samples = m_Sink.FrameCount() * 2;
        for (size_t i = samples - 1024 * 2; i < samples; ++i)
            peak = std::max(peak, std::fabs(m_Sink.Samples()[i]));
        return peak;
    }

    filterstandins::Bridge m_Bridge;
    std::vector<VideoAudioChannel*> m_Videos;
};

// The channel plays in the source's dry group at once; an empty ring plays silence, and what a writer
// thread feeds it is heard.
TEST_F(VideoAudio, ASourcePlaysWhatTheVideoWrites)
{
    NewListener();
    AudioSource& source = NewSource();
    VideoAudioChannel* video = Video(source);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetRingBuffer().GetCapacity(), 524288u);
    ASSERT_TRUE(video->GetChannel().IsValid());
    audiokit::ChannelGroup* group = nullptr;
    video->GetChannel()->GetFMODChannel()->getChannelGroup(&group);
    EXPECT_EQ(group, source.GetDryGroup());
    EXPECT_TRUE(source.m_ActiveNode.IsLinked());
    ASSERT_EQ(source.GetVideoChannels().size(), 1u);

    Frame();
    Frame();
    EXPECT_EQ(LastBlockPeak(), 0.0f);
    EXPECT_EQ(video->GetRingBuffer().GetReadPosition(), 0u);

    std::thread writer(
        [video]
        {
            const uint32_t frames = 48000 / 4;
            const std::vector<float> block(256 * 2, 0.5f);
            uint32_t written = 0;
            while (written < frames)
            {
                const uint32_t samples = video->GetRingBuffer().Write(block.data(), 256 * 2, 2);
                written += samples / 2;
                if (samples == 0)
                    std::this_thread::yield();
            }
        });
    bool heard = false;
    for (int i = 0; i < 8 && !heard; ++i)
    {
        Frame();
        heard = LastBlockPeak() > 0.1f;
    }
    writer.join();
    for (int i = 0; i < 3 && !heard; ++i)
    {
        Frame();
        heard = LastBlockPeak() > 0.1f;
    }
    EXPECT_TRUE(heard);
}

// Disabling the source mutes its video channels; enabling gives them the source's Mute flag again.
TEST_F(VideoAudio, DisableMutesAndEnableGivesTheMuteFlagBack)
{
    NewListener();
    AudioSource& source = NewSource();
    VideoAudioChannel* video = Video(source);
    ASSERT_NE(video, nullptr);
    for (const bool muted : {false, true})
    {
        SCOPED_TRACE(muted);
        source.Mute = muted;
        source.SetEnabled(false);
        Frame();
        EXPECT_TRUE(KitMute(*video));
        source.SetEnabled(true);
        Frame();
        EXPECT_EQ(KitMute(*video), muted);
        audiokit::ChannelGroup* group = nullptr;
        video->GetChannel()->GetFMODChannel()->getChannelGroup(&group);
        EXPECT_EQ(group, source.GetDryGroup());
    }
}

// A kit that cannot make the unit or play it gives no channel and leaves the source as it was.
TEST_F(VideoAudio, CreationFailureLeavesTheSourceUnchanged)
{
    NewListener();
    const audiokit::testing::CallKind failures[] = {audiokit::testing::kCallCreateDSP,
                                                    audiokit::testing::kCallPlaySound};
    for (const audiokit::testing::CallKind failure : failures)
    {
        SCOPED_TRACE(failure);
        AudioSource& source = NewSource();
        audiokit::testing::FailNextCall(failure, audiokit::kErrMemory);
        EXPECT_EQ(Video(source), nullptr);
        EXPECT_TRUE(source.GetVideoChannels().empty());
        EXPECT_FALSE(source.m_ActiveNode.IsLinked());
    }
}

// An idle source stays with the manager while a video plays through it, unless forced; leaving, it
// takes its filters out of the graph.
TEST_F(VideoAudio, AnIdleSourceWithAVideoLeavesOnlyWhenForced)
{
    NewListener();
    AudioSource& source = NewSource();
    AudioCustomFilter& filter = m_Bridge.AddFilter(*source.GetGameObject().QueryComponent<Transform>());
    ASSERT_NE(Video(source), nullptr);
    ASSERT_NE(filter.GetDSP(), nullptr);
    int outputs = 0;
    filter.GetDSP()->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 1);

    source.RemoveFromAudioManagerIfIdle(false);
    EXPECT_TRUE(source.m_ActiveNode.IsLinked());
    source.RemoveFromAudioManagerIfIdle(true);
    EXPECT_FALSE(source.m_ActiveNode.IsLinked());
    filter.GetDSP()->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 0);
}

// A destroyed source releases its video channels and marks them detached for the video side.
TEST_F(VideoAudio, DestroyingTheSourceDetachesItsChannels)
{
    NewListener();
    AudioSource& source = NewSource();
    VideoAudioChannel* video = Video(source, 6, 44100);
    ASSERT_NE(video, nullptr);
    const SoundChannel channel = video->GetChannel();
    GameObject* gameObject = &source.GetGameObject();
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
    DestroyObjectImmediateChecked(gameObject, true);
    EXPECT_TRUE(video->IsDetached());
    EXPECT_FALSE(channel.IsValid());
    EXPECT_EQ(video->GetDSP(), nullptr);
    Frame();
}

// A track at another rate than the mix plays at its own pitch and length: a 1 kHz tone written at
// 24 kHz is heard at 1 kHz, each written frame lasting two mixed ones.
TEST_F(VideoAudio, ATrackAtAnotherRateKeepsItsPitch)
{
    NewListener();
    AudioSource& source = NewSource();
    VideoAudioChannel* video = Video(source, 2, 24000);
    ASSERT_NE(video, nullptr);
    const uint32_t frames = 6000;
    std::vector<float> tone(frames * 2);
    for (uint32_t f = 0; f < frames; ++f)
        tone[f * 2] = tone[f * 2 + 1] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * f / 24000.0));
    ASSERT_EQ(video->GetRingBuffer().Write(tone.data(), frames * 2, 2), frames * 2);
    const size_t before = m_Sink.FrameCount();
    for (int i = 0; i < 16; ++i)
        Frame();
    ASSERT_EQ(m_Sink.SampleRate(), 48000);
    size_t sounding = 0, crossings = 0;
    for (size_t f = before + 1; f < m_Sink.FrameCount(); ++f)
    {
        const float now = m_Sink.Samples()[f * 2], last = m_Sink.Samples()[(f - 1) * 2];
        if (now == 0.0f && last == 0.0f)
            continue;
        ++sounding;
        crossings += last < 0.0f && now >= 0.0f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(sounding), 12000.0, 64.0);
    ASSERT_GT(sounding, 0u);
    EXPECT_NEAR(crossings * 48000.0 / sounding, 1000.0, 20.0);
}

// A playback that goes before its track's source hands the live channel back to the source, which
// stops and frees it; nothing is left for the source to detach later.
TEST_F(VideoAudio, APlaybackThatGoesFirstHasItsSourceFreeTheChannel)
{
    NewListener();
    AudioSource& source = NewSource();
    {
        AVFoundationVideoPlayback playback;
        playback.SetAudioTrack(0, &source, true);
        ASSERT_TRUE(playback.SetAudioTrackFormat(0, 2, 44100));
        ASSERT_NE(playback.GetAudioTracks()[0].channel, nullptr);
        ASSERT_EQ(source.GetVideoChannels().size(), 1u);
    }
    EXPECT_TRUE(source.GetVideoChannels().empty());
    Frame();
}
} // namespace
