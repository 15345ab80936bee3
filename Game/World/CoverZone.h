#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"

// A rectangle of cover around a solid blocker. Shots crossing its collider lose accuracy and damage by
// the zone's cover value, unless the shooter stands inside the zone and the target does not.

namespace Marrowtide
{
class CoverZone : public GameBehaviour
{
    PLIMO_CLASS(CoverZone, GameBehaviour)
public:
    void Ctor();

    // 0 when a is inside and b outside, else the cover value.
    virtual float GetCoverValue(PlimoEngine::Vector3 a, PlimoEngine::Vector3 b);
    virtual float get_CoverValue() { return coverValue; }
    // Strictly inside the zone's rectangle in its own frame; the height is ignored.
    virtual bool Contains(PlimoEngine::Vector3 point);
    // The far side of the blocker from the threat, at ground level.
    PlimoEngine::Vector3 GetCoverPoint(PlimoEngine::Vector3 threat);
    // Inside the zone, with the blocker on the line from the threat.
    bool IsCovered(PlimoEngine::Vector3 point, PlimoEngine::Vector3 threat);

    brenic::Ref<PlimoEngine::Collider> blocker;
    float coverValue;
    // Width along the zone's x, depth along its z.
    PlimoEngine::Vector2 size;
};
} // namespace Marrowtide
