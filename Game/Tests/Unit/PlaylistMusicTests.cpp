#include "Game/Audio/MusicPlayer.h"
#include "Game/Audio/PlaylistMusicPlayer.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/ToneClip.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The pooled playlist player, and the game's music player's playlist, on sources that really play: tone
// clips on the kit's silent output, which mixes in real time.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GamePlaylistMusicTests
{
using GameTestClips::ToneClip;

// The collector does not see a std::vector's buffer: the tracks, which nothing else holds while the pool
// is put together, and the objects, which the case may destroy, are held where it looks.
struct Pool
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::PlaylistMusicPlayer> player;

    Pool(int sources, const brenic::HeldRefs<M::MusicTrack>& tracks)
    {
        made.push_back(NewObject("Playlist"));
        Ref<PE::GameObject> holder = made.back();
        player = holder->AddComponent<M::PlaylistMusicPlayer>();
        player->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(sources);
        for (int i = 0; i < sources; ++i)
        {
            Ref<PE::AudioSource> source = holder->AddComponent<PE::AudioSource>();
            (*player->sources)[i] = source;
        }
        player->tracks = brenic::NewArrayOf<Ref<M::MusicTrack>>(int32_t(tracks.size()));
        for (size_t i = 0; i < tracks.size(); ++i)
            (*player->tracks)[int32_t(i)] = tracks[i];
    }
    ~Pool()
    {
        for (size_t i = made.size(); i-- > 0;)
            PE::Object::DestroyImmediate(made[i]);
    }
};

Ref<M::MusicTrack> Track(const char* name, float unit, int32_t minRepeats, int32_t maxRepeats, double seconds = 1.0)
{
    Ref<M::MusicTrack> track = brenic::New<M::MusicTrack>();
    track->lengthUnit = unit;
    track->minRepeats = minRepeats;
    track->maxRepeats = maxRepeats;
    track->clip = ToneClip(name, seconds);
    return track;
}

int FramesWhile(const std::function<bool()>& condition, int limit = 1000)
{
    int frames = 0;
    for (; condition() && frames < limit; ++frames)
        RunFrames(1);
    return frames;
}

TEST(MusicTrack, APlayLengthIsTheUnitTimesARepeatCountBelowTheMaximum)
{
    Ref<M::MusicTrack> fixed = brenic::New<M::MusicTrack>();
    fixed->lengthUnit = 40.0f;
    fixed->minRepeats = fixed->maxRepeats = 3;
    EXPECT_EQ(fixed->GetPlayLength(), 120.0f);
    Ref<M::MusicTrack> drawn = brenic::New<M::MusicTrack>();
    drawn->lengthUnit = 10.0f;
    drawn->minRepeats = 2;
    drawn->maxRepeats = 4;
    for (int i = 0; i < 20; ++i)
    {
        const float length = drawn->GetPlayLength();
        EXPECT_TRUE(length == 20.0f || length == 30.0f) << length;
    }
}

// 3 x 0.4 s of a 0.5 s looping tone: playback time counts across the loop's restarts, so the fade-out
// begins once 1.2 - 0.4 s were played, and at volume 1 lasts the 0.4 s.
TEST(PlaylistMusicPlayer, AutoAdvanceFadesOutAfterThePlayLengthCountedAcrossLoops)
{
    Pool pool(2, {Track("Loop", 0.4f, 3, 3, 0.5)});
    pool.player->fadeOutTime = 0.4f;
    pool.player->PlayShuffled();
    EXPECT_EQ(pool.player->currentIndex, 0) << "one track: always index 0";
    EXPECT_TRUE(pool.player->autoAdvance);
    ASSERT_TRUE(pool.player->get_IsPlaying());
    FramesWhile([&] { return pool.player->mode == M::PlaylistMusicPlayer::kFadingIn; });
    float played = 0.0f;
    float last = 0.0f;
    bool wrapped = false;
    FramesWhile([&] {
        const float time = pool.player->currentSource->get_time();
        if (time < last)
            wrapped = true;
        else
            played += time - last;
        last = time;
        return pool.player->mode == M::PlaylistMusicPlayer::kSteady;
    }, 100000);
    EXPECT_TRUE(wrapped) << "the tone looped";
    EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kFadingOut);
    EXPECT_LE(pool.player->remaining, 0.4f);
    EXPECT_GT(pool.player->remaining, 0.2f) << "the first frame at or below it";
    EXPECT_NEAR(pool.player->fadeDuration, 0.4f * pool.player->currentSource->get_volume(), 1e-5f);
}

TEST(PlaylistMusicPlayer, AFadeOutLastsTheVolumeTimesItsDurationAndStopsTheTrack)
{
    Pool pool(1, {Track("Half", 10.0f, 1, 1)});
    pool.player->PlayTrack(0);
    FramesWhile([&] { return pool.player->mode != M::PlaylistMusicPlayer::kSteady; });
    pool.player->currentSource->set_volume(0.5f);
    pool.player->FadeOut(false, 4.0f);
    EXPECT_EQ(pool.player->fadeDuration, 2.0f);
    const int frames = FramesWhile([&] { return pool.player->mode == M::PlaylistMusicPlayer::kFadingOut; });
    EXPECT_NEAR(frames, 101, 1) << "2 s of 0.02 s frames, then the stop";
    EXPECT_FALSE(pool.player->get_IsPlaying());
}

