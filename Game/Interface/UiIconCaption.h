#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// An icon with a caption beside it (an item picture with its name, say), shown, tinted and set together.
// The picture is the main texture of the icon's renderer material.

namespace Marrowtide
{
class TextLabel;
class UiVisualLink;

class UiIconCaption : public UiElement
{
    PLIMO_CLASS(UiIconCaption, UiElement)
public:
    void SetShown(bool shown) override;
    void SetText(brenic::Ref<System::String> text);
    // The caption's colour, then the icon's.
    void SetColor(PlimoEngine::Color color);
    // Nothing without an icon, a renderer on it or a material on that.
    void SetTexture(brenic::Ref<PlimoEngine::Texture> texture);

    brenic::Ref<UiVisualLink> icon;
    brenic::Ref<TextLabel> caption;
};
} // namespace Marrowtide
