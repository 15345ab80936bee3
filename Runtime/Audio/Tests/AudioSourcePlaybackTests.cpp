/*
 * Plays sources on the kit that the base fixture runs, and checks the state they leave behind: the
 * channel handle, the reported time, the links between source and filter, and the logged text.
 * Frames run only where a test calls Frame or FramesFor, so a check placed directly after a call
 * sees what that call did by itself. The filter tests also route the script call table to
 * PlayedFilterOf, which answers from two file-level pointers. FilteringSource has to set these
 * before Play, and TearDown clears them along with the table entry.
 */
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Starting, restarting, resuming, stopping and the setters' refusals, on the running kit.

namespace
{
class AudioSourcePlayback : public soundtests::AudioSourceKit
{
protected:
    // Reads the clock value at which the source's channel is due to start. The source must hold a
    // valid main channel, because the handle is dereferenced unchecked.
    uint64_t StartDelay(const AudioSource& source)
    {
        uint32_t high = 0, low = 0;
        source.GetMainChannel()->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
        // The cast comes before the shift, since shifting a 32-bit value by 32 is undefined. For
        // example, high 1 and low 5 give 4294967301.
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

    // The action is a plain function pointer, so its lambdas cannot capture and get all they need
    // from the source passed in. The last field is what IsPlaying must return directly after the
    // action: only the ambisonic case warns and still plays.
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
        {"minus infinite pitch", &tone,
         [](AudioSource& s) { s.SetPitch(-std::numeric_limits<float>::infinity()); },
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", false},
        {"NaN pitch", &tone, [](AudioSource& s) { s.SetPitch(std::nanf("")); },
         "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", false},
        {"negative pitch on a compressed stream", &streamed, [](AudioSource& s) { s.SetPitch(-1.0f); },
         "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported "
         "for "
         "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), c.clip);
        // Capturing begins once the source exists and is awake, so messages from its setup are not
        // counted.
        LogCapture capture;
        c.act(source);
        EXPECT_EQ(capture.Count(c.message), 1);
        EXPECT_EQ(source.IsPlaying(), c.plays);
        // Holds for the whole table: a refused pitch leaves the old value of 1, and the remaining
        // cases never touch it.
        EXPECT_EQ(source.GetPitch(), 1.0f);
        // Ends the ambisonic case's playback, as its source otherwise stays in the world until
        // TearDown.
        source.Stop(true);
    }

    // A PCM clip takes a negative pitch.
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &tone);
    LogCapture capture;
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f);
    // The text is the opening shared by all the pitch refusals in the table above.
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
    // At 48000 samples a second, 4800 samples are 0.1 seconds; the bound of 0.09 leaves some room.
    FramesFor(4800);
    EXPECT_GT(source.GetTime(), 0.09f);
    // A copy of the handle, kept to show that the restart ends the old channel instead of
    // rewinding it.
    const SoundChannel first = source.GetMainChannel();
    source.Play(0.0);
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(source.GetMainChannel().IsValid());
    EXPECT_EQ(source.GetTime(), 0.0f);
    // Moves the time off 0 again. Without this, the equal times checked below could not tell a
    // resume from a restart.
    FramesFor(4800);

