/*
 * Turns cue numbers and the walk's step phase into sound. Play sends the step cue to the step
 * source and the others to the voice source, so a footstep never cuts off a voice. OnStepPhase
 * keeps the last sign of the phase and plays a step when it turns. Clips are drawn at random for
 * hurt and death, while steps move through their array by a random stride.
 */
#include "Game/Characters/CharacterSoundSet.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void CharacterSoundSet::Play(int32_t cue)
{
    switch (cue)
    {
    case kStep:
        PlayStep();
        break;
    case kNotice:
        PlayVoice(noticeClip);
        break;
    case kOpened:
        PlayVoice(openedClip);
        break;
    case kHurt:
        PlayVoice(AnyOf(hurtClips));
        break;
    case kDeath:
        PlayVoice(AnyOf(deathClips));
        break;
    case kAlarm:
        PlayVoice(alarmClip);
        break;
    case kThrow:
        PlayVoice(throwClip);
        break;
    default:
        break;
    }
}

void CharacterSoundSet::OnStepPhase(float phase)
{
    const float sign = PE::Mathf::Sign(phase);
    // Zero means that no step has sounded yet. Phases 0.6, 0.2, -0.3, -0.7, 0.5 give steps at the
    // first, third and fifth value.
    if (lastStepSign == 0.0f)
    {
        Play(kStep);
        lastStepSign = sign;
        return;
    }
    if (sign != lastStepSign)
    {
        lastStepSign = sign;
        Play(kStep);
    }
}

void CharacterSoundSet::PlayStep()
{
    // One or two on: with three clips or more a clip never plays twice in a row.
    const int32_t count = stepClips->GetLength();
    if (count == 0)
        return;
    // The upper bound is exclusive. With four clips, index 3 goes to 0 or 1; with two clips, a
    // move of two repeats the same one.
    stepIndex = (stepIndex + PE::Random::Range(1, 3)) % count;
    stepSource->Stop();
    stepSource->set_clip((*stepClips)[stepIndex]);
    stepSource->Play();
}

void CharacterSoundSet::PlayVoice(Ref<PE::AudioClip> clip)
{
    // A set without the cue's clip stays silent rather than replaying the last one.
    if (!clip)
        return;
    // One source carries the voices, so a new cue breaks off the one still sounding.
    voiceSource->Stop();
    voiceSource->set_pitch(PE::Random::Range(0.9f, 1.2f));
    voiceSource->set_clip(clip);
    voiceSource->Play();
}

// A missing or empty array gives null, which PlayVoice takes as silence, so hurt and death need no
// check of their own in Play.
Ref<PE::AudioClip> CharacterSoundSet::AnyOf(Ref<ClipArray> clips)
{
    const int32_t count = clips ? clips->GetLength() : 0;
    return count == 0 ? nullptr : (*clips)[PE::Random::Range(0, count)];
}

void CharacterSoundSet::SetupAudioSources()
{
    // The order of the components decides their roles: the first becomes the voice, the second the
    // steps. The game object must already have at least two audio sources.
    auto sources = GetComponents<PE::AudioSource>();
    voiceSource = (*sources)[0];
    stepSource = (*sources)[1];
    PE::Debug::Log(brenic::Strings::Concat(get_gameObject()->get_name(),
                                           brenic::Strings::FromUtf8(": voice and step sources set up")));
}
} // namespace Marrowtide

using Marrowtide::CharacterSoundSet;
PLIMO_DESCRIBE(CharacterSoundSet, kMarrowtideImage, "", "CharacterSoundSet")
{
    // The clips are not assigned anywhere in this class, and the two sources are assigned only by
    // SetupAudioSources. The last two entries are the running state of the footsteps.
    d.Field("voiceSource", &CharacterSoundSet::voiceSource, brenic::kFieldPublic)
        .Field("stepSource", &CharacterSoundSet::stepSource, brenic::kFieldPublic)
        .Field("stepClips", &CharacterSoundSet::stepClips, brenic::kFieldPublic)
        .Field("hurtClips", &CharacterSoundSet::hurtClips, brenic::kFieldPublic)
        .Field("deathClips", &CharacterSoundSet::deathClips, brenic::kFieldPublic)
        .Field("alarmClip", &CharacterSoundSet::alarmClip, brenic::kFieldPublic)
        .Field("noticeClip", &CharacterSoundSet::noticeClip, brenic::kFieldPublic)
        .Field("openedClip", &CharacterSoundSet::openedClip, brenic::kFieldPublic)
        .Field("throwClip", &CharacterSoundSet::throwClip, brenic::kFieldPublic)
        .Field("lastStepSign", &CharacterSoundSet::lastStepSign)
        .Field("stepIndex", &CharacterSoundSet::stepIndex);
    d.Method("Play", &CharacterSoundSet::Play);
    d.Method("OnStepPhase", &CharacterSoundSet::OnStepPhase);
    d.Method("SetupAudioSources", &CharacterSoundSet::SetupAudioSources);
    d.Method("get_StepIndex", &CharacterSoundSet::get_StepIndex);
}
