/*
 * Registers four link components with the runtime, each with a single public field, and adds no
 * behaviour to them.
 */
#include "Game/World/SpawnLinks.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::UnitAltLink;
using Marrowtide::UnitFollower;
using Marrowtide::UnitLink;
using Marrowtide::UnitTarget;

PLIMO_DESCRIBE(UnitLink, kMarrowtideImage, "", "UnitLink")
{
    d.Field("reference", &UnitLink::reference, brenic::kFieldPublic);
}

// Shares the field name with UnitLink without a clash, since fields are registered for each class
// separately.
PLIMO_DESCRIBE(UnitAltLink, kMarrowtideImage, "", "UnitAltLink")
{
    d.Field("reference", &UnitAltLink::reference, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(UnitFollower, kMarrowtideImage, "", "UnitFollower")
{
    d.Field("target", &UnitFollower::target, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(UnitTarget, kMarrowtideImage, "", "UnitTarget")
{
    d.Field("targetPosition", &UnitTarget::targetPosition, brenic::kFieldPublic);
}
