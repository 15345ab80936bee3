#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// An icon with a title and a text; its content shows only while the panel is open and shown.

namespace Marrowtide
{
class TextLabel;

class UiInfoPanel : public UiElement
{
    PLIMO_CLASS(UiInfoPanel, UiElement)
public:
    void SetShown(bool shown) override;
    void Open(brenic::Ref<PlimoEngine::Texture> texture, brenic::Ref<System::String> title,
              brenic::Ref<System::String> text);
    void Close();

    brenic::Ref<PlimoEngine::Component> icon;
    brenic::Ref<TextLabel> titleLabel;
    brenic::Ref<TextLabel> textLabel;
    brenic::Ref<UiElement> content;
    bool open;
};
} // namespace Marrowtide
