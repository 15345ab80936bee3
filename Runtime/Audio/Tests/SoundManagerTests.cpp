#include "Runtime/Audio/Tests/SoundTestFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <thread>
#include <unistd.h>

// Sound handles and the sound manager on the running kit: loads that fail or take their time, streams
// played twice, the last handle, stale handles, unloading while loading, and what playing answers.

namespace
{
using soundtests::SoundKit;

const unsigned kBlockingSample = 0x52 | audiokit::kModeCreateSample;
const unsigned kBackgroundSample = kBlockingSample | audiokit::kModeNonBlocking;

class SoundManagerTest : public SoundKit
{
};

TEST_F(SoundManagerTest, AFailedBackgroundOpenEndsInState4AndIsDestroyedByTheFollowingUpdate)
{
    // The bank's member runs past the end of the file.
    const StreamedResource whole = ToneResource("SoundManagerDamaged.resS");
    std::filesystem::resize_file(m_Folder / "SoundManagerDamaged.resS", whole.m_Size / 2);
    StreamedResource damaged = whole;
    damaged.m_Size = whole.m_Size / 2;
    SoundHandle handle = Sounds().GetHandle(damaged, 0, kBackgroundSample, 0, nullptr);
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoadingContainer);
    UntilLoaded(handle);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateFailed);
    EXPECT_EQ(Sounds().GetDisposedList().Count(), 1);
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    Frame();
    EXPECT_TRUE(Sounds().GetDisposedList().IsEmpty());
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateNone);

    // A blocking open of the same range fails at once, named by its resource.
    LogCapture capture;
    EXPECT_TRUE(Sounds().GetHandle(damaged, 0, kBlockingSample, 0, nullptr).IsNull());
    EXPECT_TRUE(
        capture.Contains("Error: Cannot create FMOD::Sound instance for resource SoundManagerDamaged.resS, "
                         "(The file is damaged or could not be read.)",
                         kLogModeError));
}

TEST_F(SoundManagerTest, AChannelOfALoadingSoundWaitsWithItsSettingsAndStartsWhenReady)
{
    const StreamedResource tone = ToneResource("SoundManagerLoading.resS");
    SoundHandle handle = Sounds().GetHandle(tone, 0, kBackgroundSample, 0, nullptr);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    if (handle.GetLoadState() != SoundHandle::kLoadStateLoaded)
    {
        EXPECT_TRUE(channel->IsWaitingForSound());
        EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    }
    channel->setMute(true);
    channel->m_Paused = false;
    UntilLoaded(handle);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_FALSE(channel->IsWaitingForSound());
    bool mute = false, paused = true;
    channel->GetFMODChannel()->getMute(&mute);
    channel->GetFMODChannel()->getPaused(&paused);
    EXPECT_TRUE(mute);
    EXPECT_FALSE(paused);
    EXPECT_EQ(handle->GetLengthPCM(), 4800u);
    EXPECT_FLOAT_EQ(handle->GetFrequency(), 48000.0f);
}

TEST_F(SoundManagerTest, ASecondPlayOfAStreamMakesAnInstanceInTheFamilyRingAndRepointsTheHandle)
{
    const StreamedResource tone = ToneResource("SoundManagerStream.resS", "ogg", 0.5);
    SoundHandle handle =
        Sounds().GetHandle(tone, 0, 0x52 | audiokit::kModeCreateStream, SoundHandle::kFlagStreaming, nullptr);
    SoundHandle first = handle;
    SoundChannel a = handle.CreateChannel(false);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(handle.GetInstance(), first.GetInstance());
    SoundChannel b = handle.CreateChannel(false);
    ASSERT_TRUE(b.IsValid());
    ASSERT_NE(handle.GetInstance(), first.GetInstance());
    EXPECT_EQ(first.GetInstance()->m_FamilyNext, handle.GetInstance());
    EXPECT_EQ(handle.GetInstance()->m_FamilyNext, first.GetInstance());
    EXPECT_EQ(handle.GetInstance()->m_Resource, tone);
    // Both play at once: each instance has its own kit stream.
    bool playing = false;
    a->GetFMODChannel()->isPlaying(&playing);
    EXPECT_TRUE(playing);
    EXPECT_EQ(Sounds().GetLoadedList().Count(), 2);
}

