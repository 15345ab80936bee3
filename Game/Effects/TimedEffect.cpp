/*
 * Counts the time a pooled visual has been shown and hands it back through Despawn on the first
 * frame in which the total exceeds its lifetime.
 */
#include "Game/Effects/TimedEffect.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void TimedEffect::OnEnable()
{
    elapsed = 0.0f;
}

void TimedEffect::Update()
{
    elapsed += PE::Time::get_deltaTime();
    if (elapsed > lifetime)
        Despawn(brenic::Ref<GameBehaviour>(this));
}
} // namespace Marrowtide

using Marrowtide::TimedEffect;
PLIMO_DESCRIBE(TimedEffect, kMarrowtideImage, "", "TimedEffect")
{
    d.Field("lifetime", &TimedEffect::lifetime, brenic::kFieldPublic).Field("elapsed", &TimedEffect::elapsed);
}
