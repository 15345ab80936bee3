#pragma once

#include "Game/Interface/UiButton.h"

// One item position of a paged item list. Its visual is the item slot visual; an empty slot is a selected
// button, so it takes no touches.

namespace Marrowtide
{
class Item;
class UiItemSlotVisual;

class InventorySlot : public UiButton
{
    PLIMO_CLASS(InventorySlot, UiButton)
public:
    // Raises InvalidCastException when the visual is no item slot visual.
    brenic::Ref<UiItemSlotVisual> get_Content();
    // Name, icon, count text and marker of the item.
    void ShowItem(brenic::Ref<Item> item, bool marked);
    void SetEmpty(bool empty);
    void SetChosen(bool chosen);
};
} // namespace Marrowtide
