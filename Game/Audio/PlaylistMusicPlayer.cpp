/*
 * Plays tracks from a list on a pool of audio sources, so that one can fade out while another
 * fades in. Play, PlayRandomOther and Select choose a track, whose clip goes to PlayClip, which
 * restarts the current source, or to CrossFadeTo, which moves to a free one. Update runs the fade
 * these set up in mode, fadeTimer and fadeDuration, and between fades AdvanceSteady counts down
 * remaining. When that runs low the track fades out, the source stops, and the next steady frame
 * picks another track.
 */
#include "Game/Audio/PlaylistMusicPlayer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<PlaylistMusicPlayer> PlaylistMusicPlayer::instance;

float MusicTrack::GetPlayLength()
{
    // The upper bound of the draw is left out: with a lengthUnit of 30 and repeats from 2 to 4 it
    // gives 2 or 3, so 60 or 90 seconds. Equal bounds skip the draw.
    const int32_t repeats = minRepeats == maxRepeats ? minRepeats : PE::Random::Range(minRepeats, maxRepeats);
    return lengthUnit * static_cast<float>(repeats);
}

Ref<PlaylistMusicPlayer> PlaylistMusicPlayer::get_Instance()
{
    if (!PE::Object::op_Implicit(instance))
        instance = PE::Object::FindObjectOfType<PlaylistMusicPlayer>();
    return instance;
}

int32_t PlaylistMusicPlayer::TrackCount()
{
    return tracks ? tracks->GetLength() : 0;
}

float PlaylistMusicPlayer::CurveAt(Ref<PE::AnimationCurve> curve, float t, float fallback)
{
    return curve ? curve->Evaluate(t) : fallback;
}

bool PlaylistMusicPlayer::CurrentPlaying()
{
    return PE::Object::op_Implicit(currentSource) && currentSource->get_isPlaying();
}

void PlaylistMusicPlayer::PlayTrack(int32_t index)
{
    // Passing false for advance leaves the chosen track looping until something else is asked for;
    // PlayShuffled passes true, so its tracks change by themselves.
    Play(index, false, true);
    if (PE::Object::op_Implicit(selectSnapshot))
        selectSnapshot->TransitionTo(kSnapshotSeconds);
}

void PlaylistMusicPlayer::PlayShuffled()
{
    PlayRandomOther(true);
    if (PE::Object::op_Implicit(shuffleSnapshot))
        shuffleSnapshot->TransitionTo(kSnapshotSeconds);
}

// Passing false does nothing: the extra snapshot stays until another transition replaces it.
void PlaylistMusicPlayer::UseExtraSnapshot(bool on)
{
    if (on && PE::Object::op_Implicit(extraSnapshot))
        extraSnapshot->TransitionTo(kSnapshotSeconds);
}

void PlaylistMusicPlayer::PlayClip(Ref<PE::AudioClip> clip, bool fadeIn, float duration)
{
    // Before the first track there is no current source: the pool's first one plays it.
    if (!PE::Object::op_Implicit(currentSource))
        currentSource = (*sources)[0];
    currentSource->Stop();
    currentSource->set_clip(clip);
    // The clip loops because a track's play length can cover several repeats of it.
    currentSource->set_loop(true);
    currentSource->Play();
    if (fadeIn)
    {
        currentSource->set_volume(CurveAt(fadeInCurve, 0.0f, 0.0f));
        fadeTimer = fadeDuration = duration;
        mode = kFadingIn;
    }
    else
    {
        currentSource->set_volume(CurveAt(fadeInCurve, 1.0f, 1.0f));
        mode = kSteady;
    }
}

// Needs a second source that is stopped or silent; if none is free it returns and the current clip
// plays on.
void PlaylistMusicPlayer::CrossFadeTo(Ref<PE::AudioClip> clip, float duration)
{
    Ref<PE::AudioSource> free = nullptr;
    for (int32_t i = 0; sources && i < sources->GetLength() && !free; ++i)
    {
        Ref<PE::AudioSource> candidate = (*sources)[i];
        // The current source at volume 0 is not free: the fade's end would stop the new track on it.
        if (candidate == currentSource || !PE::Object::op_Implicit(candidate))
            continue;
        if (!candidate->get_isPlaying() || candidate->get_volume() == 0.0f)
            free = candidate;
    }
    if (!free)
        return;
    // The old source is remembered before it is replaced, because Update fades it out and stops it
    // when the cross-fade ends.
    previousSource = currentSource;
    currentSource = free;
    free->set_loop(true);
    free->set_clip(clip);
    free->set_volume(0.0f);
    free->Play();
    mode = kCrossFading;
    fadeTimer = fadeDuration = duration;
}

void PlaylistMusicPlayer::StartTrack(int32_t index)
{
    currentIndex = index;
    remaining = (*tracks)[index]->GetPlayLength();
    // The fade-in counts towards the play length: if the first steady frame reads 5 seconds on the
    // clip, all 5 come off remaining, since lastTime is still 0.
    lastTime = 0.0f;
}

