#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// An icon with a caption beside it, shown, tinted and set together.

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
    void SetColor(PlimoEngine::Color color);
    void SetTexture(brenic::Ref<PlimoEngine::Texture> texture);

    brenic::Ref<TextLabel> caption;
    brenic::Ref<UiVisualLink> icon;
};
} // namespace Marrowtide
