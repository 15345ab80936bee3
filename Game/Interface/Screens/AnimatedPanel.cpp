/*
 * Drives a panel's opening and closing animation from a countdown. NotifyOpened and Hide each draw
 * the first frame, set the state and load the timer; Update then counts down, turns the time left
 * into curve progress and goes idle at zero. The button is marked selected while the panel
 * appears, released when that ends, and marked again by Hide. A click is passed on as Tapped with
 * the panel itself as the argument.
 */
#include "Game/Interface/Screens/AnimatedPanel.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Core/Application.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void AnimatedPanel::add_Tapped(Ref<ScreenHandler> handler)
{
    AddHandler(Tapped, handler);
}

void AnimatedPanel::remove_Tapped(Ref<ScreenHandler> handler)
{
    RemoveHandler(Tapped, handler);
}

void AnimatedPanel::Start()
{
    // The handler is given by name, so this text has to match the name OnButton is registered
    // under below.
    WireClick(button, Ref<AnimatedPanel>(this), "OnButton");
}

// t is the progress, 0 at the start and 1 at the end of the appear time.
void AnimatedPanel::Appear(float t)
{
    element->set_Value(levelCurve->Evaluate(t));
    firstLabel->set_Alpha(firstAlphaCurve->Evaluate(t));
    secondLabel->set_Alpha(secondAlphaCurve->Evaluate(t));
}

// Fades the labels alone; the level keeps its last value.
void AnimatedPanel::Disappear(float t)
{
    firstLabel->set_Alpha(firstFadeCurve->Evaluate(t));
    secondLabel->set_Alpha(secondFadeCurve->Evaluate(t));
}

void AnimatedPanel::NotifyOpened()
{
    // The starting values are applied before the base class is told of the opening, so the panel
    // does not show those left from its previous run.
    Appear(0.0f);
    state = kAppearing;
    timer = appearDuration;
    button->set_Selected(true);
    UiScreen::NotifyOpened();
}

// Starts the closing animation and returns at once. It also takes over from an unfinished opening,
// since state and timer are overwritten.
void AnimatedPanel::Hide()
{
    Disappear(0.0f);
    state = kDisappearing;
    button->set_Selected(true);
    timer = disappearDuration;
}

void AnimatedPanel::Update()
{
    if (state == kAppearing)
    {
        timer -= PE::Time::get_deltaTime();
        // The timer holds the time left: with a duration of 2 and 0.5 left, progress is 0.75. The
        // duration is the divisor and must not be zero.
        Appear(1.0f - timer / appearDuration);
        // Tested after the curves are applied, so the last step is drawn before the panel goes
        // idle.
        if (timer <= 0.0f)
        {
            button->set_Selected(false);
            state = kIdle;
        }
    }
    else if (state == kDisappearing)
    {
        timer -= PE::Time::get_deltaTime();
        Disappear(1.0f - timer / disappearDuration);
        // The button stays selected here, unlike at the end of appearing; the next opening
        // releases it.
        if (timer <= 0.0f)
            state = kIdle;
    }
}

void AnimatedPanel::OnButton(Ref<System::Object>)
{
    RaiseEvent(Tapped, Ref<UiScreen>(this));
}
} // namespace Marrowtide

using Marrowtide::AnimatedPanel;
PLIMO_DESCRIBE(AnimatedPanel, kMarrowtideImage, "", "AnimatedPanel")
{
    d.Field("Tapped", &AnimatedPanel::Tapped)
        .Field("levelCurve", &AnimatedPanel::levelCurve, brenic::kFieldPublic)
        .Field("firstAlphaCurve", &AnimatedPanel::firstAlphaCurve, brenic::kFieldPublic)
        .Field("secondAlphaCurve", &AnimatedPanel::secondAlphaCurve, brenic::kFieldPublic)
        .Field("firstFadeCurve", &AnimatedPanel::firstFadeCurve, brenic::kFieldPublic)
        .Field("secondFadeCurve", &AnimatedPanel::secondFadeCurve, brenic::kFieldPublic)
        .Field("appearDuration", &AnimatedPanel::appearDuration, brenic::kFieldPublic)
        .Field("disappearDuration", &AnimatedPanel::disappearDuration, brenic::kFieldPublic)
        .Field("button", &AnimatedPanel::button, brenic::kFieldPublic)
        .Field("element", &AnimatedPanel::element, brenic::kFieldPublic)
        .Field("firstLabel", &AnimatedPanel::firstLabel, brenic::kFieldPublic)
        .Field("secondLabel", &AnimatedPanel::secondLabel, brenic::kFieldPublic)
        .Field("state", &AnimatedPanel::state)
        .Field("timer", &AnimatedPanel::timer);
    d.Method("add_Tapped", &AnimatedPanel::add_Tapped);
    d.Method("remove_Tapped", &AnimatedPanel::remove_Tapped);
    d.Method("Hide", &AnimatedPanel::Hide);
    d.Method("Start", &AnimatedPanel::Start);
    d.Method("Update", &AnimatedPanel::Update);
    d.Method("OnButton", &AnimatedPanel::OnButton);
}
