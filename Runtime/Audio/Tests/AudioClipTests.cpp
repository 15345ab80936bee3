#include "Runtime/Audio/Tests/SoundTestFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <algorithm>
#include <thread>

// How a clip opens its sound (mode bits and instance flags from its description), when (on the loading
// thread, at load, at first play), its channels' start clock and the clips scripts loaded or unloaded.

namespace
{
using soundtests::SoundKit;

const char* const kTrackerInBackground =
    "At present background loading of tracked music files is not supported and will therefore block the "
    "system. "
    "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.";

TEST(AudioClipMode, TheDescriptionDecidesTheModeBitsAndTheInstanceFlags)
{
    const unsigned sample = 0x100, compressed = 0x200, stream = 0x80, accurate = 0x4000, background = 0x10000;
    const struct
    {
        int format;
        int channels;
        float seconds;
        int loadType;
        bool tracker;
        bool inBackground;
        unsigned mode;
        unsigned flags;
    } cases[] = {
        // Software, 3-D, looping unless formats 4, 5 and 8, which ask for the hardware bit.
        {0, 2, 1.0f, 0, false, false, 0x52 | sample, 0},
        {4, 2, 1.0f, 0, false, false, 0x32 | sample, 0},
        {5, 1, 1.0f, 1, false, false, 0x32 | compressed, 0},
        {7, 2, 1.0f, 1, false, false, 0x52 | compressed, 0},
        {8, 1, 1.0f, 2, false, false, 0x32 | stream, 2},
        // A short stream of at most two channels opens as a compressed sample.
        {0, 1, 0.3f, 2, false, false, 0x52 | compressed, 0},
        {0, 2, 0.3f, 2, false, false, 0x52 | compressed, 0},
        {0, 6, 0.3f, 2, false, false, 0x52 | stream, 2},
        {0, 1, 1.0f, 2, false, false, 0x52 | stream, 2},
        // Many channels compressed in memory stream unless the format is 0.
        {1, 6, 1.0f, 1, false, false, 0x52 | stream, 2},
        {0, 6, 1.0f, 1, false, false, 0x52 | compressed, 0},
        {1, 2, 1.0f, 1, false, false, 0x52 | compressed, 0},
        // Background loading opens without blocking; a tracker module never does.
        {0, 2, 1.0f, 0, false, true, 0x52 | sample | background, 0},
        {0, 2, 1.0f, 1, true, false, 0x52 | compressed | accurate, 2},
        {0, 2, 1.0f, 1, true, true, 0x52 | compressed | accurate, 2},
        {0, 2, 1.0f, 0, true, false, 0x52 | sample | accurate, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << ", " << c.channels << " channels, " << c.seconds
                     << " s, load type " << c.loadType << (c.tracker ? ", tracker" : "")
                     << (c.inBackground ? ", in background" : ""));
        AudioClip& clip = *static_cast<AudioClip*>(
            Object::CreateObjectOfType(AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
        SampleClip::Description description;
        description.compressionFormat = c.format;
        description.channels = c.channels;
        description.length = c.seconds;
        description.loadType = c.loadType;
        description.isTrackerFormat = c.tracker;
        description.loadInBackground = c.inBackground;
        clip.SetDescription(description, StreamedResource());
        {
            LogCapture capture;
            EXPECT_EQ(clip.GetMode(), c.mode);
            const bool warned = c.tracker && c.inBackground;
            EXPECT_EQ(capture.Count(kTrackerInBackground), warned ? 1 : 0);
            if (warned)
            {
                EXPECT_TRUE(capture.Contains(kTrackerInBackground, kLogModeError));
                EXPECT_EQ(capture.Entries()[0].instanceID, clip.GetInstanceID());
            }
        }
        LogCapture quiet;
        EXPECT_EQ(clip.GetHandleFlags(), c.flags);
        Object::DestroyAndFree(&clip);
    }
}

class AudioClipSound : public SoundKit
{
};

TEST_F(AudioClipSound, TheLoadingThreadOpensAPreloadingClipAndItsPostLoadTakesTheSoundOver)
{
    AudioClip& clip = NewClip(ToneResource("AudioClipThreaded.resS"));
    std::thread loader([&clip] { clip.PostLoadThreaded(); });
    loader.join();
    EXPECT_FALSE(clip.GetSoundHandle().IsValid());
    EXPECT_TRUE(Sounds().GetLoadedList().IsEmpty());
    clip.PostLoad(kPostLoadFromFile);
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(Sounds().GetLoadedList().Count(), 1);
    EXPECT_EQ(clip.GetSoundHandle().GetInstance()->m_Resource, clip.GetResource());

    // A stream is left to its first play; so is a clip that does not preload.
    for (const auto& [loadType, preload] :
         {std::pair{SampleClip::kStreaming, true}, std::pair{SampleClip::kDecompressOnLoad, false}})
    {
        SampleClip::Description description;
        description.loadType = loadType;
        description.preloadAudioData = preload;
        description.length = 1.0f;
        AudioClip& later = NewClip(clip.GetResource(), description);
        std::thread other([&later] { later.PostLoadThreaded(); });
        other.join();
        later.PostLoad(kPostLoadFromFile);
        EXPECT_EQ(later.GetLoadState(), SoundHandle::kLoadStateNone);
        EXPECT_TRUE(later.CreateChannel(true, 0).IsValid());
        EXPECT_EQ(later.GetLoadState(), SoundHandle::kLoadStateLoaded);
    }
}

// A batch runs its objects' pre-destroy steps on the main thread and frees them on its own: a clip lets go of
// its sound in those steps, since the kit disposes of a sound on the main thread only (it aborted before).
TEST_F(AudioClipSound, AClipFreedByABatchLetsGoOfItsSoundOnTheMainThread)
{
    AudioClip& clip = NewClip(ToneResource("AudioClipBatch.resS"));
    clip.PostLoadThreaded();
    clip.PostLoad(kPostLoadFromFile);
    ASSERT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    ASSERT_EQ(Sounds().GetLoadedList().Count(), 1);
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), &clip));
    Object::LockInstanceIDMap();
    Object::RunPreDestroySteps(&clip);
    Object::UnlockInstanceIDMap();
    EXPECT_TRUE(Sounds().GetLoadedList().IsEmpty());
    std::thread batch([&clip] { Object::FreeAfterPreDestroy(&clip); });
    batch.join();
}

