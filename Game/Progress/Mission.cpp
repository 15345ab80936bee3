#include "Game/Progress/Mission.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::Mission;
using Marrowtide::Objective;

PLIMO_DESCRIBE(Mission, kMarrowtideImage, "", "Mission")
{
    d.Field("keyItems", &Mission::keyItems, brenic::kFieldPublic);
    d.Method("PlayTransition", &Mission::PlayTransition);
}

PLIMO_DESCRIBE(Objective, kMarrowtideImage, "", "Objective")
{
    d.Field("ready", &Objective::ready, brenic::kFieldPublic)
        .Field("members", &Objective::members, brenic::kFieldPublic);
}
