/*
 * Describes the zone's marker and listener classes to the runtime under their names. The four
 * spots list no members of their own, as their class is all that matters; the listeners add the
 * zone and the person.
 */
#include "Game/AI/ZoneMarkers.h"

#include "Game/AI/ActivityZone.h"
#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using namespace Marrowtide;
PLIMO_DESCRIBE(GatherSpot, kMarrowtideImage, "", "GatherSpot")
{
}
PLIMO_DESCRIBE(MarketSpot, kMarrowtideImage, "", "MarketSpot")
{
}
PLIMO_DESCRIBE(IdleSpot, kMarrowtideImage, "", "IdleSpot")
{
}
PLIMO_DESCRIBE(RestSpot, kMarrowtideImage, "", "RestSpot")
{
}
PLIMO_DESCRIBE(ZoneListener, kMarrowtideImage, "", "ZoneListener")
{
    d.Field("zone", &ZoneListener::zone, brenic::kFieldPublic);
    d.Method("SetZone", &ZoneListener::SetZone);
}
PLIMO_DESCRIBE(ZonePerson, kMarrowtideImage, "", "ZonePerson")
{
    d.Field("person", &ZonePerson::person, brenic::kFieldPublic);
}
