#pragma once

#include "Game/Items/Item.h"

// An item that acts on a character when used, one unit of its stack at a time.

namespace Marrowtide
{
class ConsumableItem : public Item
{
    PLIMO_CLASS(ConsumableItem, Item)
public:
    // Shown for a count of 1 too.
    brenic::Ref<System::String> get_CountText() override;
    // Heals the character by the potency and counts the stack down; false once it is used up, when the
    // caller discards it.
    bool Use(brenic::Ref<Character> character, int32_t amount) override;

    float potency;
};
} // namespace Marrowtide
