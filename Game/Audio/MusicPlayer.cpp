/*
 * Plays one mode of music at a time on a single source. SetMode swaps the music or starts a fade,
 * and Update moves the fade on; in playlist mode it also starts another track once the source
 * falls silent. A fade lives in fadeState, fadeTimer and fadeDuration, with the timer counting
 * down to zero. Awake and Start settle which player survives a scene load, through the kept flag
 * and the cached instance.
 */
#include "Game/Audio/MusicPlayer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<MusicPlayer> MusicPlayer::instance;

void MusicPlayer::Ctor()
{
    menuVolume = 1.0f;
    tensionVolume = 0.75f;
    playlistVolume = 0.5f;
}

Ref<MusicPlayer> MusicPlayer::get_Instance()
{
    if (!PE::Object::op_Implicit(instance))
        instance = PE::Object::FindObjectOfType<MusicPlayer>();
    return instance;
}

void MusicPlayer::Awake()
{
    Ref<brenic::Array<Ref<MusicPlayer>>> players = PE::Object::FindObjectsOfType<MusicPlayer>();
    for (int32_t i = 0; i < players->GetLength(); ++i)
    {
        Ref<MusicPlayer> other = (*players)[i];
        if (other != Ref<MusicPlayer>(this) && PE::Object::op_Implicit(other) && other->kept)
        {
            // The cache is pointed at the kept player first, so get_Instance does not hand out
            // this one while it awaits destruction.
            instance = other;
            PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
            return;
        }
    }
}

void MusicPlayer::Start()
{
    // A second guard for the same rule: a player that finds another kept one cached does not mark
    // itself kept.
    if (PE::Object::op_Implicit(instance) && instance != Ref<MusicPlayer>(this) && instance->kept)
        return;
    kept = true;
    PE::Object::DontDestroyOnLoad(Ref<PE::Object>(get_gameObject()));
}

float MusicPlayer::CurveAt(float t)
{
    // Without an authored curve the fade is a straight line.
    return fadeCurve ? fadeCurve->Evaluate(t) : t;
}

void MusicPlayer::SetFadeVolume(float t)
{
    // A linear fade at t = 0.4 with a mode volume of 0.5 gives 0.2.
    source->set_volume(PE::Mathf::Lerp(0.0f, ModeVolume(), CurveAt(t)));
}

// Setting the current mode again does nothing unless forced, which restarts it: a forced menu mode
// plays its theme from the beginning.
void MusicPlayer::SetMode(int32_t value, bool forced)
{
    if (value == mode && !forced)
        return;
    mode = value;
    switch (mode)
    {
    case kModeMenu:
        source->Stop();
        source->set_clip(menuTheme);
        source->set_loop(true);
        source->Play();
        FadeIn(kTrackFadeSeconds);
        break;
    case kModePlaylist:
        // The playlist starts once this fade has ended.
        FadeOut(kPlaylistSwitchSeconds);
        break;
    case kModeTension:
    {
        source->Stop();
        const int32_t count = tensionClips ? tensionClips->GetLength() : 0;
        // Without tension music the fight stays silent rather than failing to pick a clip.
        if (count == 0)
        {
            // Ends any fade left from the mode before, so Update does not go on changing the
            // volume.
            fadeState = kSteady;
            break;
        }
        source->set_clip((*tensionClips)[PE::Random::Range(0, count)]);
        source->set_loop(true);
        source->set_volume(CurveAt(1.0f));
        source->Play();
        fadeState = kSteady;
        source->set_volume(ModeVolume());
        break;
    }
    default:
        break;
    }
}

void MusicPlayer::FadeIn(float seconds)
{
    fadeState = kFadingIn;
    source->set_volume(CurveAt(0.0f));
    fadeDuration = fadeTimer = seconds;
}

void MusicPlayer::FadeOut(float seconds)
{
    fadeState = kFadingOut;
    source->set_loop(false);
    fadeDuration = seconds;
    // At volume 0.75 a fade of 0.5 seconds runs for 0.375; a source at volume 0 is stopped by the
    // next Update.
    fadeTimer = source->get_volume() * seconds;
}

// The index must lie inside the playlist, as nothing is checked here.
void MusicPlayer::PlayTrack(int32_t index)
{
    track = index;
    source->Stop();
    source->set_clip((*playlist)[index]);
    // Without looping the source stops by itself at the clip's end, which Update takes as the sign
    // to pick the next track.
    source->set_loop(false);
    source->Play();
    FadeIn(kTrackFadeSeconds);
}

