#pragma once

#include "Game/Items/Item.h"

#include <cstdint>

// A stack of a consumable kind, such as ammunition, that its carrier's item store counts by kind. It
// joins the store when picked up, leaves it when dropped and tells it whenever its count changes.

namespace Marrowtide
{
class ItemStore;

class StackItem : public Item
{
    PLIMO_CLASS(StackItem, Item)
public:
    brenic::Ref<System::String> get_CountText() override;
    int32_t get_TotalValue();
    // Answers whether some of the stack is left.
    bool Consume(int32_t n);
    void set_Count(int32_t value) override;
    void OnOwnerChanged(brenic::Ref<Character> owner) override;
    void OnRemoved() override;
    // No clamp, no notice.
    void SetCountRaw(int32_t value) { count = value; }

    // The key in the store.
    int32_t stockKind;
    // Null while not carried.
    brenic::Ref<ItemStore> store;
};
} // namespace Marrowtide
