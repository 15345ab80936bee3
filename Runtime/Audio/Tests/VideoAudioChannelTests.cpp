#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Audio/Tests/FilterStandIns.h"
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
} // namespace
