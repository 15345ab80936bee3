/*
 * Offers a touch to the panel's own children through the shared dispatch and turns the result into
 * one yes or no for the container above. Because the panel is receiver and container at once,
 * panels can nest, each with its own capture slots. A yes makes the dispatcher above capture the
 * finger for the panel, so the finger's later touches arrive without another hit test of the
 * panel.
 */
#include "Game/Interface/UiTouchPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiTouchPanel::Ctor()
{
    children = brenic::New<UiReceiverList>();
    captures = brenic::NewArrayOf<Ref<IUiTouchReceiver>>(kUiMaxFingers);
}

PE::Rect UiTouchPanel::GetRect()
{
    const PE::Vector3 at = GetPosition();
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool UiTouchPanel::HitTest(PE::Ray ray)
{
    const PE::Vector3 origin = ray.get_origin();
    // Only the ray's origin counts, its direction plays no part. A panel 100 wide at x 20 covers
    // -30 up to but not including 70.
    return IsShown() && UiRectContains(GetRect(), origin.x, origin.y);
}

bool UiTouchPanel::HandleTouch(UiTouch touch)
{
    switch (DispatchTouch(children, captures, GetMaxTouches(), touch))
    {
    case UiDispatchResult::Captured:
    case UiDispatchResult::Taken:
        return true;
    case UiDispatchResult::Dropped:
    case UiDispatchResult::Refused:
        break;
    }
    // This also decides for a second finger on a panel without multi-touch: the dispatch drops id
    // 1, and the panel then swallows it unless passThrough is set.
    return !passThrough;
}

void UiTouchPanel::Register(Ref<IUiTouchReceiver> receiver)
{
    RegisterReceiver(children, receiver);
}

void UiTouchPanel::Unregister(Ref<IUiTouchReceiver> receiver)
{
    UnregisterReceiver(children, receiver);
}
} // namespace Marrowtide

using Marrowtide::UiTouchPanel;
PLIMO_DESCRIBE(UiTouchPanel, kMarrowtideImage, "", "UiTouchPanel")
{
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Implements<Marrowtide::IUiTouchContainer>();
    d.Field("width", &UiTouchPanel::width, brenic::kFieldPublic)
        .Field("height", &UiTouchPanel::height, brenic::kFieldPublic)
        .Field("multiTouch", &UiTouchPanel::multiTouch, brenic::kFieldPublic)
        .Field("passThrough", &UiTouchPanel::passThrough, brenic::kFieldPublic)
        .Field("children", &UiTouchPanel::children)
        .Field("captures", &UiTouchPanel::captures);
    d.Method("GetRect", &UiTouchPanel::GetRect);
    d.Method("HitTest", &UiTouchPanel::HitTest);
    d.Method("HandleTouch", &UiTouchPanel::HandleTouch);
    d.Method("Register", &UiTouchPanel::Register);
    d.Method("Unregister", &UiTouchPanel::Unregister);
}