TEST_F(SoundManagerTest, TheLastHandleOfALoadedSoundFreesItAtTheNextUpdateAndLeavesStaleHandlesAtState0)
{
    const StreamedResource tone = ToneResource("SoundManagerLast.resS");
    SoundHandle handle = Sounds().GetHandle(tone, 0, kBlockingSample, 0, nullptr);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundHandle copy = handle;
    handle.Release();
    EXPECT_TRUE(copy.IsValid());
    copy.Release();
    // Disposed, not yet destroyed.
    EXPECT_TRUE(Sounds().GetLoadedList().IsEmpty());
    EXPECT_EQ(Sounds().GetDisposedList().Count(), 1);
    Frame();
    EXPECT_TRUE(Sounds().GetDisposedList().IsEmpty());
    // A handle kept past the instance reads nothing.
    SoundHandle stale;
    {
        SoundHandle fresh = Sounds().GetHandle(tone, 0, kBlockingSample, 0, nullptr);
        stale = fresh;
        fresh.GetInstance()->Dispose();
    }
    EXPECT_EQ(stale.operator->(), nullptr);
    EXPECT_EQ(stale.GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_FALSE(stale.CreateChannel(false).IsValid());
}

TEST_F(SoundManagerTest, UnloadingAClipWhoseSoundStillLoadsWaitsUntilTheKitFinishedOpeningIt)
{
    SampleClip::Description description;
    description.loadInBackground = true;
    description.frequency = 48000;
    description.length = 2.0f;
    AudioClip& clip = NewClip(ToneResource("SoundManagerUnload.resS", "ogg", 2.0), description);
    clip.LoadSound();
    ASSERT_TRUE(clip.GetSoundHandle().IsValid());
    const bool stillLoading = clip.GetSoundHandle().GetLoadState() == SoundHandle::kLoadStateLoadingContainer;
    LogCapture capture;
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_EQ(
        capture.Count("Dynamically unloading a sound that hasn't finished loading yet. If you see this "
                      "message a lot, some scripts may be doing too many dynamic load/unload operations "
                      "which will negatively affect performance."),
        stillLoading ? 1 : 0);
    EXPECT_TRUE(Sounds().GetDisposedList().IsEmpty());
    EXPECT_TRUE(Sounds().GetLoadingList().IsEmpty());
    EXPECT_FALSE(clip.GetSoundHandle().IsValid());
    EXPECT_TRUE(clip.m_ModifiedNode.IsInList());
}

TEST_F(SoundManagerTest, PlayingAnswers10And54AsWarningsAndOthersAsErrorsWithTheClipsInstanceID)
{
    AudioClip& clip = NewClip(ToneResource("SoundManagerAnswers.resS"));
    clip.LoadSound();
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    const struct
    {
        audiokit::Result answer;
        const char* message;
        int mode;
        bool channel;
    } cases[] = {
        {audiokit::kErrChannelAlloc, "Ran out of virtual channels. Sound will not be played.",
         kLogModeWarning, false},
        {audiokit::kErrNotReady,
         "Streaming system overload -- deferring playback. FMOD Error: ", kLogModeWarning, true},
        {audiokit::kErrInternal, "Sound could not be played. FMOD Error: ", kLogModeError, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture capture;
        audiokit::testing::FailNextCall(audiokit::testing::kCallPlaySound, c.answer);
        SoundChannel channel = clip.CreateChannel(false, 0);
        EXPECT_EQ(channel.IsValid(), c.channel);
        ASSERT_EQ(capture.Entries().size(), 1u);
        const LogCapture::Entry entry = capture.Entries()[0];
        EXPECT_EQ(entry.message.rfind(c.message, 0), 0u) << entry.message;
        EXPECT_EQ(entry.message.substr(std::string(c.message).size()),
                  c.channel || c.answer != audiokit::kErrChannelAlloc ? audiokit::ErrorString(c.answer) : "");
        EXPECT_EQ(entry.mode, c.mode);
        EXPECT_EQ(entry.instanceID, clip.GetInstanceID());
        if (c.channel)
        {
            // Deferred: it waits in the pending list, which is tried when a load finishes.
            EXPECT_TRUE(channel->IsWaitingForSound());
            channel->Stop();
        }
    }
}

TEST_F(SoundManagerTest, TheMainThreadOperationsEndTheProgramOnAnyOtherThread)
{
    // The engine log prints to the standard output; the death test reads the error stream. The child
    // runs the case again from the start, as it runs beside the fixture's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            std::thread other([this] { Sounds().Update(); });
            other.join();
        },
        "Function void SoundManager::Update\\(\\) may only be called from main thread!");
}
} // namespace

