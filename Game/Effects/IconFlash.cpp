/*
 * Shows one sprite of an icon for a limited time. Show picks the sprite, sets the opening alpha
 * and starts the countdown in remaining; Update runs it down frame by frame, fading and turning
 * the icon, and calls Hide at the end. Calls on the icon are skipped when it does not exist, but
 * the state fields are still kept.
 */
#include "Game/Effects/IconFlash.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void IconFlash::Start()
{
    // Worked out once, so a later change of euler does not alter the rotation held.
    facing = PE::Quaternion::Euler(euler);
}

float IconFlash::AlphaAt(float t)
{
    return alphaCurve ? alphaCurve->Evaluate(t) : 1.0f;
}

void IconFlash::Face()
{
    if (Exists(icon))
        icon->get_transform()->set_rotation(facing);
}

void IconFlash::SetAlpha(float value)
{
    alpha = value;
    if (Exists(icon))
        icon->SetColor(PE::Color::New(1.0f, 1.0f, 1.0f, value));
}

void IconFlash::Show(int32_t index)
{
    spriteIndex = index;
    if (Exists(icon))
        icon->SetFrame(index);
    // The opening alpha is set before the icon is made visible, so that it never appears with the
    // alpha left by an earlier run.
    SetAlpha(AlphaAt(0.0f));
    remaining = duration;
    shown = true;
    if (Exists(icon))
        icon->set_Visible(true);
    Face();
}

void IconFlash::Hide()
{
    remaining = 0.0f;
    shown = false;
    if (Exists(icon))
        icon->set_Visible(false);
}

void IconFlash::Update()
{
    if (remaining <= 0.0f)
        return;
    remaining -= PE::Time::get_deltaTime();
    // With a duration of 2 and 0.5 left the curve is read at 0.75. The last step may read a little
    // past 1, since remaining can drop below 0.
    SetAlpha(AlphaAt(duration > 0.0f ? 1.0f - remaining / duration : 1.0f));
    Face();
    if (remaining <= 0.0f)
        Hide();
}
} // namespace Marrowtide

using Marrowtide::IconFlash;
PLIMO_DESCRIBE(IconFlash, kMarrowtideImage, "", "IconFlash")
{
    d.Field("euler", &IconFlash::euler, brenic::kFieldPublic)
        .Field("icon", &IconFlash::icon, brenic::kFieldPublic)
        .Field("alphaCurve", &IconFlash::alphaCurve, brenic::kFieldPublic)
        .Field("duration", &IconFlash::duration, brenic::kFieldPublic)
        .Field("facing", &IconFlash::facing)
        .Field("remaining", &IconFlash::remaining)
        .Field("spriteIndex", &IconFlash::spriteIndex)
        .Field("alpha", &IconFlash::alpha)
        .Field("shown", &IconFlash::shown);
    d.Method("Show", &IconFlash::Show);
    d.Method("Hide", &IconFlash::Hide);
    d.Method("SetAlpha", &IconFlash::SetAlpha);
    d.Method("get_Shown", &IconFlash::get_Shown);
    d.Method("get_SpriteIndex", &IconFlash::get_SpriteIndex);
}
