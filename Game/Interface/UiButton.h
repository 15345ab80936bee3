#pragma once

#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// A rectangular touch button: Pressed when a touch begins on it, Clicked when that touch ends inside.
// A selected button marks the current choice and reacts to no touch, though it keeps the touches that
// land on it from what lies behind.

namespace Marrowtide
{
class UiButtonVisual;

class UiButton : public UiElement, public IUiTouchReceiver
{
    PLIMO_CLASS(UiButton, UiElement)
public:
    using ButtonHandler = System::Action<brenic::Ref<System::Object>>;

    void add_Pressed(brenic::Ref<ButtonHandler> handler);
    void remove_Pressed(brenic::Ref<ButtonHandler> handler);
    void add_Clicked(brenic::Ref<ButtonHandler> handler);
    void remove_Clicked(brenic::Ref<ButtonHandler> handler);

    void SetShown(bool shown) override;
    bool get_Selected() { return selected; }
    void set_Selected(bool value);
    void SetHighlighted(bool value);
    PlimoEngine::Rect GetScreenRect();

    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;

    brenic::Ref<UiButtonVisual> visual;
    float width;
    float height;

private:
    bool Inside(const UiTouch& touch);
    bool HasVisual();

    brenic::Ref<ButtonHandler> Pressed;
    brenic::Ref<ButtonHandler> Clicked;
    bool pressed;
    bool selected;

    friend struct brenic::Describe<UiButton>;
};
} // namespace Marrowtide
