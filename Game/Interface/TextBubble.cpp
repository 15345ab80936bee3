/*
 * Writes a string through a label and fits a three-slice bar to the width the mesh then measures,
 * or hides the bar when there is nothing to show.
 */
#include "Game/Interface/TextBubble.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void TextBubble::SetText(Ref<System::String> value)
{
    // This comes before the empty test, so that the old words are replaced even when the bar is
    // hidden, and before MeasureWidth, which has to see the new text.
    text->set_Text(value);
    if (brenic::Strings::IsNullOrEmpty(value))
    {
        backgroundRenderer->set_enabled(false);
        return;
    }
    backgroundRenderer->set_enabled(true);
    const float height = background->get_Size().y;
    // Caps of 0.2 and a text 1.5 wide give 0.4 + 1.5 = 1.9.
    background->set_Size(PE::Vector2::New(2.0f * background->get_CapSize() + textMesh->MeasureWidth(), height));
}

void TextBubble::SetColoredText(Ref<System::String> value, PE::Color color)
{
    // The renderer is not touched, so a bar hidden by an empty SetText stays hidden.
    text->set_Color(color);
    text->set_Text(value);
}
} // namespace Marrowtide

using Marrowtide::TextBubble;
PLIMO_DESCRIBE(TextBubble, kMarrowtideImage, "", "TextBubble")
{
    d.Field("text", &TextBubble::text, brenic::kFieldPublic)
        .Field("textMesh", &TextBubble::textMesh, brenic::kFieldPublic)
        .Field("background", &TextBubble::background, brenic::kFieldPublic)
        .Field("backgroundRenderer", &TextBubble::backgroundRenderer, brenic::kFieldPublic);
    d.Method("SetText", &TextBubble::SetText);
    d.Method("SetColoredText", &TextBubble::SetColoredText);
}
