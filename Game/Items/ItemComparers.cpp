/*
 * Supplies the sort orders used to pick stacks: ItemStore sorts by count, and Inventory's
 * selections sort by quantity or value. A negative result puts the first item ahead, and the
 * descending orders come from passing the two items to the shared Order helper in reverse.
 */
#include "Game/Items/ItemComparers.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
namespace
{
int32_t Order(int32_t a, int32_t b)
{
    // Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
    return a == b ? 0 : (a < b ? -1 : 1);
}
} // namespace

int32_t ItemCountComparer::Compare(Ref<Item> a, Ref<Item> b)
{
    return Order(a->count, b->count);
}

int32_t ItemQuantityComparer::Compare(Ref<Item> a, Ref<Item> b)
{
    // For quantities 8 and 3 this asks Order(3, 8), which is -1, so the 8 comes first.
    return Order(b->get_Quantity(), a->get_Quantity());
}

int32_t ItemRankComparer::Compare(Ref<Item> a, Ref<Item> b)
{
    return Order(b->get_Value(), a->get_Value());
}
} // namespace Marrowtide

using Marrowtide::ItemCountComparer;
using Marrowtide::ItemQuantityComparer;
using Marrowtide::ItemRankComparer;
PLIMO_DESCRIBE(ItemCountComparer, kMarrowtideImage, "", "ItemCountComparer")
{
    d.Method("Compare", &ItemCountComparer::Compare);
}

PLIMO_DESCRIBE(ItemQuantityComparer, kMarrowtideImage, "", "ItemQuantityComparer")
{
    d.Method("Compare", &ItemQuantityComparer::Compare);
}

PLIMO_DESCRIBE(ItemRankComparer, kMarrowtideImage, "", "ItemRankComparer")
{
    d.Method("Compare", &ItemRankComparer::Compare);
}
