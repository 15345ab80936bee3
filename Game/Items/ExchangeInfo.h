#pragma once

#include "Game/Items/Item.h"
#include "Platform/Brenic/ManagedClass.h"
#include "Platform/Brenic/Ref.h"

#include <cstdint>

// A trade a world object offers: what must be handed over and what is given for it. Either item may be
// null; an object that offers nothing gives both null with counts 0.

namespace Marrowtide
{
struct ExchangeInfo
{
    PLIMO_VALUE_TYPE(ExchangeInfo)
public:
    static ExchangeInfo New(brenic::Ref<Item> requireItem, int32_t requireCount, brenic::Ref<Item> offerItem,
                            int32_t offerCount)
    {
        return ExchangeInfo{requireItem, requireCount, offerItem, offerCount};
    }

    brenic::Ref<Item> requireItem;
    int32_t requireCount;
    brenic::Ref<Item> offerItem;
    int32_t offerCount;
};
} // namespace Marrowtide
