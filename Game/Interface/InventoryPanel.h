#pragma once

#include "Game/Interface/UiElement.h"

#include <cstdint>

// The inventory screen, as far as the input modes reach it: whether the presented item may be used and
// what it costs.

namespace Marrowtide
{
class InventoryPanel : public UiElement
{
    PLIMO_CLASS(InventoryPanel, UiElement)
public:
    void ShowItemUse(bool usable, int32_t cost);

    bool itemUsable;
    int32_t itemCost;
};
} // namespace Marrowtide
