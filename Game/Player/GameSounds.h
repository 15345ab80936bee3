#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <cstdint>

// The scene's sound effects: eight numbered cues played in turn over a small pool of sources, so that a
// new cue cuts off the oldest one still sounding.

namespace Marrowtide
{
class MusicPlayer;

class GameSounds : public GameBehaviour
{
    PLIMO_CLASS(GameSounds, GameBehaviour)
public:
    static constexpr int32_t kCueCount = 8;
    static constexpr const char* kNoSourceWarning = "GameSounds has no audio source to play its cues on";

    // Found by type on first use and again once the cached one is destroyed; null when there is none.
    static brenic::Ref<GameSounds> get_Instance();
    // Cues outside 0 to 7 play nothing.
    void PlayCue(int32_t cue);
    // With no source to play on (an empty pool from scene data, or a missing entry) nothing plays, and
    // the first time one warning is logged.
    void PlayClip(brenic::Ref<PlimoEngine::AudioClip> clip);
    static constexpr float kMusicFadeSeconds = 5.0f;
    void FadeOutMusic();

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioSource>>> sources;
    brenic::Ref<PlimoEngine::AudioClip> cue0;
    brenic::Ref<PlimoEngine::AudioClip> cue1;
    brenic::Ref<PlimoEngine::AudioClip> cue2;
    brenic::Ref<PlimoEngine::AudioClip> cue3;
    brenic::Ref<PlimoEngine::AudioClip> cue4;
    brenic::Ref<PlimoEngine::AudioClip> cue5;
    brenic::Ref<PlimoEngine::AudioClip> cue6;
    brenic::Ref<PlimoEngine::AudioClip> cue7;
    brenic::Ref<MusicPlayer> music;
    int32_t nextSource;

private:
    bool warnedNoSource;
    static brenic::Ref<GameSounds> instance;

    friend struct brenic::Describe<GameSounds>;
};
} // namespace Marrowtide