    m_Manager->SetPause(true);
    EXPECT_TRUE(source.GetMainChannel()->m_Paused);
    const SoundChannel paused = source.GetMainChannel();
    const float time = source.GetTime();
    source.Play(0.0);
    EXPECT_TRUE(paused.IsValid());
    // A valid handle alone would not prove a resume, so the instance behind it is compared as
    // well.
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
    // A stopped source also leaves the list its node was linked in, without waiting for a frame.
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
    // The argument -3.0 leaves a start that is still pending one frame later, unlike the 0.0 used
    // by the other tests.
    source.Play(-3.0);
    Frame();
    ASSERT_TRUE(source.HasScheduledStart());
    const uint64_t start = StartDelay(source);
    // The paused total accumulates over the manager's life, so only its growth across this pause
    // counts.
    const uint64_t total = m_Manager->GetPausedDSPTotal();
    m_Manager->SetPause(true);
    // The DSP clock has to keep running while the manager is paused, or this loop would never end.
    FramesFor(2 * 48000);
    m_Manager->SetPause(false);
    const uint64_t paused = m_Manager->GetPausedDSPTotal() - total;
    // Whole frames are run until the clock has passed the target, so the pause may be longer than
    // two seconds. The next check therefore uses the measured length: a start at 144000 and a
    // pause of 96256 give 240256.
    EXPECT_GE(paused, 2u * 48000u);
    EXPECT_EQ(StartDelay(source), start + paused);
    EXPECT_TRUE(source.IsPlaying());
}

// Stands in for the scripting bridge: the one component given filters through its unit.
Object* s_PlayedFilterComponent = nullptr;
// Not owned: it points into the fixture's m_Filters.
AudioCustomFilter* s_PlayedFilter = nullptr;
// Any other component gets null, meaning it has no filter. Without create, the result is whatever
// unit the filter has now, which may be none.
audiokit::DSP* PlayedFilterOf(Object& component, bool create)
{
    if (&component != s_PlayedFilterComponent)
        return nullptr;
    return create ? s_PlayedFilter->GetOrCreateDSP() : s_PlayedFilter->GetDSP();
}

class AudioSourceFilterPlayback : public AudioSourcePlayback
{
protected:
    void SetUp() override
    {
        AudioSourcePlayback::SetUp();
        m_Previous = GetAudioScriptCalls();
        // Starts from a copy of the current table, so every entry but the one replaced keeps
        // working.
        AudioScriptCalls calls = m_Previous;
        calls.componentFilterDSP = &PlayedFilterOf;
        SetAudioScriptCalls(calls);
    }
    void TearDown() override
    {
        // The table is restored and the pointers cleared before the base destroys the game
        // objects, so nothing done there can reach the test's filter through them.
        SetAudioScriptCalls(m_Previous);
        s_PlayedFilterComponent = nullptr;
        s_PlayedFilter = nullptr;
        AudioSourcePlayback::TearDown();
    }
    // A source without a clip whose game object's transform stands for a filter script.
    AudioSource& FilteringSource(AudioCustomFilter*& filter)
    {
        AudioSource& source = NewSource();
        Transform* transform = source.GetGameObject().QueryComponent<Transform>();
        m_Filters.emplace_back(new AudioCustomFilter(transform));
        filter = m_Filters.back().get();
        // Only the newest filter is answered for; a second call takes the lookup away from the
        // source made before.
        s_PlayedFilter = filter;
        s_PlayedFilterComponent = transform;
        return source;
    }
    AudioScriptCalls m_Previous;
    // Owns the filters until the fixture itself is destroyed, after TearDown. Holding them by
    // pointer keeps their addresses stable when the vector grows.
    std::vector<std::unique_ptr<AudioCustomFilter>> m_Filters;
};

// Without a clip the source plays its first script filter's unit on a kit channel of its own; Stop and a
// released unit both end that playback and give the filter back.
TEST_F(AudioSourceFilterPlayback, ASourceWithoutAClipPlaysItsFilter)
{
    NewListener();
    AudioCustomFilter* filter = nullptr;
    AudioSource& source = FilteringSource(filter);
    source.Play(0.0);
    ASSERT_TRUE(source.GetMainChannel().IsValid());
    ASSERT_NE(filter->GetDSP(), nullptr);
    EXPECT_EQ(source.GetPlayingDSP(), filter->GetDSP());
    // The link runs both ways: the source knows the unit it plays, and the filter knows its
    // source. Stopping must clear both ends.
    EXPECT_EQ(filter->m_PlayingSource, &source);
    EXPECT_NE(source.GetMainChannel()->GetFMODChannel(), nullptr);
    Frame();
    EXPECT_TRUE(source.IsPlaying());
    float frequency = 0.0f;
    source.GetMainChannel()->GetFMODChannel()->getFrequency(&frequency);
    EXPECT_EQ(frequency, 48000.0f);

    const SoundChannel handle = source.GetMainChannel();
    source.Stop(true);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(source.GetPlayingDSP(), nullptr);
    EXPECT_EQ(filter->m_PlayingSource, nullptr);

    source.Play(0.0);
    Frame();
    ASSERT_TRUE(source.IsPlaying());
    // Ends the playback from the filter's side, with neither Stop nor a frame in between.
    filter->ReleaseDSP();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetPlayingDSP(), nullptr);
    EXPECT_FALSE(source.m_ActiveNode.IsLinked());
}

// A filter the listener holds stays there; a kit without a free channel, or failing otherwise, is
// reported with its own text.
TEST_F(AudioSourceFilterPlayback, AFilterThatCannotBePlayedIsReported)
{
    AudioListener& listener = NewListener();
    // A failure of kOK means that no fault is injected. The message is a std::string because the
    // last case joins its text at run time.
    struct Case
    {
        const char* name;
        bool listenerOwns;
        audiokit::Result failure;
        std::string message;
    };
    const Case cases[] = {
        {"held by the listener", true, audiokit::kOK,
         "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
         "lowpass "
         "are instantiated separately, the custom script DSP filter components may only be used by either "
         "the "
         "AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, "
         "so it "
         "remains connected to this."},
        {"no free channel", false, audiokit::kErrChannelAlloc,
         "Ran out of virtual channels. Sound will not be played."},
        {"another failure", false, audiokit::kErrMemory,
         std::string("Sound could not be played. FMOD Error: ") +
             audiokit::ErrorString(audiokit::kErrMemory)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioCustomFilter* filter = nullptr;
        AudioSource& source = FilteringSource(filter);
        if (c.listenerOwns)
            filter->m_Listener = &listener;
        // Armed only after the source and filter are built, directly before the Play that is meant
        // to meet it.
        if (c.failure != audiokit::kOK)
            audiokit::testing::FailNextCall(audiokit::testing::kCallPlaySound, c.failure);
        LogCapture capture;
        source.Play(0.0);
        EXPECT_EQ(capture.Count(c.message.c_str()), 1);
        EXPECT_FALSE(source.GetMainChannel().IsValid());
        EXPECT_FALSE(source.IsPlaying());
        // Undoes the link set by hand above, so the filter no longer refers to the listener when
        // the source is stopped and later destroyed.
        filter->m_Listener = nullptr;
        source.Stop(true);
    }
}
} // namespace
