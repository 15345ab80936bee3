#pragma once

#include "Game/Interface/UiElement.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// A row that lends its items out: taken items line up from the origin in the order they were taken, and a
// returned one closes its gap.

namespace Marrowtide
{
class UiPooledRow : public UiElement
{
    PLIMO_CLASS(UiPooledRow, UiElement)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<UiElement>>;
    using ItemStack = System::Collections::Generic::Stack<brenic::Ref<UiElement>>;

    void Ctor();
    void SetShown(bool shown) override;
    void ResetPool();
    // None when every item is in use.
    brenic::Ref<UiElement> TakeItem();
    void ReturnItem(brenic::Ref<UiElement> item);

    brenic::Ref<ItemList> allItems;
    float spacing;
    brenic::Ref<ItemList> activeItems;
    brenic::Ref<ItemStack> pool;

private:
    void Layout();
};
} // namespace Marrowtide
