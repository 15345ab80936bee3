/*
 * Sets the label's text, measures the text mesh and sizes the sliced background around the result,
 * then switches the toast on or off by the text's length. Colour goes to the label alone, while
 * alpha goes to the label and the fading background.
 */
#include "Game/Interface/TextToast.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void TextToast::SetText(Ref<System::String> text)
{
    label->set_Text(text);
    const PE::Vector2 border = background->get_Border();
    // Each margin is added once, so it covers both sides together. With marginX 20, a text 30 wide
    // and border.x 40, the sum 50 loses to 80, which leaves room for both side borders.
    const float width = PE::Mathf::Max(marginX + textMesh->MeasureWidth(), 2.0f * border.x);
    const float height = PE::Mathf::Max(marginY + textMesh->GetHeight(), 2.0f * border.y);
    background->set_Size(PE::Vector2::New(width, height));
    set_Active(text->GetLength() > 0);
}

void TextToast::SetColor(PE::Color color)
{
    label->set_Color(color);
}

void TextToast::SetAlpha(float alpha)
{
    label->set_Alpha(alpha);
    fadeBackground->set_Alpha(alpha);
}

float TextToast::get_Alpha()
{
    // The label's own alpha is not consulted here.
    return fadeBackground->get_Alpha();
}
} // namespace Marrowtide

using Marrowtide::TextToast;
PLIMO_DESCRIBE(TextToast, kMarrowtideImage, "", "TextToast")
{
    d.Field("label", &TextToast::label, brenic::kFieldPublic)
        .Field("textMesh", &TextToast::textMesh, brenic::kFieldPublic)
        .Field("background", &TextToast::background, brenic::kFieldPublic)
        .Field("marginX", &TextToast::marginX, brenic::kFieldPublic)
        .Field("marginY", &TextToast::marginY, brenic::kFieldPublic)
        .Field("fadeBackground", &TextToast::fadeBackground, brenic::kFieldPublic);
    d.Method("SetText", &TextToast::SetText);
    d.Method("SetColor", &TextToast::SetColor);
    d.Method("SetAlpha", &TextToast::SetAlpha);
    d.Method("get_Alpha", &TextToast::get_Alpha);
}
