#pragma once

#include "Game/AI/ZoneMarkers.h"

// Names a creature among a zone's listeners: its allies are found through it, and the zone it is told
// at start-up goes on to the creature's roaming and fighting behaviours.

namespace Marrowtide
{
class Creature;

class ZoneCreature : public ZoneListener
{
    PLIMO_CLASS(ZoneCreature, ZoneListener)
public:
    void SetZone(brenic::Ref<ActivityZone> value) override;

    brenic::Ref<Creature> creature;
};
} // namespace Marrowtide