void PlaylistMusicPlayer::Play(int32_t index, bool advance, bool crossFade)
{
    autoAdvance = advance;
    if (CurrentPlaying())
    {
        // Asking for the track already playing restarts nothing, but the advance setting has
        // changed by then.
        if (index == currentIndex)
            return;
        StartTrack(index);
        if (crossFade)
            CrossFadeTo((*tracks)[index]->clip, kTrackFadeSeconds);
        else
            PlayClip((*tracks)[index]->clip, true, kTrackFadeSeconds);
        return;
    }
    StartTrack(index);
    PlayClip((*tracks)[index]->clip, true, kTrackFadeSeconds);
}

void PlaylistMusicPlayer::PlayRandomOther(bool advance)
{
    const int32_t count = TrackCount();
    // An empty playlist plays nothing rather than taking a remainder by zero.
    if (count == 0)
        return;
    const int32_t offset = PE::Random::Range(1, count);
    // With three tracks and currentIndex 2 the offset is 1 or 2, giving 0 or 1; a single track
    // gives 0 again.
    Play((currentIndex + offset) % count, advance, true);
}

void PlaylistMusicPlayer::FadeOut(bool advance, float duration)
{
    autoAdvance = advance;
    if (!CurrentPlaying())
        return;
    currentSource->set_loop(false);
    // A source at volume 0.5 asked to fade over 4 seconds takes 2; at volume 0 the timer starts at
    // 0 and the next Update stops the source.
    fadeTimer = fadeDuration = currentSource->get_volume() * duration;
    mode = kFadingOut;
}

// Changes tracks only while a valid one is current, and leaves autoAdvance as it is. Naming the
// current track again needs force, which lets it start over.
void PlaylistMusicPlayer::Select(int32_t index, bool crossFade, bool force)
{
    const int32_t count = TrackCount();
    if (currentIndex < 0 || currentIndex >= count || (index == currentIndex && !force))
        return;
    if (index < 0 || index >= count)
        return;
    currentIndex = index;
    if (autoAdvance)
    {
        remaining = (*tracks)[index]->GetPlayLength();
        lastTime = 0.0f;
    }
    if (crossFade)
        CrossFadeTo((*tracks)[index]->clip, kSelectFadeSeconds);
    else
        PlayClip((*tracks)[index]->clip, true, kTrackFadeSeconds);
}

Ref<MusicTrack> PlaylistMusicPlayer::get_CurrentTrack()
{
    return (*tracks)[currentIndex];
}

// Needs a current source; CurrentPlaying is the check that also works before there is one.
bool PlaylistMusicPlayer::get_IsPlaying()
{
    return currentSource->get_isPlaying();
}

Ref<PE::AudioClip> PlaylistMusicPlayer::get_CurrentClip()
{
    return currentSource->get_clip();
}

// The engine calls this in the editor when serialized values change, so tracks are labelled there
// with their clip's name.
void PlaylistMusicPlayer::OnValidate()
{
    for (int32_t i = 0; i < TrackCount(); ++i)
    {
        Ref<MusicTrack> entry = (*tracks)[i];
        if (entry)
            entry->name = PE::Object::op_Implicit(entry->clip) ? entry->clip->get_name()
                                                               : brenic::Strings::FromUtf8(kNoClipName);
    }
}

void PlaylistMusicPlayer::Update()
{
    if (!PE::Object::op_Implicit(currentSource))
        return;
    if (mode == kSteady)
    {
        if (autoAdvance)
            AdvanceSteady();
        return;
    }
    // Tested before the division below, so a fade of zero length ends here instead of dividing by
    // zero. A timer that drops below zero is caught on the next frame.
    if (fadeTimer <= 0.0f)
    {
        if (mode == kFadingOut)
            currentSource->Stop();
        else if (mode == kCrossFading && PE::Object::op_Implicit(previousSource))
            previousSource->Stop();
        mode = kSteady;
        return;
    }
    fadeTimer -= PE::Time::get_deltaTime();
    // With 3.5 of 5 seconds left t is 0.3: in a cross-fade along straight lines the new source
    // stands at 0.3 and the old one at 0.7.
    const float t = 1.0f - fadeTimer / fadeDuration;
    // Without authored curves the volume moves in a straight line.
    if (mode == kFadingOut)
        currentSource->set_volume(CurveAt(fadeOutCurve, t, 1.0f - t));
    else
        currentSource->set_volume(CurveAt(fadeInCurve, t, t));
    if (mode == kCrossFading && PE::Object::op_Implicit(previousSource))
        previousSource->set_volume(CurveAt(fadeOutCurve, t, 1.0f - t));
}

