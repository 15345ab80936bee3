/*
 * Keeps the latest usable flag and cost, overwriting both together, and does not redraw anything
 * itself.
 */
#include "Game/Interface/InventoryPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void InventoryPanel::ShowItemUse(bool usable, int32_t cost)
{
    itemUsable = usable;
    itemCost = cost;
}
} // namespace Marrowtide

using Marrowtide::InventoryPanel;
PLIMO_DESCRIBE(InventoryPanel, kMarrowtideImage, "", "InventoryPanel")
{
    d.Field("itemUsable", &InventoryPanel::itemUsable).Field("itemCost", &InventoryPanel::itemCost);
}