int32_t MusicPlayer::NextTrack()
{
    const int32_t count = playlist ? playlist->GetLength() : 0;
    if (count == 0)
        return -1;
    // With four tracks and track 2 the offset is 1, 2 or 3, giving 3, 0 or 1; with one track the
    // remainder is 0 and it repeats.
    return (track + PE::Random::Range(1, count)) % count;
}

float MusicPlayer::ModeVolume()
{
    switch (mode)
    {
    case kModeMenu:
        return menuVolume;
    case kModePlaylist:
        return playlistVolume;
    case kModeTension:
        return tensionVolume;
    default:
        return 1.0f;
    }
}

Ref<PE::AudioClip> MusicPlayer::get_Clip()
{
    return source->get_clip();
}

void MusicPlayer::Update()
{
    const float dt = PE::Time::get_deltaTime();
    // The order of the three checks matters: a fade-out that ends here turns steady, the next
    // check can start a track in the same frame, and the last one already moves its fade-in.
    if (fadeState == kFadingOut)
    {
        fadeTimer -= dt;
        SetFadeVolume(fadeDuration > 0.0f ? fadeTimer / fadeDuration : 0.0f);
        if (fadeTimer <= 0.0f)
        {
            source->Stop();
            fadeState = kSteady;
        }
    }
    if (fadeState == kSteady && mode == kModePlaylist && !source->get_isPlaying())
    {
        // An empty playlist plays nothing rather than taking a remainder by zero.
        const int32_t next = NextTrack();
        if (next >= 0)
            PlayTrack(next);
    }
    if (fadeState == kFadingIn)
    {
        fadeTimer -= dt;
        // With 4 of 5 seconds left the curve is read at 0.2; a duration of zero counts as
        // finished, which avoids the division.
        SetFadeVolume(fadeDuration > 0.0f ? 1.0f - fadeTimer / fadeDuration : 1.0f);
        if (fadeTimer <= 0.0f)
            fadeState = kSteady;
    }
}

void MusicPlayer::OnDestroy()
{
    // A newcomer destroyed by Awake must not clear the cache, which by then names the kept player.
    if (instance == Ref<MusicPlayer>(this))
        instance = nullptr;
}
} // namespace Marrowtide

using Marrowtide::MusicPlayer;
PLIMO_DESCRIBE(MusicPlayer, kMarrowtideImage, "", "MusicPlayer")
{
    d.Field("source", &MusicPlayer::source, brenic::kFieldPublic)
        .Field("menuTheme", &MusicPlayer::menuTheme, brenic::kFieldPublic)
        .Field("tensionClips", &MusicPlayer::tensionClips, brenic::kFieldPublic)
        .Field("playlist", &MusicPlayer::playlist, brenic::kFieldPublic)
        .Field("menuVolume", &MusicPlayer::menuVolume, brenic::kFieldPublic)
        .Field("tensionVolume", &MusicPlayer::tensionVolume, brenic::kFieldPublic)
        .Field("playlistVolume", &MusicPlayer::playlistVolume, brenic::kFieldPublic)
        .Field("mode", &MusicPlayer::mode)
        .Field("fadeState", &MusicPlayer::fadeState)
        .Field("fadeCurve", &MusicPlayer::fadeCurve, brenic::kFieldPublic)
        .Field("track", &MusicPlayer::track)
        .Field("fadeDuration", &MusicPlayer::fadeDuration)
        .Field("fadeTimer", &MusicPlayer::fadeTimer)
        .Field("kept", &MusicPlayer::kept);
    d.StaticField("instance", &MusicPlayer::instance);
    d.Method("get_Instance", &MusicPlayer::get_Instance);
    // SetMode has two overloads, so the cast picks the one with the forced argument.
    d.Method("SetMode", static_cast<void (MusicPlayer::*)(int32_t, bool)>(&MusicPlayer::SetMode));
    d.Method("FadeIn", &MusicPlayer::FadeIn);
    d.Method("FadeOut", &MusicPlayer::FadeOut);
    d.Method("PlayTrack", &MusicPlayer::PlayTrack);
    d.Method("NextTrack", &MusicPlayer::NextTrack);
    d.Method("ModeVolume", &MusicPlayer::ModeVolume);
    d.Method("get_Clip", &MusicPlayer::get_Clip);
    d.Method("Awake", &MusicPlayer::Awake);
    d.Method("Start", &MusicPlayer::Start);
    d.Method("Update", &MusicPlayer::Update);
    d.Method("OnDestroy", &MusicPlayer::OnDestroy);
}
