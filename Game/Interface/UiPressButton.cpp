/*
 * Raises Pressed on the began phase of a touch, after switching the visual to its pressed look.
 * HitTest refuses touches while the button is selected, disabled or hidden, and HandleTouch does
 * not check those states again. The setters pass each state to the visual, if there is one, and
 * keep their own copy for the hit test.
 */
#include "Game/Interface/UiPressButton.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiPressButton::add_Pressed(Ref<PressHandler> handler)
{
    AddHandler(Pressed, handler);
}

void UiPressButton::remove_Pressed(Ref<PressHandler> handler)
{
    RemoveHandler(Pressed, handler);
}

void UiPressButton::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    if (PE::Object::op_Implicit(visual))
        visual->SetShown(shown);
}

void UiPressButton::set_Disabled(bool value)
{
    if (PE::Object::op_Implicit(visual))
        visual->SetDisabled(value);
    disabled = value;
}

void UiPressButton::set_Selected(bool value)
{
    if (PE::Object::op_Implicit(visual))
        visual->SetSelected(value);
    selected = value;
}

PE::Rect UiPressButton::GetRect()
{
    const PE::Vector3 at = GetPosition();
    // The element's position is the centre, while the rectangle starts at a corner: at (100, 50)
    // with a size of 40 by 20 the corner is (80, 40).
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool UiPressButton::HitTest(PE::Ray ray)
{
    if (selected || disabled || !IsShown())
        return false;
    // Only x and y of the ray's origin count; its direction is not looked at, so the test suits
    // rays that run along z.
    const PE::Vector3 origin = ray.get_origin();
    return UiRectContains(GetRect(), origin.x, origin.y);
}

bool UiPressButton::HandleTouch(UiTouch touch)
{
    // Later phases return true and change nothing, so holding or lifting the finger does not raise
    // the event again.
    if (touch.phase != UiTouch::kBegan)
        return true;
    // The look changes before the handlers run, so a handler that sets the visual's state has the
    // last word.
    if (PE::Object::op_Implicit(visual))
        visual->SetPressed(true);
    RaiseEvent(Pressed, Ref<UiPressButton>(this));
    return true;
}
} // namespace Marrowtide

using Marrowtide::UiPressButton;
PLIMO_DESCRIBE(UiPressButton, kMarrowtideImage, "", "UiPressButton")
{
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Field("Pressed", &UiPressButton::Pressed)
        .Field("visual", &UiPressButton::visual, brenic::kFieldPublic)
        .Field("width", &UiPressButton::width, brenic::kFieldPublic)
        .Field("height", &UiPressButton::height, brenic::kFieldPublic)
        .Field("disabled", &UiPressButton::disabled, brenic::kFieldPublic)
        .Field("selected", &UiPressButton::selected, brenic::kFieldPublic);
    d.Method("add_Pressed", &UiPressButton::add_Pressed);
    d.Method("remove_Pressed", &UiPressButton::remove_Pressed);
    d.Method("SetShown", &UiPressButton::SetShown);
    d.Method("get_Disabled", &UiPressButton::get_Disabled);
    d.Method("set_Disabled", &UiPressButton::set_Disabled);
    d.Method("get_Selected", &UiPressButton::get_Selected);
    d.Method("set_Selected", &UiPressButton::set_Selected);
    d.Method("GetRect", &UiPressButton::GetRect);
    d.Method("HitTest", &UiPressButton::HitTest);
    d.Method("HandleTouch", &UiPressButton::HandleTouch);
}
