#include "Game/Effects/TimedSoundEffect.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void TimedSoundEffect::OnEnable()
{
    elapsed = 0.0f;
    audioSource->set_pitch(PE::Random::Range(kLowestPitch, kHighestPitch));
    // A copy the pool switches on is not started by its source's play-on-awake; a source without a clip
    // has nothing to play.
    if (PE::Object::op_Implicit(audioSource->get_clip()))
        audioSource->Play();
}

void TimedSoundEffect::Update()
{
    elapsed += PE::Time::get_deltaTime();
    if (elapsed > lifetime)
        Despawn(brenic::Ref<GameBehaviour>(this));
}
} // namespace Marrowtide

using Marrowtide::TimedSoundEffect;
PLIMO_DESCRIBE(TimedSoundEffect, kMarrowtideImage, "", "TimedSoundEffect")
{
    d.Field("audioSource", &TimedSoundEffect::audioSource, brenic::kFieldPublic)
        .Field("lifetime", &TimedSoundEffect::lifetime, brenic::kFieldPublic)
        .Field("elapsed", &TimedSoundEffect::elapsed);
}
