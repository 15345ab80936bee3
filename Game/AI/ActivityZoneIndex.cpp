#include "Game/AI/ActivityZoneIndex.h"

#include "Game/AI/ActivityZone.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void ActivityZoneIndex::Start()
{
    auto zones = ActivityZone::GetAllZones();
    for (int32_t i = 0; i < zones->get_Count(); ++i)
        zones->get_Item(i)->Initialise();
}
} // namespace Marrowtide

using Marrowtide::ActivityZoneIndex;
PLIMO_DESCRIBE(ActivityZoneIndex, kMarrowtideImage, "", "ActivityZoneIndex")
{
}
