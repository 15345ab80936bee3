#pragma once

#include "Game/AI/Behaviours/VisitedPersonBehaviour.h"

#include <cstdint>

// A visited person who also trades: the player hands over a number of items of the wanted kind and
// gets a random one of the trader's own items.

namespace Marrowtide
{
class TraderBehaviour : public VisitedPersonBehaviour
{
    PLIMO_CLASS(TraderBehaviour, VisitedPersonBehaviour)
public:
    ExchangeInfo GetExchangeInfo() override;
    // Every given item is discarded, in order; a random held item leaves the trader and is returned,
    // null from an empty inventory.
    brenic::Ref<Item> Exchange(brenic::Ref<ItemList> items) override;

    brenic::Ref<Item> requireItem;
    int32_t requireCount;
    brenic::Ref<Item> offerItem;

protected:
    int32_t DialogueCue() override;
};
} // namespace Marrowtide
