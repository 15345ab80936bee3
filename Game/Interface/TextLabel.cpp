/*
 * Passes text, alpha and colour on to the bitmap text of the same object and holds no copy of
 * them; each accessor goes through get_MeshText, which finds that component on first use and
 * remembers it.
 */
#include "Game/Interface/TextLabel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<BitmapText> TextLabel::get_MeshText()
{
    // The search runs again whenever the remembered component fails this test, so a later one on
    // the same object can take its place.
    if (!PE::Object::op_Implicit(meshText))
        meshText = get_gameObject()->GetComponent<BitmapText>();
    // Raising here lets the accessors use the result without a test of their own.
    if (!PE::Object::op_Implicit(meshText))
        brenic::RaiseNullReferenceException();
    return meshText;
}

Ref<System::String> TextLabel::get_Text()
{
    return get_MeshText()->get_Text();
}

void TextLabel::set_Text(Ref<System::String> value)
{
    get_MeshText()->set_Text(value);
}

float TextLabel::get_Alpha()
{
    return get_MeshText()->get_TextAlpha();
}

void TextLabel::set_Alpha(float value)
{
    get_MeshText()->set_TextAlpha(value);
}

PE::Color TextLabel::get_Color()
{
    return get_MeshText()->get_TextColor();
}

void TextLabel::set_Color(PE::Color value)
{
    get_MeshText()->set_TextColor(value);
}
} // namespace Marrowtide

using Marrowtide::TextLabel;
PLIMO_DESCRIBE(TextLabel, kMarrowtideImage, "", "TextLabel")
{
    // Private in the class, hence listed without the public flag.
    d.Field("meshText", &TextLabel::meshText);
    d.Method("get_Text", &TextLabel::get_Text);
    d.Method("set_Text", &TextLabel::set_Text);
    d.Method("get_Alpha", &TextLabel::get_Alpha);
    d.Method("set_Alpha", &TextLabel::set_Alpha);
    d.Method("get_Color", &TextLabel::get_Color);
    d.Method("set_Color", &TextLabel::set_Color);
}
