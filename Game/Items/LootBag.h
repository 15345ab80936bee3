#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Items/StorageContainer.h"

// A container left where a character fell, holding what it carried. It ages in steps of twenty frames
// and, once older than its lifetime, is removed with its contents as soon as the player is far from it.

namespace Marrowtide
{
// The bag's look: 0 untouched, 2 once its contents changed.
class LootBagVisual : public GameBehaviour
{
    PLIMO_CLASS(LootBagVisual, GameBehaviour)
public:
    virtual void SetState(int32_t value) { state = value; }

    int32_t state;
};

class LootBag : public StorageContainer
{
    PLIMO_CLASS(LootBag, StorageContainer)
public:
    void Ctor();
    // Active from now on, and a target of its own in the target registry.
    void Initialise();
    bool get_IsActive() { return active; }
    float get_Age() { return age; }
    void OnChanged();
    void Despawn();

    float lifetime;
    float despawnDistance;

private:
    float age;
    bool active;

public:
    brenic::Ref<LootBagVisual> visual;

private:
    void Update();

    friend struct brenic::Describe<LootBag>;
};
} // namespace Marrowtide
