#include "Game/World/FloatingText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void FloatingText::Show(brenic::Ref<System::String> shown, int32_t colorIndex, float seconds)
{
    text = shown;
    color = (*palette)[colorIndex];
    const bool any = shown && shown->GetLength() > 0;
    if (any)
    {
        duration = seconds;
        remaining = seconds;
    }
    set_Active(any);
}

void FloatingText::Update()
{
    if (remaining <= 0.0f)
        return;
    remaining -= PlimoEngine::Time::get_deltaTime();
    if (remaining <= 0.0f)
        set_Active(false);
}
} // namespace Marrowtide

using Marrowtide::FloatingText;
PLIMO_DESCRIBE(FloatingText, kMarrowtideImage, "", "FloatingText")
{
    d.Field("palette", &FloatingText::palette, brenic::kFieldPublic)
        .Field("duration", &FloatingText::duration, brenic::kFieldPublic)
        .Field("remaining", &FloatingText::remaining)
        .Field("text", &FloatingText::text)
        .Field("color", &FloatingText::color);
    d.Method("Show", &FloatingText::Show);
    d.Method("get_Text", &FloatingText::get_Text);
    d.Method("get_Color", &FloatingText::get_Color);
}
