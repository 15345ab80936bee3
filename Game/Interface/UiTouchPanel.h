#pragma once

#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiTouchDispatch.h"
#include "Managed/PlimoEngine/Math/Geometry.h"

#include <cstdint>

// A rectangle of the HUD that dispatches the touches it is offered to its own children, with the same
// per-finger capture as the root. Without pass-through it swallows touches that no child takes.

namespace Marrowtide
{
class UiTouchPanel : public UiElement, public IUiTouchReceiver, public IUiTouchContainer
{
    PLIMO_CLASS(UiTouchPanel, UiElement)
public:
    void Ctor();

    PlimoEngine::Rect GetRect();
    int32_t GetMaxTouches() { return multiTouch ? kUiMaxFingers : 1; }
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    bool HitTest(PlimoEngine::Ray ray) override;
    bool HandleTouch(UiTouch touch) override;
    void Register(brenic::Ref<IUiTouchReceiver> receiver) override;
    void Unregister(brenic::Ref<IUiTouchReceiver> receiver) override;

    float width;
    float height;
    bool multiTouch;
    bool passThrough;

private:
    brenic::Ref<UiReceiverList> children;
    brenic::Ref<UiCaptureSlots> captures;

    friend struct brenic::Describe<UiTouchPanel>;
};

// Half-open: the left and bottom edges are inside, the right and top ones are not.
inline bool UiRectContains(PlimoEngine::Rect rect, float x, float y)
{
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}
} // namespace Marrowtide
