#pragma once

#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// The game's music, kept across scene loads: the menu theme, a shuffled playlist or a tension clip, each
// faded in and out along one curve towards the volume of its mode.

namespace Marrowtide
{
class MusicPlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MusicPlayer, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kModeNone = 0;
    static constexpr int32_t kModeMenu = 1;
    static constexpr int32_t kModePlaylist = 2;
    static constexpr int32_t kModeTension = 3;
    static constexpr int32_t kSteady = 0;
    static constexpr int32_t kFadingIn = 1;
    static constexpr int32_t kFadingOut = 2;
    static constexpr float kTrackFadeSeconds = 5.0f;
    static constexpr float kPlaylistSwitchSeconds = 0.5f;

    void Ctor();
    static void Cctor() {}
    // The first player of the loaded scenes, found again once the cached one was destroyed.
    static brenic::Ref<MusicPlayer> get_Instance();

    void SetMode(int32_t value, bool forced);
    void SetMode(int32_t value) { SetMode(value, false); }
    void FadeIn(float seconds);
    // A quieter source fades faster: the timer starts at the volume times the duration.
    void FadeOut(float seconds);
    void PlayTrack(int32_t index);
    // Never the current track while the playlist has two or more; an empty playlist gives -1.
    int32_t NextTrack();
    float ModeVolume();
    brenic::Ref<PlimoEngine::AudioClip> get_Clip();
    int32_t get_Mode() { return mode; }
    int32_t get_FadeState() { return fadeState; }
    int32_t get_Track() { return track; }

    brenic::Ref<PlimoEngine::AudioSource> source;
    brenic::Ref<PlimoEngine::AudioClip> menuTheme;
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioClip>>> tensionClips;
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioClip>>> playlist;
    float menuVolume;
    float tensionVolume;
    float playlistVolume;

private:
    // A scene loaded again brings its own player beside the one kept from the first scene: the kept one
    // plays on and the newcomer goes before anything finds it.
    void Awake();
    void Start();
    void Update();
    // The cached player goes with its object, so that nothing holds it past its end.
    void OnDestroy();
    float CurveAt(float t);
    // The fade's volume at curve position t, towards the mode's volume.
    void SetFadeVolume(float t);

    int32_t mode;
    int32_t fadeState;

public:
    brenic::Ref<PlimoEngine::AnimationCurve> fadeCurve;

private:
    int32_t track;
    float fadeDuration;
    float fadeTimer;
    // Started and carried across scene loads; a later scene's player gives way to it.
    bool kept;
    static brenic::Ref<MusicPlayer> instance;

    friend struct brenic::Describe<MusicPlayer>;
};
} // namespace Marrowtide
