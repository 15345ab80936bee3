#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// An inventory item. So far its count and stacking flag; the item store and catalogue grow it.

namespace Marrowtide
{
class Item : public GameBehaviour
{
    PLIMO_CLASS(Item, GameBehaviour)
public:
    void Ctor();
    // Items whose game objects share a name are of one kind.
    virtual bool IsSameKind(brenic::Ref<Item> other);

    int32_t count;
    bool stackable;
};
} // namespace Marrowtide
