/*
 * Turns the phases of a touch into Pressed and Clicked events and keeps the optional visual in
 * step. HitTest decides whether a touch lands on the button; HandleTouch then follows it, with the
 * pressed flag carrying the state from the begin to the end or cancel. The selected flag blocks
 * new presses but lets one already under way finish.
 */
#include "Game/Interface/UiButton.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiButton::add_Pressed(Ref<ButtonHandler> handler)
{
    AddHandler(Pressed, handler);
}

void UiButton::remove_Pressed(Ref<ButtonHandler> handler)
{
    RemoveHandler(Pressed, handler);
}

void UiButton::add_Clicked(Ref<ButtonHandler> handler)
{
    AddHandler(Clicked, handler);
}

void UiButton::remove_Clicked(Ref<ButtonHandler> handler)
{
    RemoveHandler(Clicked, handler);
}

bool UiButton::HasVisual()
{
    return PE::Object::op_Implicit(visual);
}

void UiButton::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    if (HasVisual())
        visual->SetShown(shown);
}

void UiButton::set_Selected(bool value)
{
    if (HasVisual())
        visual->SetSelected(value);
    // Stored with or without a visual, since HandleTouch relies on this flag to ignore touches.
    selected = value;
}

void UiButton::SetHighlighted(bool value)
{
    if (HasVisual())
        visual->SetHighlighted(value);
}

PE::Rect UiButton::GetScreenRect()
{
    const PE::Vector3 at = GetPosition();
    // The element's position is the centre: at (100, 50) with size 40 by 20 the rectangle starts
    // at (80, 40).
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool UiButton::Inside(const UiTouch& touch)
{
    // The ray's origin serves as the touch point; its direction plays no part.
    const PE::Vector3 origin = touch.ray.get_origin();
    return UiRectContains(GetScreenRect(), origin.x, origin.y);
}

// A selected button is still hit: it ignores the touch but keeps it, so that a tap on a disabled HUD
// button does not reach the world behind it.
bool UiButton::HitTest(PE::Ray ray)
{
    if (!IsShown())
        return false;
    const PE::Vector3 origin = ray.get_origin();
    return UiRectContains(GetScreenRect(), origin.x, origin.y);
}

bool UiButton::HandleTouch(UiTouch touch)
{
    Ref<System::Object> self(this);
    // A button selected in the middle of a press still handles the rest of that touch. Otherwise
    // the pressed flag and the visual would never be released.
    if (selected && !pressed)
        return true;
    switch (touch.phase)
    {
    case UiTouch::kBegan:
        pressed = true;
        if (HasVisual())
            visual->SetPressed(true);
        RaiseEvent(Pressed, self);
        break;
    case UiTouch::kMoved:
        // Sliding off changes the look but not the flag, so sliding back restores the pressed look
        // and a release there still clicks.
        if (pressed && HasVisual())
            visual->SetPressed(Inside(touch));
        break;
    case UiTouch::kEnded:
        // An end without a begin on this button raises nothing.
        if (!pressed)
            break;
        if (HasVisual())
            visual->SetPressed(false);
        if (Inside(touch))
            RaiseEvent(Clicked, self);
        // Cleared after the event, so the button still counts as pressed while Clicked is being
        // raised.
        pressed = false;
        break;
    // Resets the same state as an end but raises no Clicked, even with the touch still inside.
    case UiTouch::kCancelled:
        if (!pressed)
            break;
        if (HasVisual())
            visual->SetPressed(false);
        pressed = false;
        break;
    default:
        break;
    }
    return true;
}
} // namespace Marrowtide

using Marrowtide::UiButton;
PLIMO_DESCRIBE(UiButton, kMarrowtideImage, "", "UiButton")
{
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Field("Pressed", &UiButton::Pressed)
        .Field("Clicked", &UiButton::Clicked)
        .Field("visual", &UiButton::visual, brenic::kFieldPublic)
        .Field("width", &UiButton::width, brenic::kFieldPublic)
        .Field("height", &UiButton::height, brenic::kFieldPublic)
        .Field("pressed", &UiButton::pressed)
        .Field("selected", &UiButton::selected);
    d.Method("add_Pressed", &UiButton::add_Pressed);
    d.Method("remove_Pressed", &UiButton::remove_Pressed);
    d.Method("add_Clicked", &UiButton::add_Clicked);
    d.Method("remove_Clicked", &UiButton::remove_Clicked);
    d.Method("get_Selected", &UiButton::get_Selected);
    d.Method("set_Selected", &UiButton::set_Selected);
    d.Method("SetHighlighted", &UiButton::SetHighlighted);
    d.Method("GetScreenRect", &UiButton::GetScreenRect);
    d.Method("HitTest", &UiButton::HitTest);
    d.Method("HandleTouch", &UiButton::HandleTouch);
}
