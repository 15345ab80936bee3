#pragma once

#include "Game/Interface/UiElement.h"

#include <cstdint>

// A HUD element whose show and hide reach its child elements, and through nested containers their
// children too; and the four-label row of a statistics table built on it.

namespace Marrowtide
{
class TextLabel;

class UiContainer : public UiElement
{
    PLIMO_CLASS(UiContainer, UiElement)
public:
    void SetShown(bool shown) override;
    bool IsShown() override { return UiElement::IsShown(); }
};

class UiStatRow : public UiContainer
{
    PLIMO_CLASS(UiStatRow, UiContainer)
public:
    int32_t GetOrder() override;
    // The fraction shows as a whole percentage, ties to even.
    void SetValues(brenic::Ref<System::String> name, int32_t value, int32_t extra, float fraction);

    brenic::Ref<TextLabel> nameLabel;
    brenic::Ref<TextLabel> valueLabel;
    brenic::Ref<TextLabel> percentLabel;
    brenic::Ref<TextLabel> extraLabel;
    brenic::Ref<UiElement> orderSource;
};
} // namespace Marrowtide
