#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Starting, restarting, resuming, stopping and the setters' refusals, on the running kit.

namespace
{
class AudioSourcePlayback : public soundtests::AudioSourceKit
{
protected:
    uint64_t StartDelay(const AudioSource& source)
    {
        uint32_t high = 0, low = 0;
        source.GetMainChannel()->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
        return (static_cast<uint64_t>(high) << 32) | low;
    }
};

// The exact texts of what a play or a setter refuses or warns about; each case counts its message once.
TEST_F(AudioSourcePlayback, RefusalsAndWarningsNameWhatIsWrong)
{
    NewListener();
    AudioClip& tone = ToneClip();
    SampleClip::Description ambisonic;
    ambisonic.ambisonic = true;
    AudioClip& surround = NewClip(ToneResource("ambisonic.resS"), ambisonic);
    SampleClip::Description compressed;
    compressed.loadType = AudioClip::kStreaming;
    compressed.compressionFormat = 1;
    AudioClip& streamed = NewClip(ToneResource("streamed.resS", "ogg"), compressed);

    struct Case
    {
        const char* name;
        AudioClip* clip;
        void (*act)(AudioSource&);
        const char* message;
        bool plays;
    };
    const Case cases[] = {
        {"disabled", &tone,
         [](AudioSource& s)
         {
             s.SetEnabled(false);
             s.Play(0.0);
         },
         "Can not play a disabled audio source", false},
        {"ambisonic on a spatialized source", &surround,
         [](AudioSource& s)
         {
             s.SetSpatialize(true);
             s.Play(0.0);
         },
         "Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, "
         "distance attenuation, and SetSpatializerFloat script calls may not work as expected.",
         true},
        {"no clip and no filter", nullptr, [](AudioSource& s) { s.Play(0.0); },
         "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource "
         "(Speaker).",
         false},
        {"infinite pitch", &tone, [](AudioSource& s) { s.SetPitch(std::numeric_limits<float>::infinity()); },
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", false},
        {"minus infinite pitch", &tone, [](AudioSource& s) { s.SetPitch(-std::numeric_limits<float>::infinity()); },
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", false},
        {"NaN pitch", &tone, [](AudioSource& s) { s.SetPitch(std::nanf("")); },
         "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", false},
        {"negative pitch on a compressed stream", &streamed, [](AudioSource& s) { s.SetPitch(-1.0f); },
         "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
         "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), c.clip);
        LogCapture capture;
        c.act(source);
        EXPECT_EQ(capture.Count(c.message), 1);
        EXPECT_EQ(source.IsPlaying(), c.plays);
        EXPECT_EQ(source.GetPitch(), 1.0f);
        source.Stop(true);
    }

    // A PCM clip takes a negative pitch.
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &tone);
    LogCapture capture;
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f);
    EXPECT_EQ(capture.Count("Attempt to set pitch"), 0);
}

// Play while playing starts a new channel from the beginning; Play on a paused channel resumes it.
TEST_F(AudioSourcePlayback, PlayRestartsAPlayingSourceAndResumesAPausedOne)
{
    NewListener();
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
    EXPECT_EQ(source.GetTime(), 0.0f);
    source.Play(0.0);
    FramesFor(4800);
    EXPECT_GT(source.GetTime(), 0.09f);
    const SoundChannel first = source.GetMainChannel();
    source.Play(0.0);
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(source.GetMainChannel().IsValid());
    EXPECT_EQ(source.GetTime(), 0.0f);
    FramesFor(4800);

    m_Manager->SetPause(true);
    EXPECT_TRUE(source.GetMainChannel()->m_Paused);
    const SoundChannel paused = source.GetMainChannel();
    const float time = source.GetTime();
    source.Play(0.0);
    EXPECT_TRUE(paused.IsValid());
    EXPECT_EQ(source.GetMainChannel().GetInstance(), paused.GetInstance());
    EXPECT_EQ(source.GetTime(), time);
    m_Manager->SetPause(false);
    EXPECT_FALSE(source.GetMainChannel()->m_Paused);
}

// Stop cuts every handle to the channel at once and the source's time reads 0; the same clip again does
// not stop playback, another clip does.
TEST_F(AudioSourcePlayback, StopInvalidatesHandlesAtOnceAndOnlyANewClipStops)
{
    NewListener();
    AudioClip& clip = ToneClip();
    AudioClip& other = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
    source.Play(0.0);
    Frame();
    SoundChannel handle = source.GetMainChannel();
    ASSERT_TRUE(handle.IsValid());
    source.Stop(true);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetTime(), 0.0f);
    EXPECT_FALSE(source.m_ActiveNode.IsLinked());

    source.Play(0.0);
    Frame();
    handle = source.GetMainChannel();
    source.SetClip(&clip);
    EXPECT_TRUE(handle.IsValid());
    source.SetClip(&other);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(source.GetClip(), &other);
}

// A start waiting on the DSP clock moves later by the time the manager spent paused.
TEST_F(AudioSourcePlayback, APauseMovesAScheduledStartLater)
{
    NewListener();
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
    source.Play(-3.0);
    Frame();
    ASSERT_TRUE(source.HasScheduledStart());
    const uint64_t start = StartDelay(source);
    const uint64_t total = m_Manager->GetPausedDSPTotal();
    m_Manager->SetPause(true);
    FramesFor(2 * 48000);
    m_Manager->SetPause(false);
    const uint64_t paused = m_Manager->GetPausedDSPTotal() - total;
    EXPECT_GE(paused, 2u * 48000u);
    EXPECT_EQ(StartDelay(source), start + paused);
    EXPECT_TRUE(source.IsPlaying());
}
} // namespace
