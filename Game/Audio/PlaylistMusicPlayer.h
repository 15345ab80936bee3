#pragma once

#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Background music over a pool of looping sources: one track at a time, faded in and out along two
// curves, cross-faded between two sources, and in auto-advance each track played for a drawn length
// before a random other one follows.

namespace Marrowtide
{
class MusicTrack : public System::Object
{
    PLIMO_CLASS(MusicTrack, System::Object)
public:
    // lengthUnit times a repeat count drawn from [minRepeats, maxRepeats).
    float GetPlayLength();

    brenic::Ref<System::String> name;
    float lengthUnit;
    int32_t minRepeats;
    int32_t maxRepeats;
    brenic::Ref<PlimoEngine::AudioClip> clip;
};

class PlaylistMusicPlayer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PlaylistMusicPlayer, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kSteady = 0;
    static constexpr int32_t kCrossFading = 1;
    static constexpr int32_t kFadingIn = 2;
    static constexpr int32_t kFadingOut = 3;
    static constexpr float kTrackFadeSeconds = 3.0f;
    static constexpr float kSelectFadeSeconds = 0.5f;
    static constexpr float kSnapshotSeconds = 0.1f;
    static constexpr const char* kNoClipName = "(no clip)";

    static void Cctor() {}
    static brenic::Ref<PlaylistMusicPlayer> get_Instance();

    void PlayTrack(int32_t index);
    void PlayShuffled();
    void UseExtraSnapshot(bool on);
    void Select(int32_t index, bool crossFade, bool force);
    void Play(int32_t index, bool advance, bool crossFade);
    void PlayRandomOther(bool advance);
    // A quieter track fades faster: the fade lasts the volume times the duration. Without a playing track
    // only the advance flag is taken.
    void FadeOut(bool advance, float duration);
    brenic::Ref<MusicTrack> get_CurrentTrack();
    bool get_IsPlaying();
    brenic::Ref<PlimoEngine::AudioClip> get_CurrentClip();
    // The editor names every entry after its clip.
    void OnValidate();

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioSource>>> sources;
    brenic::Ref<PlimoEngine::Audio::AudioMixerSnapshot> selectSnapshot;
    brenic::Ref<PlimoEngine::Audio::AudioMixerSnapshot> shuffleSnapshot;
    brenic::Ref<PlimoEngine::Audio::AudioMixerSnapshot> extraSnapshot;
    brenic::Ref<brenic::Array<brenic::Ref<MusicTrack>>> tracks;
    brenic::Ref<PlimoEngine::AudioSource> previousSource;
    brenic::Ref<PlimoEngine::AudioSource> currentSource;
    float fadeOutTime;
    brenic::Ref<PlimoEngine::AnimationCurve> fadeOutCurve;
    brenic::Ref<PlimoEngine::AnimationCurve> fadeInCurve;
    int32_t mode;
    bool autoAdvance;
    float lastTime;
    int32_t currentIndex;
    float remaining;
    float fadeTimer;
    float fadeDuration;

private:
    void PlayClip(brenic::Ref<PlimoEngine::AudioClip> clip, bool fadeIn, float duration);
    void CrossFadeTo(brenic::Ref<PlimoEngine::AudioClip> clip, float duration);
    void StartTrack(int32_t index);
    int32_t TrackCount();
    static float CurveAt(brenic::Ref<PlimoEngine::AnimationCurve> curve, float t, float fallback);
    bool CurrentPlaying();
    void Update();
    // The cached player goes with its object, so that nothing holds it past its end.
    void OnDestroy();
    void AdvanceSteady();

    static brenic::Ref<PlaylistMusicPlayer> instance;

    friend struct brenic::Describe<PlaylistMusicPlayer>;
};
} // namespace Marrowtide
