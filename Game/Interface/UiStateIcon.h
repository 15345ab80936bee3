#pragma once

#include "Game/Interface/UiElement.h"

// One icon of a row: a normal look and two marked ones, at most one shown. Mark B wins over mark A, and an
// icon can show nothing while it stays on the shown layer.

namespace Marrowtide
{
class UiStateIcon : public UiElement
{
    PLIMO_CLASS(UiStateIcon, UiElement)
public:
    void SetShown(bool shown) override;
    bool IsShown() override { return UiElement::IsShown(); }
    void SetHidden(bool value);
    void SetMarkA(bool value);
    void SetMarkB(bool value);
    void Refresh(bool shown);

    brenic::Ref<UiElement> normalVisual;
    brenic::Ref<UiElement> markAVisual;
    brenic::Ref<UiElement> markBVisual;
    bool hidden;
    bool markA;
    bool markB;
};
} // namespace Marrowtide
