#include "Game/Effects/IconFlash.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void IconFlash::Show(int32_t index)
{
    spriteIndex = index;
    remaining = duration;
    shown = true;
}

void IconFlash::Hide()
{
    remaining = 0.0f;
    shown = false;
}

void IconFlash::Update()
{
    if (remaining <= 0.0f)
        return;
    remaining -= PlimoEngine::Time::get_deltaTime();
    if (remaining <= 0.0f)
        shown = false;
}
} // namespace Marrowtide

using Marrowtide::IconFlash;
PLIMO_DESCRIBE(IconFlash, kMarrowtideImage, "", "IconFlash")
{
    d.Field("duration", &IconFlash::duration, brenic::kFieldPublic)
        .Field("remaining", &IconFlash::remaining)
        .Field("spriteIndex", &IconFlash::spriteIndex)
        .Field("shown", &IconFlash::shown);
    d.Method("Show", &IconFlash::Show);
    d.Method("Hide", &IconFlash::Hide);
    d.Method("get_Shown", &IconFlash::get_Shown);
    d.Method("get_SpriteIndex", &IconFlash::get_SpriteIndex);
}
