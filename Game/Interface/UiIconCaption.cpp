/*
 * Passes visibility, text, colour and picture on to an icon and a caption. Either part may be left
 * unassigned, and the other still gets its change.
 */
#include "Game/Interface/UiIconCaption.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualLink.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiIconCaption::SetShown(bool shown)
{
    // Moves only this object to the new layer; the caption and the icon are separate elements and
    // need their own calls below.
    UiElement::SetShown(shown);
    if (PE::Object::op_Implicit(caption))
        caption->SetShown(shown);
    if (PE::Object::op_Implicit(icon))
        icon->SetShown(shown);
}

// Without a caption the text is dropped, not kept for later.
void UiIconCaption::SetText(Ref<System::String> text)
{
    if (PE::Object::op_Implicit(caption))
        caption->set_Text(text);
}

void UiIconCaption::SetColor(PE::Color color)
{
    if (PE::Object::op_Implicit(caption))
        caption->set_Color(color);
    if (PE::Object::op_Implicit(icon))
        icon->set_Color(color);
}

void UiIconCaption::SetTexture(Ref<PE::Texture> texture)
{
    // Needs no check of the icon at this point, since the shared helper is given the icon itself
    // and deals with a missing one.
    UiVisualLink::SetMainTexture(icon, texture);
}
} // namespace Marrowtide

using Marrowtide::UiIconCaption;
PLIMO_DESCRIBE(UiIconCaption, kMarrowtideImage, "", "UiIconCaption")
{
    d.Field("icon", &UiIconCaption::icon, brenic::kFieldPublic)
        .Field("caption", &UiIconCaption::caption, brenic::kFieldPublic);
    d.Method("SetText", &UiIconCaption::SetText);
    d.Method("SetColor", &UiIconCaption::SetColor);
    d.Method("SetTexture", &UiIconCaption::SetTexture);
}
