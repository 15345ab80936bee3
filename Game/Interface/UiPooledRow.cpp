/*
 * Lends out a fixed set of elements, moving each from the pool stack to the active list and back
 * on return. ResetPool has to run before TakeItem can give anything, since the constructor leaves
 * the pool empty. Taking and returning both lay the row out again, so an item's place follows from
 * its index in the active list.
 */
#include "Game/Interface/UiPooledRow.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiPooledRow::Ctor()
{
    spacing = 64.0f;
    activeItems = brenic::New<ItemList>();
    pool = brenic::New<ItemStack>();
}

void UiPooledRow::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    for (int32_t i = 0; i < activeItems->get_Count(); ++i)
        if (Ref<UiElement> item = activeItems->get_Item(i); PE::Object::op_Implicit(item))
            item->SetShown(shown);
}

void UiPooledRow::ResetPool()
{
    activeItems->Clear();
    pool->Clear();
    if (!allItems)
        return;
    // The pool is a stack, so items are lent from the end of allItems: with A, B and C, C goes
    // first.
    for (int32_t i = 0; i < allItems->get_Count(); ++i)
    {
        Ref<UiElement> item = allItems->get_Item(i);
        if (!PE::Object::op_Implicit(item))
            continue;
        item->SetShown(false);
        pool->Push(item);
    }
}

Ref<UiElement> UiPooledRow::TakeItem()
{
    if (pool->get_Count() == 0)
        return nullptr;
    Ref<UiElement> item = pool->Pop();
    // An item taken while the row is hidden stays hidden until the row's SetShown reaches it
    // through the active list.
    item->SetShown(IsShown());
    activeItems->Add(item);
    Layout();
    return item;
}

void UiPooledRow::ReturnItem(Ref<UiElement> item)
{
    item->SetShown(false);
    pool->Push(item);
    if (const int32_t index = activeItems->IndexOf(item); index >= 0)
        activeItems->RemoveAt(index);
    Layout();
}

void UiPooledRow::Layout()
{
    // With a spacing of 64 the third item sits at x 128. A missing item is skipped but keeps its
    // index, so its place stays blank.
    for (int32_t i = 0; i < activeItems->get_Count(); ++i)
        if (Ref<UiElement> item = activeItems->get_Item(i); PE::Object::op_Implicit(item))
            item->SetLocalPosition(static_cast<float>(i) * spacing, 0.0f, 0.0f);
}
} // namespace Marrowtide

using Marrowtide::UiPooledRow;
PLIMO_DESCRIBE(UiPooledRow, kMarrowtideImage, "", "UiPooledRow")
{
    d.Field("allItems", &UiPooledRow::allItems, brenic::kFieldPublic)
        .Field("spacing", &UiPooledRow::spacing, brenic::kFieldPublic)
        .Field("activeItems", &UiPooledRow::activeItems)
        .Field("pool", &UiPooledRow::pool);
    d.Method("ResetPool", &UiPooledRow::ResetPool);
}
