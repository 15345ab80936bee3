#pragma once

#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A button that fires as soon as a finger goes down on it. It keeps that finger and ignores the rest
// of its touches; it never lets go of its visual's pressed look itself.

namespace Marrowtide
{
class UiButtonVisual;

class UiPressButton : public UiElement, public IUiTouchReceiver
{
    PLIMO_CLASS(UiPressButton, UiElement)
public:
    using PressHandler = System::Action<brenic::Ref<UiPressButton>>;

    void add_Pressed(brenic::Ref<PressHandler> handler);
    void remove_Pressed(brenic::Ref<PressHandler> handler);

    void SetShown(bool shown) override;
    bool get_Disabled() { return disabled; }
    void set_Disabled(bool value);
    bool get_Selected() { return selected; }
    void set_Selected(bool value);

    PlimoEngine::Rect GetRect();
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;

    brenic::Ref<PressHandler> Pressed;
    brenic::Ref<UiButtonVisual> visual;
    float width;
    float height;
    bool disabled;
    bool selected;
};
} // namespace Marrowtide
