/*
 * Drives a panel's value along a curve with a timer that counts down from the duration to zero.
 * Show and Hide set the direction and the starting point, and Update does the movement frame by
 * frame. The timer doubles as the running flag: at zero or below, Update leaves the target alone.
 */
#include "Game/Interface/Screens/PanelAnimator.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// An orthographic size is half the view's height, hence the doubling. A size of 5 on a 1920 by
// 1080 screen gives a height of 10 and a width of about 17.8; the casts keep the ratio from being
// cut to 1.
void PanelAnimator::FitBackdrop()
{
    const float aspect = static_cast<float>(PE::Screen::get_width()) / static_cast<float>(PE::Screen::get_height());
    const float h = 2.0f * viewCamera->get_orthographicSize();
    backdrop->set_Size(PE::Vector2::New(aspect * h, h));
}

void PanelAnimator::Show()
{
    Ref<PE::GameObject> object = target->get_gameObject();
    // The current value is taken as the progress already made. At 0.25 with a duration of 2 the
    // timer starts at 1.5, and a fully shown target gets 0 and stays put.
    if (object->get_activeSelf())
        timer = (1.0f - target->get_Value()) * duration;
    else
    {
        object->SetActive(true);
        target->set_Value(curve->Evaluate(0.0f));
        timer = duration;
    }
    showing = true;
}

// Starts from the shown end of the curve whatever the current value, switching the target on first
// so that the way out can be seen.
void PanelAnimator::Hide()
{
    target->get_gameObject()->SetActive(true);
    target->set_Value(curve->Evaluate(1.0f));
    timer = duration;
    showing = false;
}

// Leaves the target's value and active state alone until the next Update.
void PanelAnimator::RestartHide()
{
    showing = false;
    timer = duration;
}

void PanelAnimator::Update()
{
    if (timer <= 0.0f)
        return;
    timer -= PE::Time::get_deltaTime();
    // The fraction of time left, so hiding reads the curve backwards: with a quarter left, showing
    // evaluates 0.75 and hiding 0.25.
    const float t = timer / duration;
    target->set_Value(curve->Evaluate(showing ? 1.0f - t : t));
    if (timer <= 0.0f && !showing)
        target->get_gameObject()->SetActive(false);
}
} // namespace Marrowtide

using Marrowtide::PanelAnimator;
PLIMO_DESCRIBE(PanelAnimator, kMarrowtideImage, "", "PanelAnimator")
{
    d.Field("target", &PanelAnimator::target, brenic::kFieldPublic)
        .Field("viewCamera", &PanelAnimator::viewCamera, brenic::kFieldPublic)
        .Field("backdrop", &PanelAnimator::backdrop, brenic::kFieldPublic)
        .Field("duration", &PanelAnimator::duration, brenic::kFieldPublic)
        .Field("curve", &PanelAnimator::curve, brenic::kFieldPublic)
        .Field("timer", &PanelAnimator::timer)
        .Field("showing", &PanelAnimator::showing);
    d.Method("FitBackdrop", &PanelAnimator::FitBackdrop);
    d.Method("Show", &PanelAnimator::Show);
    d.Method("Hide", &PanelAnimator::Hide);
    d.Method("RestartHide", &PanelAnimator::RestartHide);
    d.Method("Update", &PanelAnimator::Update);
}
