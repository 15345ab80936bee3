/*
 * Describes the base of persistent world objects to the runtime: the public id, the overridable
 * hooks, and the private Awake and Start that call Setup and Activate.
 */
#include "Game/World/WorldObject.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::WorldObject;
PLIMO_DESCRIBE(WorldObject, kMarrowtideImage, "", "WorldObject")
{
    d.Field("id", &WorldObject::id, brenic::kFieldPublic);
    d.Method("Setup", &WorldObject::Setup);
    d.Method("Activate", &WorldObject::Activate);
    d.Method("SaveState", &WorldObject::SaveState);
    d.Method("Awake", &WorldObject::Awake);
    d.Method("Start", &WorldObject::Start);
}