namespace
{
// An engine-made sound (from memory, with the caller's record) is loaded at once; a kit sound handed
// over by its instance is found again when a loaded instance already plays it.
TEST_F(SoundManagerTest, InternalSoundsAreLoadedAtOnceAndAHandedOverSoundIsNotOpenedTwice)
{
    std::vector<uint8_t> wav;
    std::string error;
    ASSERT_TRUE(EncodeTone(440.0, 0.05, 48000, 1, "wav", wav, error)) << error;
    audiokit::CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(wav.size());
    SoundHandle handle;
    EXPECT_EQ(Sounds().CreateSoundInternal(reinterpret_cast<const char*>(wav.data()),
                                           audiokit::kModeOpenMemory | audiokit::kModeCreateSample, &info,
                                           handle, 0, nullptr),
              audiokit::kOK);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(handle->GetLengthPCM(), 2400u);
    EXPECT_TRUE(handle.GetInstance()->m_Resource.m_Source.empty());
    EXPECT_EQ(handle.GetInstance()->m_SubsoundIndex, -1);
    SoundHandle again = Sounds().GetHandleFromFMODSound(handle.GetInstance(), 0, nullptr);
    EXPECT_EQ(again.GetInstance(), handle.GetInstance());
    EXPECT_TRUE(Sounds().GetHandleFromFMODSound(nullptr, 0, nullptr).IsNull());

    // A record the kit refuses leaves the handle empty.
    info.cbsize = 1;
    EXPECT_EQ(Sounds().CreateSoundInternal(reinterpret_cast<const char*>(wav.data()),
                                           audiokit::kModeOpenMemory, &info, handle, 0, nullptr),
              audiokit::kErrInvalidParam);
    EXPECT_TRUE(handle.IsNull());
}
} // namespace

namespace
{
// The user data the user sound's read callback found on its sound.
void* s_ReadWith = nullptr;

audiokit::Result ReadSilence(audiokit::Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    if (sound->getUserData(&userData) == audiokit::kOK)
        s_ReadWith = userData;
    std::memset(data, 0, length);
    return audiokit::kOK;
}

// A sound filled by the caller's PCM callback: the record reaches the kit with the callback, and the
// sound's user data leads the callback back to its instance.
TEST_F(SoundManagerTest, AnInternalSoundsPCMCallbackFindsItsInstance)
{
    s_ReadWith = nullptr;
    audiokit::CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.length = 480 * 2 * 2;
    info.numChannels = 2;
    info.defaultFrequency = 48000;
    info.format = audiokit::kFormatPCM16;
    info.pcmReadCallback = &ReadSilence;
    SoundHandle handle;
    ASSERT_EQ(Sounds().CreateSoundInternal(nullptr, audiokit::kModeOpenUser | audiokit::kModeCreateSample,
                                           &info, handle, 0, nullptr),
              audiokit::kOK);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(s_ReadWith, &handle.GetInstance()->m_UserData);
    EXPECT_EQ(handle->GetLengthPCM(), 480u);
    EXPECT_FLOAT_EQ(handle->GetFrequency(), 48000.0f);
}
} // namespace
