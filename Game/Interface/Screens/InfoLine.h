#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// A line of the item details: an icon and a label, left out of the layout while empty.

namespace Marrowtide
{
class TextLabel;

class InfoLine : public UiElement
{
    PLIMO_CLASS(InfoLine, UiElement)
public:
    void SetShown(bool shown) override;
    // Hides the label and the icon until the line is filled again.
    void SetEmpty(bool empty);
    bool get_Empty() { return empty; }
    void SetText(brenic::Ref<System::String> text);
    void SetText(brenic::Ref<System::String> text, PlimoEngine::Color color);

    brenic::Ref<TextLabel> label;
    brenic::Ref<UiElement> icon;
    bool empty;
    float width;
    float height;

private:
    void OnDrawGizmos();

    friend struct brenic::Describe<InfoLine>;
};
} // namespace Marrowtide
