#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"

// The base of objects that stand between a shooter and a target: a collider its subclasses assign and
// the three obstacle queries, answered here with the one penalty setting.

namespace Marrowtide
{
class InteractableBase : public GameBehaviour
{
    PLIMO_CLASS(InteractableBase, GameBehaviour)
public:
    void Ctor();

    virtual float AccuracyPenalty(PlimoEngine::Vector3, PlimoEngine::Vector3) { return penalty; }
    virtual float DamageReduction(PlimoEngine::Vector3, PlimoEngine::Vector3) { return penalty; }
    virtual bool Shelters(PlimoEngine::Vector3) { return false; }

    brenic::Ref<PlimoEngine::Collider> collider;
    float penalty;
};
} // namespace Marrowtide
