/*
 * Drives a text toast as a popup, plain or timed. Show sets the text, the opening alpha and the
 * countdown; Update then follows the alpha curve and switches the panel off when the time is up.
 */
#include "Game/Effects/PopupText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextToast.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void PopupText::SetText(Ref<System::String> text)
{
    panel->SetText(text);
}

void TimedPopupText::Ctor()
{
    facingEuler = PE::Vector3::New(-60.0f, 0.0f, 0.0f);
}

void TimedPopupText::Start()
{
    facing = PE::Quaternion::Euler(facingEuler);
}

void TimedPopupText::Show(Ref<System::String> text)
{
    SetText(text);
    // An empty text starts no new countdown, but one already running goes on in Update and still
    // switches the panel off at its end.
    if (brenic::Strings::IsNullOrEmpty(text))
        return;
    panel->SetAlpha(alphaCurve->Evaluate(0.0f));
    remaining = duration;
}

void TimedPopupText::Update()
{
    if (remaining > 0.0f)
    {
        remaining -= PE::Time::get_deltaTime();
        // The curve is read by the share of time gone: with a duration of 2 and 0.5 left, at 0.75.
        panel->SetAlpha(alphaCurve->Evaluate(1.0f - remaining / duration));
        if (remaining <= 0.0f)
            panel->set_Active(false);
    }
    // Outside the countdown's branch, so the tilt is also renewed while no time is running.
    panel->set_Rotation(facing);
}
} // namespace Marrowtide

using Marrowtide::PopupText;
using Marrowtide::TimedPopupText;
PLIMO_DESCRIBE(PopupText, kMarrowtideImage, "", "PopupText")
{
    d.Field("panel", &PopupText::panel, brenic::kFieldPublic);
    d.Method("SetText", &PopupText::SetText);
}
PLIMO_DESCRIBE(TimedPopupText, kMarrowtideImage, "", "TimedPopupText")
{
    d.Field("alphaCurve", &TimedPopupText::alphaCurve, brenic::kFieldPublic)
        .Field("duration", &TimedPopupText::duration, brenic::kFieldPublic)
        .Field("facingEuler", &TimedPopupText::facingEuler, brenic::kFieldPublic)
        .Field("remaining", &TimedPopupText::remaining)
        .Field("facing", &TimedPopupText::facing);
    d.Method("Show", &TimedPopupText::Show);
}
