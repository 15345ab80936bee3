#pragma once

#include "Game/Items/Item.h"

// Orders of items: by count, smallest first, by quantity, largest first, and by worth, largest first.
// Equal items compare equal.

namespace Marrowtide
{
class ItemCountComparer : public System::Object
{
    PLIMO_CLASS(ItemCountComparer, System::Object)
public:
    int32_t Compare(brenic::Ref<Item> a, brenic::Ref<Item> b);
};

class ItemQuantityComparer : public System::Object
{
    PLIMO_CLASS(ItemQuantityComparer, System::Object)
public:
    int32_t Compare(brenic::Ref<Item> a, brenic::Ref<Item> b);
};

class ItemRankComparer : public System::Object
{
    PLIMO_CLASS(ItemRankComparer, System::Object)
public:
    // By the item's overridable value.
    int32_t Compare(brenic::Ref<Item> a, brenic::Ref<Item> b);
};
} // namespace Marrowtide
