/*
 * Animates the scale and colour of one borrowed sprite. Begin takes the sprite and applies the
 * first step, Update applies the following ones while timeLeft is above 0, and Stop restores the
 * sprite and lets it go. Both curves are read at the same progress.
 */
#include "Game/Effects/PulseHighlight.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void PulseHighlight::Ctor()
{
    fadedColor = PE::Color::New(1, 1, 1, 0);
    fullColor = PE::Color::get_white();
}

void PulseHighlight::Begin(brenic::Ref<QuadSprite> sprite)
{
    // A missing sprite changes nothing: a pulse already running keeps its target and time.
    if (!Exists(sprite))
        return;
    // The sprite held before is not restored here; Stop does that, and has to come first where it
    // is wanted.
    target = sprite;
    timeLeft = duration;
    Apply(0.0f, fullColor, fadedColor);
}

void PulseHighlight::Update()
{
    // Also keeps Update off an empty target, since Stop zeroes the time whenever it drops the
    // sprite.
    if (!(timeLeft > 0.0f))
        return;
    timeLeft -= PE::Time::get_deltaTime();
    // Deliberately from the faded end, unlike Begin; the last step may run a little past 1.
    Apply(1.0f - timeLeft / duration, fadedColor, fullColor);
}

void PulseHighlight::Stop()
{
    if (!Exists(target))
        return;
    timeLeft = 0.0f;
    target->set_LocalScale(Vector3::get_one());
    target->SetColor(fullColor);
    target = nullptr;
}

// The curves' native keys go with their finalisers, which run only once nothing holds them.
void PulseHighlight::OnDestroy()
{
    scaleCurve = nullptr;
    colorCurve = nullptr;
}

void PulseHighlight::Apply(float progress, PE::Color from, PE::Color to)
{
    // The curve's value is the scale itself on all three axes, so 1.2 makes the sprite a fifth
    // larger. The colour curve gives the blend instead: 0.25 from alpha 0 to alpha 1 shows alpha
    // 0.25.
    target->set_LocalScale(Vector3::op_Multiply(Vector3::get_one(), scaleCurve->Evaluate(progress)));
    target->SetColor(PE::Color::Lerp(from, to, colorCurve->Evaluate(progress)));
}
} // namespace Marrowtide

using Marrowtide::PulseHighlight;
PLIMO_DESCRIBE(PulseHighlight, kMarrowtideImage, "", "PulseHighlight")
{
    d.Field("target", &PulseHighlight::target)
        .Field("scaleCurve", &PulseHighlight::scaleCurve, brenic::kFieldPublic)
        .Field("colorCurve", &PulseHighlight::colorCurve, brenic::kFieldPublic)
        .Field("duration", &PulseHighlight::duration, brenic::kFieldPublic)
        .Field("fadedColor", &PulseHighlight::fadedColor, brenic::kFieldPublic)
        .Field("fullColor", &PulseHighlight::fullColor, brenic::kFieldPublic)
        .Field("timeLeft", &PulseHighlight::timeLeft);
    d.Method("Begin", &PulseHighlight::Begin);
    d.Method("Stop", &PulseHighlight::Stop);
}
