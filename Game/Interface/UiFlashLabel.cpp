/*
 * Runs a toast through fade in, hold and fade out with two countdowns that Update advances: timer
 * for the current fade and holdLeft for the time until the fade out starts. Show arms both,
 * FadeOut reverses the direction, and Hide cuts the message off at once.
 */
#include "Game/Interface/UiFlashLabel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextToast.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiFlashLabel::Show(Ref<System::String> text, bool hold)
{
    toast->SetText(text);
    // Null or empty text starts no fade, and a fade or hold already under way carries on.
    if (!text || text->GetLength() == 0)
        return;
    alpha = 0.0f;
    toast->SetAlpha(0.0f);
    timer = fadeTime;
    fadingIn = 1;
    // The hold counts from Show, not from the end of the fade in: a holdTime of 2 with a fadeTime
    // of 0.5 leaves 1.5 seconds at full. With 0 the message stays until FadeOut or Hide is called.
    holdLeft = hold ? holdTime : 0.0f;
    toast->set_Active(true);
}

// A hold still running is harmless here: when it ends, FadeOut works out a timer of 0 from the
// alpha of 0 and no fade starts.
void UiFlashLabel::Hide()
{
    alpha = 0.0f;
    timer = 0.0f;
    toast->SetAlpha(0.0f);
    toast->set_Active(false);
}

void UiFlashLabel::FadeOut()
{
    // Starts the countdown part way: at alpha 0.5 with a fadeTime of 1 the timer is 0.5, so a
    // linear fade goes on from 0.5 without a jump.
    timer = alpha * fadeTime;
    fadingIn = 0;
}

float UiFlashLabel::CurveAt(float t)
{
    // Without a curve from the scene the fade is linear.
    return curve ? curve->Evaluate(t) : t;
}

void UiFlashLabel::Update()
{
    const float dt = PE::Time::get_deltaTime();
    if (fadingIn == 1 && timer > 0.0f)
    {
        timer -= dt;
        alpha = CurveAt(1.0f - timer / fadeTime);
        toast->SetAlpha(alpha);
    }
    else if (fadingIn == 0 && timer > 0.0f)
    {
        timer -= dt;
        alpha = CurveAt(timer / fadeTime);
        toast->SetAlpha(alpha);
        if (timer <= 0.0f)
            toast->set_Active(false);
    }
    // Comes after the fade step so that FadeOut starts from the alpha set in this frame.
    if (holdLeft > 0.0f)
    {
        holdLeft -= dt;
        if (holdLeft <= 0.0f)
            FadeOut();
    }
}
} // namespace Marrowtide

using Marrowtide::UiFlashLabel;
PLIMO_DESCRIBE(UiFlashLabel, kMarrowtideImage, "", "UiFlashLabel")
{
    d.Field("toast", &UiFlashLabel::toast, brenic::kFieldPublic)
        .Field("curve", &UiFlashLabel::curve, brenic::kFieldPublic)
        .Field("fadeTime", &UiFlashLabel::fadeTime, brenic::kFieldPublic)
        .Field("holdTime", &UiFlashLabel::holdTime, brenic::kFieldPublic)
        .Field("timer", &UiFlashLabel::timer)
        .Field("holdLeft", &UiFlashLabel::holdLeft)
        .Field("alpha", &UiFlashLabel::alpha)
        .Field("fadingIn", &UiFlashLabel::fadingIn);
    d.Method("Show", &UiFlashLabel::Show);
    d.Method("Hide", &UiFlashLabel::Hide);
    d.Method("FadeOut", &UiFlashLabel::FadeOut);
}
