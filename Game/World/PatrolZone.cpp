/*
 * Answers a patrol's questions by passing them to an optional route and an optional area, with a
 * neutral answer when either is gone. The two references are independent, so a zone may have just
 * one of them.
 */
#include "Game/World/PatrolZone.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/PatrolRoute.h"
#include "Game/World/StandingMarker.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
bool PatrolZone::Contains(float x, float z)
{
    return Exists(area) && area->Contains(x, z);
}

int32_t PatrolZone::GetRequiredReputation()
{
    return Exists(area) ? area->threshold : 0;
}

// Not a plain query: each call moves the shared route on by one point, so call it once per leg.
PlimoEngine::Vector3 PatrolZone::NextSpot()
{
    return Exists(route) ? route->NextPoint() : get_Position();
}

Ref<System::String> PatrolZone::GetAreaName()
{
    // The key is the name of the area's game object, so renaming that object in the scene changes
    // the key.
    return Exists(area) ? area->get_gameObject()->get_name() : brenic::Strings::FromUtf8("");
}
} // namespace Marrowtide

using Marrowtide::PatrolZone;
PLIMO_DESCRIBE(PatrolZone, kMarrowtideImage, "", "PatrolZone")
{
    d.Field("route", &PatrolZone::route, brenic::kFieldPublic).Field("area", &PatrolZone::area, brenic::kFieldPublic);
    d.Method("Contains", &PatrolZone::Contains);
    d.Method("GetRequiredReputation", &PatrolZone::GetRequiredReputation);
    d.Method("NextSpot", &PatrolZone::NextSpot);
    d.Method("GetAreaName", &PatrolZone::GetAreaName);
}
