#pragma once

#include "Game/Items/StorageContainer.h"

// A container left where a character fell, holding what it carried. So far its activation as a target;
// its ageing and removal join it with the collection chests.

namespace Marrowtide
{
class LootBag : public StorageContainer
{
    PLIMO_CLASS(LootBag, StorageContainer)
public:
    void Ctor();
    // Active from now on, and a target of its own in the target registry.
    void Initialise();
    bool get_IsActive() { return active; }

    float lifetime;
    float despawnDistance;

private:
    float age;
    bool active;

    friend struct brenic::Describe<LootBag>;
};
} // namespace Marrowtide
