#pragma once

#include "Game/Core/GameBehaviour.h"

// What a spawner can hand a unit it spawned: a reference for its linked component, a target for its
// follower, a point for its target component. The spawners set them only on units that have them.

namespace Marrowtide
{
class UnitLink : public GameBehaviour
{
    PLIMO_CLASS(UnitLink, GameBehaviour)
public:
    brenic::Ref<PlimoEngine::Object> reference;
};

class UnitAltLink : public GameBehaviour
{
    PLIMO_CLASS(UnitAltLink, GameBehaviour)
public:
    brenic::Ref<PlimoEngine::Object> reference;
};

class UnitFollower : public GameBehaviour
{
    PLIMO_CLASS(UnitFollower, GameBehaviour)
public:
    brenic::Ref<PlimoEngine::Object> target;
};

class UnitTarget : public GameBehaviour
{
    PLIMO_CLASS(UnitTarget, GameBehaviour)
public:
    PlimoEngine::Vector3 targetPosition;
};
} // namespace Marrowtide
