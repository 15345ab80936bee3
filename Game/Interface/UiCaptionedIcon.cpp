/*
 * Combines a picture with a caption whose visibility depends on both the container and the text.
 * The hasCaption flag remembers whether there is text, so that showing the container later can
 * decide about the caption without reading it again.
 */
#include "Game/Interface/UiCaptionedIcon.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiIconCaption.h"
#include "Game/Interface/UiVisualLink.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiCaptionedIcon::SetShown(bool shown)
{
    // Showing reaches every child, the caption too; an empty caption is hidden again.
    UiContainer::SetShown(shown);
    caption->SetShown(shown && hasCaption);
}

void UiCaptionedIcon::SetContent(Ref<PE::Texture> texture, Ref<System::String> text)
{
    UiVisualLink::SetMainTexture(icon, texture);
    SetCaption(text);
}

void UiCaptionedIcon::SetCaption(Ref<System::String> text)
{
    if (text->GetLength() == 0)
    {
        hasCaption = false;
        // The caption object keeps its old text here; the flag is what stops SetShown from
        // bringing it back.
        caption->SetShown(false);
        return;
    }
    hasCaption = true;
    caption->SetText(text);
    // Text set while the icon is hidden waits in the caption until SetShown(true).
    caption->SetShown(IsShown());
}
} // namespace Marrowtide

using Marrowtide::UiCaptionedIcon;
PLIMO_DESCRIBE(UiCaptionedIcon, kMarrowtideImage, "", "UiCaptionedIcon")
{
    d.Field("icon", &UiCaptionedIcon::icon, brenic::kFieldPublic)
        .Field("caption", &UiCaptionedIcon::caption, brenic::kFieldPublic)
        .Field("hasCaption", &UiCaptionedIcon::hasCaption, brenic::kFieldPublic);
    d.Method("SetContent", &UiCaptionedIcon::SetContent);
    d.Method("SetCaption", &UiCaptionedIcon::SetCaption);
}
