/*
 * Shows one line at a time and reuses the same object for the next. Show lays the line out, starts
 * the countdown and activates the object; Update fades it and deactivates it when the time is up.
 * An inactive object gets no updates, so Show has to activate it again.
 */
#include "Game/Effects/FloatingText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void FloatingText::Show(Ref<System::String> text, int32_t colorIndex, float seconds)
{
    // Read before anything changes, so a bad index leaves the label as it was; it is read for an
    // empty text too.
    const PE::Color color = (*palette)[colorIndex];
    label->set_Text(text);
    label->set_Color(color);
    const bool any = !brenic::Strings::IsNullOrEmpty(text);
    if (any)
    {
        duration = seconds;
        remaining = seconds;
        SetAlpha(fadeCurve->Evaluate(0.0f));
        const PE::Vector2 size = background->get_Size();
        // The label must hold the new text by now, as its width is measured here: a border of 4 on
        // each side and a text of 60 make 68. The height is kept.
        const float width = 2.0f * background->get_Border().x + label->get_MeshText()->MeasureWidth();
        background->set_Size(PE::Vector2::New(width, size.y));
        set_Rotation(PE::Quaternion::Euler(facingEuler));
    }
    set_Active(any);
}

void FloatingText::SetAlpha(float alpha)
{
    label->set_Alpha(alpha);
    background->set_Alpha(alpha);
}

void FloatingText::Update()
{
    // A line shown for zero seconds or less gets no fade and stays up until it is replaced or
    // hidden.
    if (remaining <= 0.0f)
        return;
    remaining -= PE::Time::get_deltaTime();
    SetAlpha(fadeCurve->Evaluate(1.0f - remaining / duration));
    set_Rotation(PE::Quaternion::Euler(facingEuler));
    if (remaining <= 0.0f)
        set_Active(false);
}

void FloatingText::OnDestroy()
{
    fadeCurve = nullptr;
}
} // namespace Marrowtide

using Marrowtide::FloatingText;
PLIMO_DESCRIBE(FloatingText, kMarrowtideImage, "", "FloatingText")
{
    d.Field("fadeCurve", &FloatingText::fadeCurve, brenic::kFieldPublic)
        .Field("palette", &FloatingText::palette, brenic::kFieldPublic)
        .Field("label", &FloatingText::label, brenic::kFieldPublic)
        .Field("background", &FloatingText::background, brenic::kFieldPublic)
        .Field("facingEuler", &FloatingText::facingEuler, brenic::kFieldPublic)
        .Field("duration", &FloatingText::duration, brenic::kFieldPublic)
        .Field("remaining", &FloatingText::remaining);
    d.Method("Show", &FloatingText::Show);
    d.Method("SetAlpha", &FloatingText::SetAlpha);
}
