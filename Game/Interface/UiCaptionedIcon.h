#pragma once

#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// A picture with an optional caption, as a status line: an empty caption stays hidden while the picture
// shows. So far the picture and its caption; its container base joins it with the HUD panels.

namespace Marrowtide
{
class UiIconCaption;

class UiCaptionedIcon : public UiElement
{
    PLIMO_CLASS(UiCaptionedIcon, UiElement)
public:
    void SetShown(bool shown) override;
    void SetContent(brenic::Ref<PlimoEngine::Texture> texture, brenic::Ref<System::String> text);
    // An empty text hides the caption; another shows it exactly when the icon is shown.
    void SetCaption(brenic::Ref<System::String> text);
    bool get_HasCaption() { return hasCaption; }

    brenic::Ref<PlimoEngine::Component> icon;
    brenic::Ref<UiIconCaption> caption;
    bool hasCaption;
};
} // namespace Marrowtide
