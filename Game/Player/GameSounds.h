#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <cstdint>

// The scene's sound effects: eight numbered cues played in turn over a small pool of sources, so that a
// new cue cuts off the oldest one still sounding.

namespace Marrowtide
{
class GameSounds : public GameBehaviour
{
    PLIMO_CLASS(GameSounds, GameBehaviour)
public:
    static constexpr int32_t kCueCount = 8;

    // Found by type on first use and again once the cached one is destroyed; null when there is none.
    static brenic::Ref<GameSounds> get_Instance();
    // Cues outside 0 to 7 play nothing.
    void PlayCue(int32_t cue);
    // Nothing plays while the pool is empty.
    void PlayClip(brenic::Ref<PlimoEngine::AudioClip> clip);

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::AudioSource>>> sources;
    brenic::Ref<PlimoEngine::AudioClip> cue0;
    brenic::Ref<PlimoEngine::AudioClip> cue1;
    brenic::Ref<PlimoEngine::AudioClip> cue2;
    brenic::Ref<PlimoEngine::AudioClip> cue3;
    brenic::Ref<PlimoEngine::AudioClip> cue4;
    brenic::Ref<PlimoEngine::AudioClip> cue5;
    brenic::Ref<PlimoEngine::AudioClip> cue6;
    brenic::Ref<PlimoEngine::AudioClip> cue7;
    int32_t nextSource;

private:
    static brenic::Ref<GameSounds> instance;

    friend struct brenic::Describe<GameSounds>;
};
} // namespace Marrowtide
