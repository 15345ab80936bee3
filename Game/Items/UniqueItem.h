#pragma once

#include "Game/Items/Item.h"

// An item that exists once per save slot: once taken (handed in, or its key item found), a flag of the
// slot under its name keeps it from appearing or being wanted again.

namespace Marrowtide
{
class ItemHolder;

class UniqueItem : public Item
{
    PLIMO_CLASS(UniqueItem, Item)
public:
    static brenic::Ref<System::String> GetTakenKey(brenic::Ref<Item> item);
    static void SetTaken(brenic::Ref<Item> item, int32_t value);
    static bool IsTaken(brenic::Ref<Item> item);
    static void MarkTakenAndDestroy(brenic::Ref<Item> item);

    // The holder the item lies in, when it lies in one.
    brenic::Ref<ItemHolder> get_Holder();
    void NotifyHolder();
    void OnTouched(brenic::Ref<System::Object> toucher);
};
} // namespace Marrowtide
