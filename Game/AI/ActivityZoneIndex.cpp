/*
 * Collects the zones once and initialises each of them; point lookups then walk that list in
 * order, so where rectangles overlap the earlier zone answers.
 */
#include "Game/AI/ActivityZoneIndex.h"

#include "Game/AI/ActivityZone.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void ActivityZoneIndex::Start()
{
    zones = ActivityZone::GetAllZones();
    for (int32_t i = 0; i < zones->get_Count(); ++i)
        zones->get_Item(i)->Initialise();
}

Ref<ActivityZone> ActivityZoneIndex::FindZone(float x, float z)
{
    // The list is unset until Start has run, and a lookup before that finds nothing.
    if (!zones)
        return nullptr;
    // Contains ignores the height, so 0 will do.
    for (int32_t i = 0; i < zones->get_Count(); ++i)
        if (zones->get_Item(i)->Contains(PlimoEngine::Vector3::New(x, 0.0f, z)))
            return zones->get_Item(i);
    return nullptr;
}
} // namespace Marrowtide

using Marrowtide::ActivityZoneIndex;
PLIMO_DESCRIBE(ActivityZoneIndex, kMarrowtideImage, "", "ActivityZoneIndex")
{
    d.Field("zones", &ActivityZoneIndex::zones, brenic::kFieldPublic);
    d.Method("FindZone", &ActivityZoneIndex::FindZone);
    d.Method("Start", &ActivityZoneIndex::Start);
}