void PlaylistMusicPlayer::AdvanceSteady()
{
    if (currentIndex < 0 || currentIndex >= TrackCount() || currentSource->get_clip() != (*tracks)[currentIndex]->clip)
        return;
    // A finished fade-out leads here: Update has stopped the source, and another track starts from
    // silence.
    if (!currentSource->get_isPlaying())
    {
        PlayRandomOther(true);
        return;
    }
    const float time = currentSource->get_time();
    // A jump back, as when the looping clip restarts, counts nothing.
    if (time > lastTime)
        remaining -= time - lastTime;
    lastTime = time;
    // With 90 seconds to play and a fadeOutTime of 4 the fade starts after about 86, so at full
    // volume it ends near the play length.
    if (remaining <= fadeOutTime)
        FadeOut(autoAdvance, fadeOutTime);
}

void PlaylistMusicPlayer::OnDestroy()
{
    // Another player may be cached by now, and that reference has to stay.
    if (instance == Ref<PlaylistMusicPlayer>(this))
        instance = nullptr;
}
} // namespace Marrowtide

using Marrowtide::MusicTrack;
using Marrowtide::PlaylistMusicPlayer;
PLIMO_DESCRIBE(MusicTrack, kMarrowtideImage, "", "MusicTrack")
{
    d.Field("name", &MusicTrack::name, brenic::kFieldPublic)
        .Field("lengthUnit", &MusicTrack::lengthUnit, brenic::kFieldPublic)
        .Field("minRepeats", &MusicTrack::minRepeats, brenic::kFieldPublic)
        .Field("maxRepeats", &MusicTrack::maxRepeats, brenic::kFieldPublic)
        .Field("clip", &MusicTrack::clip, brenic::kFieldPublic);
    d.Method("GetPlayLength", &MusicTrack::GetPlayLength);
}
// The strings are the names a lookup such as FindMethod goes by, so they must stay in step with
// callers that use them.
PLIMO_DESCRIBE(PlaylistMusicPlayer, kMarrowtideImage, "", "PlaylistMusicPlayer")
{
    d.Field("sources", &PlaylistMusicPlayer::sources, brenic::kFieldPublic)
        .Field("selectSnapshot", &PlaylistMusicPlayer::selectSnapshot, brenic::kFieldPublic)
        .Field("shuffleSnapshot", &PlaylistMusicPlayer::shuffleSnapshot, brenic::kFieldPublic)
        .Field("extraSnapshot", &PlaylistMusicPlayer::extraSnapshot, brenic::kFieldPublic)
        .Field("tracks", &PlaylistMusicPlayer::tracks, brenic::kFieldPublic)
        .Field("previousSource", &PlaylistMusicPlayer::previousSource)
        .Field("currentSource", &PlaylistMusicPlayer::currentSource)
        .Field("fadeOutTime", &PlaylistMusicPlayer::fadeOutTime, brenic::kFieldPublic)
        .Field("fadeOutCurve", &PlaylistMusicPlayer::fadeOutCurve, brenic::kFieldPublic)
        .Field("fadeInCurve", &PlaylistMusicPlayer::fadeInCurve, brenic::kFieldPublic)
        .Field("mode", &PlaylistMusicPlayer::mode)
        .Field("autoAdvance", &PlaylistMusicPlayer::autoAdvance)
        .Field("lastTime", &PlaylistMusicPlayer::lastTime)
        .Field("currentIndex", &PlaylistMusicPlayer::currentIndex)
        .Field("remaining", &PlaylistMusicPlayer::remaining)
        .Field("fadeTimer", &PlaylistMusicPlayer::fadeTimer)
        .Field("fadeDuration", &PlaylistMusicPlayer::fadeDuration);
    d.StaticField("instance", &PlaylistMusicPlayer::instance);
    d.Method("get_Instance", &PlaylistMusicPlayer::get_Instance);
    d.Method("PlayTrack", &PlaylistMusicPlayer::PlayTrack);
    d.Method("PlayShuffled", &PlaylistMusicPlayer::PlayShuffled);
    d.Method("UseExtraSnapshot", &PlaylistMusicPlayer::UseExtraSnapshot);
    d.Method("Select", &PlaylistMusicPlayer::Select);
    d.Method("Play", &PlaylistMusicPlayer::Play);
    d.Method("PlayRandomOther", &PlaylistMusicPlayer::PlayRandomOther);
    d.Method("FadeOut", &PlaylistMusicPlayer::FadeOut);
    d.Method("get_CurrentTrack", &PlaylistMusicPlayer::get_CurrentTrack);
    d.Method("get_IsPlaying", &PlaylistMusicPlayer::get_IsPlaying);
    d.Method("get_CurrentClip", &PlaylistMusicPlayer::get_CurrentClip);
    d.Method("OnValidate", &PlaylistMusicPlayer::OnValidate);
    d.Method("Update", &PlaylistMusicPlayer::Update);
    d.Method("OnDestroy", &PlaylistMusicPlayer::OnDestroy);
}
