#pragma once

#include "Game/World/GizmoMarker.h"

// The kinds of spot an activity zone tells apart by class, and the children that want to know their
// zone, of which a person's names the zone's people.

namespace Marrowtide
{
class ActivityZone;
class Character;

class GatherSpot : public GizmoMarker
{
    PLIMO_CLASS(GatherSpot, GizmoMarker)
};

class MarketSpot : public GizmoMarker
{
    PLIMO_CLASS(MarketSpot, GizmoMarker)
};

class IdleSpot : public GizmoMarker
{
    PLIMO_CLASS(IdleSpot, GizmoMarker)
};

class RestSpot : public GizmoMarker
{
    PLIMO_CLASS(RestSpot, GizmoMarker)
};

class ZoneListener : public GameBehaviour
{
    PLIMO_CLASS(ZoneListener, GameBehaviour)
public:
    virtual void SetZone(brenic::Ref<ActivityZone> value) { zone = value; }

    brenic::Ref<ActivityZone> zone;
};

class ZonePerson : public ZoneListener
{
    PLIMO_CLASS(ZonePerson, ZoneListener)
public:
    brenic::Ref<Character> person;
};
} // namespace Marrowtide
