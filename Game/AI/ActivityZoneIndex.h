#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Readies every activity zone of the scene when the scene starts, and finds the zone a point is in.

namespace Marrowtide
{
class ActivityZone;

class ActivityZoneIndex : public GameBehaviour
{
    PLIMO_CLASS(ActivityZoneIndex, GameBehaviour)
public:
    using ZoneList = System::Collections::Generic::List<brenic::Ref<ActivityZone>>;

    // The first zone of the list whose rectangle holds the point; null when none does.
    brenic::Ref<ActivityZone> FindZone(float x, float z);

    brenic::Ref<ZoneList> zones;

private:
    void Start();

    friend struct brenic::Describe<ActivityZoneIndex>;
};
} // namespace Marrowtide
