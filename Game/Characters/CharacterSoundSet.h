#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <cstdint>

// A character's sounds over two sources: footsteps that follow the walk animation's step phase, and
// one-shot voice cues at a random pitch.

namespace Marrowtide
{
class CharacterSoundSet : public GameBehaviour
{
    PLIMO_CLASS(CharacterSoundSet, GameBehaviour)
public:
    using ClipArray = brenic::Array<brenic::Ref<PlimoEngine::AudioClip>>;
    enum Cue : int32_t
    {
        kStep = 0,
        kNotice = 1,
        kOpened = 2,
        kHurt = 3,
        kDeath = 4,
        kAlarm = 5,
        kThrow = 6,
    };

    // Cues outside 0..6, and cues the set has no clip for, do nothing.
    void Play(int32_t cue);
    // A footstep on the first call and whenever the phase's sign turns.
    void OnStepPhase(float phase);
    // An editor command: the first two audio sources of the game object become voice and step source.
    void SetupAudioSources();
    int32_t get_StepIndex() { return stepIndex; }

    brenic::Ref<PlimoEngine::AudioSource> voiceSource;
    brenic::Ref<PlimoEngine::AudioSource> stepSource;
    brenic::Ref<ClipArray> stepClips;
    brenic::Ref<ClipArray> hurtClips;
    brenic::Ref<ClipArray> deathClips;
    brenic::Ref<PlimoEngine::AudioClip> alarmClip;
    brenic::Ref<PlimoEngine::AudioClip> noticeClip;
    brenic::Ref<PlimoEngine::AudioClip> openedClip;
    brenic::Ref<PlimoEngine::AudioClip> throwClip;

private:
    void PlayStep();
    void PlayVoice(brenic::Ref<PlimoEngine::AudioClip> clip);
    static brenic::Ref<PlimoEngine::AudioClip> AnyOf(brenic::Ref<ClipArray> clips);

    float lastStepSign;
    int32_t stepIndex;

    friend struct brenic::Describe<CharacterSoundSet>;
};
} // namespace Marrowtide