TEST(PlaylistMusicPlayer, ReplayingThePlayingTrackChangesOnlyTheAdvanceFlag)
{
    Pool pool(2, {Track("A", 10.0f, 1, 1), Track("B", 10.0f, 1, 1)});
    pool.player->PlayShuffled();
    FramesWhile([&] { return pool.player->mode != M::PlaylistMusicPlayer::kSteady; });
    const int32_t index = pool.player->currentIndex;
    Ref<PE::AudioSource> source = pool.player->currentSource;
    const float remaining = pool.player->remaining;
    pool.player->PlayTrack(index);
    EXPECT_FALSE(pool.player->autoAdvance);
    EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kSteady);
    EXPECT_EQ(pool.player->currentSource, source);
    EXPECT_EQ(pool.player->remaining, remaining);
    pool.player->UseExtraSnapshot(true);
}

// A forced select of the current track cross-fades it onto the free source in 0.5 s; with no free
// source the track plays on and the mode stays. The current source is never the free one, even at
// volume 0.
TEST(PlaylistMusicPlayer, ForcedSelectCrossFadesOnlyOntoAnotherFreeSource)
{
    {
        Pool pool(2, {Track("A", 10.0f, 1, 1), Track("B", 10.0f, 1, 1)});
        pool.player->PlayTrack(0);
        FramesWhile([&] { return pool.player->mode != M::PlaylistMusicPlayer::kSteady; });
        Ref<PE::AudioSource> first = pool.player->currentSource;
        pool.player->Select(0, true, false);
        EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kSteady) << "not forced";
        pool.player->Select(0, true, true);
        EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kCrossFading);
        EXPECT_EQ(pool.player->fadeDuration, 0.5f);
        EXPECT_EQ(pool.player->previousSource, first);
        EXPECT_NE(pool.player->currentSource, first);
        const int frames = FramesWhile([&] { return pool.player->mode == M::PlaylistMusicPlayer::kCrossFading; });
        EXPECT_NEAR(frames, 26, 1);
        EXPECT_FALSE(first->get_isPlaying());
        EXPECT_TRUE(pool.player->get_IsPlaying());

        // Both sources busy: another select changes nothing.
        first->Play();
        first->set_volume(0.3f);
        Ref<PE::AudioSource> current = pool.player->currentSource;
        pool.player->Select(1, true, true);
        EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kSteady);
        EXPECT_EQ(pool.player->currentSource, current);
    }
    {
        Pool pool(1, {Track("A", 10.0f, 1, 1)});
        pool.player->PlayTrack(0);
        FramesWhile([&] { return pool.player->mode != M::PlaylistMusicPlayer::kSteady; });
        pool.player->currentSource->set_volume(0.0f);
        pool.player->Select(0, true, true);
        EXPECT_EQ(pool.player->mode, M::PlaylistMusicPlayer::kSteady);
        EXPECT_TRUE(pool.player->get_IsPlaying());
    }
}

TEST(PlaylistMusicPlayer, AnEmptyPlaylistOrAnIndexOutsideItPlaysNothing)
{
    Pool empty(1, {});
    empty.player->PlayShuffled();
    EXPECT_FALSE(PE::Object::op_Implicit(empty.player->currentSource));
    Pool one(1, {Track("A", 10.0f, 1, 1)});
    one.player->PlayTrack(0);
    one.player->Select(5, false, true);
    EXPECT_EQ(one.player->currentIndex, 0);
}
// A playlist clip plays once: when its tone ends the source stops by itself, and once the fade-in is over a
// different clip follows with a fade-in of its own.
TEST(MusicPlayer, APlaylistClipThatEndsIsFollowedByAnotherOne)
{
    std::vector<Ref<PE::GameObject>> made{NewObject("Music")};
    Ref<M::MusicPlayer> music = made[0]->AddComponent<M::MusicPlayer>();
    music->source = made[0]->AddComponent<PE::AudioSource>();
    music->playlist = brenic::NewArrayOf<Ref<PE::AudioClip>>(3);
    const char* names[] = {"Short0", "Short1", "Short2"};
    for (int32_t i = 0; i < 3; ++i)
        (*music->playlist)[i] = ToneClip(names[i], 0.2);
    music->SetMode(M::MusicPlayer::kModePlaylist, false);
    FramesWhile([&] { return music->get_FadeState() == M::MusicPlayer::kFadingOut; });
    RunFrames(1);
    ASSERT_TRUE(music->source->get_isPlaying());
    const int32_t first = music->get_Track();
    bool ended = false;
    // The kit mixes in real time: the frames leave it time to reach the tone's end.
    const int frames = FramesWhile([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ended = ended || !music->source->get_isPlaying();
        return music->get_Track() == first;
    });
    EXPECT_TRUE(ended) << "the tone stopped by itself";
    EXPECT_NEAR(frames, 251, 2) << "the 5 s fade-in, then the next frame";
    EXPECT_NE(music->get_Track(), first);
    EXPECT_TRUE(music->source->get_isPlaying());
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingIn);
    PE::Object::DestroyImmediate(made[0]);
}
} // namespace GamePlaylistMusicTests
