#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// A text box whose background grows to the height of its text plus a margin, its anchor kept at the
// background's bottom edge.

namespace Marrowtide
{
class BitmapText;
class PanelMesh;
class TextLabel;

class TextPanel : public UiElement
{
    PLIMO_CLASS(TextPanel, UiElement)
public:
    void Ctor() { margin = 32.0f; }
    void SetText(brenic::Ref<System::String> value);
    PlimoEngine::Vector2 get_Size();

    brenic::Ref<TextLabel> label;
    brenic::Ref<BitmapText> text;
    brenic::Ref<UiElement> anchor;
    brenic::Ref<PanelMesh> background;
    float margin;
};
} // namespace Marrowtide
