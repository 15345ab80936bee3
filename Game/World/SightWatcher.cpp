#include "Game/World/SightWatcher.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void SightWatcher::Ctor()
{
    radius = 1.0f;
}

void SightWatcher::SetForcedVisible(bool value)
{
    if (value == forcedVisible)
        return;
    forcedVisible = value;
    if (value)
        SetVisible(true);
}

void SightWatcher::SetVisible(bool value)
{
    if (value == visible)
        return;
    visible = value;
    character->SetVisible(value);
}
} // namespace Marrowtide

using Marrowtide::SightWatcher;
PLIMO_DESCRIBE(SightWatcher, kMarrowtideImage, "", "SightWatcher")
{
    d.Field("character", &SightWatcher::character, brenic::kFieldPublic)
        .Field("radius", &SightWatcher::radius, brenic::kFieldPublic)
        .Field("forcedVisible", &SightWatcher::forcedVisible)
        .Field("visible", &SightWatcher::visible);
    d.Method("SetForcedVisible", &SightWatcher::SetForcedVisible);
    d.Method("SetVisible", &SightWatcher::SetVisible);
    d.Method("get_ForcedVisible", &SightWatcher::get_ForcedVisible);
}
