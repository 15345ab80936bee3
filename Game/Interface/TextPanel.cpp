/*
 * Hands new text to the label, then reads the text mesh's height and fits the background and the
 * anchor to it. The label has to be set before the height is read, or the box would fit the
 * previous text.
 */
#include "Game/Interface/TextPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void TextPanel::SetText(Ref<System::String> value)
{
    label->set_Text(value);
    const PE::Vector2 size = background->get_Size();
    const float height = text->GetHeight() + margin;
    // The width is carried over and the height alone follows the text.
    background->set_Size(PE::Vector2::New(size.x, height));
    // Half the height downwards is the lower edge of a background centred on its origin: a height
    // of 100 puts the anchor at y = -50.
    const PE::Vector3 at = anchor->GetLocalPosition();
    anchor->SetLocalPosition(at.x, -height / 2.0f, at.z);
}

PE::Vector2 TextPanel::get_Size()
{
    return background->get_Size();
}
} // namespace Marrowtide

using Marrowtide::TextPanel;
PLIMO_DESCRIBE(TextPanel, kMarrowtideImage, "", "TextPanel")
{
    d.Field("label", &TextPanel::label, brenic::kFieldPublic)
        .Field("text", &TextPanel::text, brenic::kFieldPublic)
        .Field("anchor", &TextPanel::anchor, brenic::kFieldPublic)
        .Field("background", &TextPanel::background, brenic::kFieldPublic)
        .Field("margin", &TextPanel::margin, brenic::kFieldPublic);
    d.Method("SetText", &TextPanel::SetText);
    d.Method("get_Size", &TextPanel::get_Size);
}
