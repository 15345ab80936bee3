#pragma once

#include "Game/Interface/UiContainer.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

// A picture with an optional caption, as a status line: an empty caption stays hidden while the picture
// shows.

namespace Marrowtide
{
class UiIconCaption;

class UiCaptionedIcon : public UiContainer
{
    PLIMO_CLASS(UiCaptionedIcon, UiContainer)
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
