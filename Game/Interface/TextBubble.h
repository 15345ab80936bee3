#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

// A text on a bar that stretches to fit it, for speech and name plates; an empty text hides the bar and
// keeps the text object.

namespace Marrowtide
{
class BitmapText;
class TextLabel;
class ThreeSliceMesh;

class TextBubble : public GameBehaviour
{
    PLIMO_CLASS(TextBubble, GameBehaviour)
public:
    // The bar becomes both caps plus the laid-out text wide, at its own height.
    void SetText(brenic::Ref<System::String> value);
    // The colour first, then the text; the bar keeps its size.
    void SetColoredText(brenic::Ref<System::String> value, PlimoEngine::Color color);

    brenic::Ref<TextLabel> text;
    brenic::Ref<BitmapText> textMesh;
    brenic::Ref<ThreeSliceMesh> background;
    brenic::Ref<PlimoEngine::Renderer> backgroundRenderer;
};
} // namespace Marrowtide
