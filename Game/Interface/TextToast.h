#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// A text on a sliced background that grows in width and height with the text, never below twice its
// border; an empty text hides it.

namespace Marrowtide
{
class BitmapText;
class NineSliceMesh;
class PanelMesh;
class TextLabel;

class TextToast : public GameBehaviour
{
    PLIMO_CLASS(TextToast, GameBehaviour)
public:
    void SetText(brenic::Ref<System::String> text);
    void SetColor(PlimoEngine::Color color);
    // The label's and the fading background's.
    void SetAlpha(float alpha);
    float get_Alpha();

    brenic::Ref<TextLabel> label;
    brenic::Ref<BitmapText> textMesh;
    brenic::Ref<NineSliceMesh> background;
    float marginX;
    float marginY;
    brenic::Ref<PanelMesh> fadeBackground;
};
} // namespace Marrowtide
