/*
 * Shows a visual once the map has explored this object's position. Start settles the cases that
 * need no waiting, and otherwise hides the visual and subscribes to the map's change event;
 * OnMapChanged then tests the position at each change and unsubscribes at the first hit.
 */
#include "Game/World/MapRevealer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/World/ExploredMap.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Delegates over one method and target are equal, so the one made to unsubscribe removes the first.
Ref<ExploredMap::MapHandler> ChangeHandler(MapRevealer* revealer)
{
    // The method is found by name, so the text and the parameter count of 1 must follow any change
    // to OnMapChanged.
    return brenic::NewDelegate<ExploredMap::MapHandler>(
        Ref<System::Object>(revealer), brenic::FindMethod(brenic::ClassOf<MapRevealer>(), "OnMapChanged", 1));
}
} // namespace

void MapRevealer::Start()
{
    Ref<ExploredMap> map = ExploredMap::get_Instance();
    if (PE::Object::op_Equality(map, nullptr))
    {
        // Nothing is subscribed without a map, so this code does not show the visual later.
        visual->set_Active(false);
        return;
    }
    if (map->IsExplored(get_Position()))
    {
        visual->set_Active(true);
        return;
    }
    visual->set_Active(false);
    map->add_Changed(ChangeHandler(this));
}

void MapRevealer::OnMapChanged(Ref<ExploredMap> map)
{
    if (!map->IsExplored(get_Position()))
        return;
    map->remove_Changed(ChangeHandler(this));
    visual->set_Active(true);
}
} // namespace Marrowtide

using Marrowtide::MapRevealer;
PLIMO_DESCRIBE(MapRevealer, kMarrowtideImage, "", "MapRevealer")
{
    d.Field("visual", &MapRevealer::visual, brenic::kFieldPublic);
    d.Method("Start", &MapRevealer::Start);
    d.Method("OnMapChanged", &MapRevealer::OnMapChanged);
}
