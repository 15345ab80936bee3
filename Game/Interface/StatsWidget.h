#pragma once

#include "Game/Interface/UiElement.h"

#include <cstdint>

// A statistics readout of the item details: a text (a damage range, say) and a whole number beside it.

namespace Marrowtide
{
class TextLabel;

class StatsWidget : public UiElement
{
    PLIMO_CLASS(StatsWidget, UiElement)
public:
    void SetStats(brenic::Ref<System::String> text, int32_t number);
    void SetShown(bool shown) override;

    brenic::Ref<TextLabel> textLabel;
    brenic::Ref<TextLabel> numberLabel;
    // The block's height in the details layout.
    float height;
};
} // namespace Marrowtide