TEST_F(AudioClipSound, AChannelStartsAtOnceOrAtItsDSPClock)
{
    AudioClip& clip = NewClip(ToneResource("AudioClipClock.resS"));
    for (const uint64_t start : {uint64_t(0), (uint64_t(3) << 32) | 77u})
    {
        SoundChannel channel = clip.CreateChannel(true, start);
        ASSERT_TRUE(channel.IsValid());
        unsigned high = 1, low = 1;
        ASSERT_EQ(channel->GetFMODChannel()->getDelay(audiokit::kDelayDSPClockStart, &high, &low),
                  audiokit::kOK);
        EXPECT_EQ(high, static_cast<unsigned>(start >> 32));
        EXPECT_EQ(low, static_cast<unsigned>(start));
        channel->Stop();
    }
}

TEST_F(AudioClipSound, AClipLoadedByScriptIsListedAsModifiedAndRevertedOnLeavingPlay)
{
    SampleClip::Description description;
    description.preloadAudioData = false;
    AudioClip& clip = NewClip(ToneResource("AudioClipModified.resS"), description);
    clip.PostLoad(kPostLoadFromFile);
    EXPECT_FALSE(clip.GetSoundHandle().IsValid());
    EXPECT_FALSE(clip.m_ModifiedNode.IsInList());
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(clip.m_ModifiedNode.IsInList());
    Sounds().OnExitPlayMode();
    EXPECT_FALSE(clip.m_ModifiedNode.IsInList());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);

    // Format 7 loops from its 2112 samples of priming on.
    description.preloadAudioData = true;
    description.compressionFormat = 7;
    description.frequency = 48000;
    description.length = 0.05f;
    AudioClip& primed = NewClip(clip.GetResource(), description);
    primed.LoadSound();
    unsigned start = 0, end = 0;
    ASSERT_EQ(primed.GetSoundHandle().GetInstance()->m_Sound->getLoopPoints(&start, audiokit::kTimeUnitPCM,
                                                                            &end, audiokit::kTimeUnitPCM),
              audiokit::kOK);
    EXPECT_EQ(start, 2112u);
    EXPECT_EQ(end, 2400u + 2112u);
}
} // namespace

namespace
{
// Restarting the kit takes every sound with the old system: a clip a script loaded is no longer listed
// as modified, and its next play opens it on the new kit; a clip stored in a file is read again.
TEST_F(AudioClipSound, AKitReloadUnlistsModifiedClipsAndTheyOpenAgainOnTheNewKit)
{
    SampleClip::Description description;
    description.preloadAudioData = false;
    AudioClip& clip = NewClip(ToneResource("AudioClipReload.resS"), description);
    ASSERT_TRUE(clip.LoadAudioData());
    ASSERT_TRUE(clip.m_ModifiedNode.IsInList());
    SoundChannel playing = clip.CreateChannel(false, 0);
    ASSERT_TRUE(playing.IsValid());

    const bool madeFiles = GetPersistentManagerPtr() == nullptr;
    if (madeFiles)
        CreatePersistentManager();
    AudioClip& stored = NewClip(clip.GetResource());
    stored.SetIsPersistent(true);
    LogCapture capture;
    m_Manager->ReloadFMOD();
    ASSERT_NE(GetSoundManager(), nullptr);
    EXPECT_FALSE(clip.m_ModifiedNode.IsInList());
    EXPECT_FALSE(playing.IsValid());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    // Not really in a file: the reread is tried and refused with its message.
    EXPECT_TRUE(capture.Contains("Trying to reload asset from disk that is not stored on disk"));
    stored.SetIsPersistent(false);
    if (madeFiles)
        DestroyPersistentManager();

    SoundChannel again = clip.CreateChannel(true, 0);
    ASSERT_TRUE(again.IsValid());
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(Sounds().GetLoadedList().Count(), 1);
}
} // namespace
