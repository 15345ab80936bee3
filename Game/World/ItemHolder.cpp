/*
 * Keeps the items lying at one place and hands them over on touch. Add appends an item and hangs
 * it under the holder's transform; OnItemTouched takes it off the list again, gives it to the
 * toucher and tells the scene's flow. TouchedBy works through the unique items by calling their
 * own OnTouched.
 */
#include "Game/World/ItemHolder.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Items/Item.h"
#include "Game/Items/UniqueItem.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void ItemHolder::Ctor()
{
    items = brenic::New<ItemList>();
}

void ItemHolder::Add(Ref<Item> item)
{
    // A scene may leave the list out; it is made on the first item.
    if (!items)
        items = brenic::New<ItemList>();
    item->get_transform()->set_parent(get_CachedTransform());
    items->Add(item);
}

void ItemHolder::OnItemTouched(Ref<Item> item, Ref<Character> toucher)
{
    // An item that is not, or no longer, on the list ends here, so a second touch hands nothing
    // over twice.
    const int32_t at = items ? items->IndexOf(item) : -1;
    if (at < 0)
        return;
    items->RemoveAt(at);
    toucher->AddItem(item);
    if (Ref<GameFlow> flow = GameFlow::get_Instance(); Exists(flow))
        flow->OnKeyItemTaken(item);
}

void ItemHolder::TouchedBy(Ref<Character> toucher)
{
    if (!items)
        return;
    // A copy: each touch takes its item off the list.
    Ref<ItemList> held = brenic::New<ItemList>();
    // With unique items A and B, walking the live list would take A at index 0, move B down to 0
    // and stop at index 1, leaving B behind.
    for (int32_t i = 0; i < items->get_Count(); ++i)
        held->Add(items->get_Item(i));
    for (int32_t i = 0; i < held->get_Count(); ++i)
        if (Ref<UniqueItem> unique = brenic::As<UniqueItem>(Ref<System::Object>(held->get_Item(i))); Exists(unique))
            unique->OnTouched(Ref<System::Object>(toucher));
}
} // namespace Marrowtide

using Marrowtide::ItemHolder;
PLIMO_DESCRIBE(ItemHolder, kMarrowtideImage, "", "ItemHolder")
{
    d.Field("items", &ItemHolder::items, brenic::kFieldPublic);
    d.Method("Add", &ItemHolder::Add);
    d.Method("get_Items", &ItemHolder::get_Items);
    d.Method("OnItemUsed", &ItemHolder::OnItemUsed);
    d.Method("OnItemTouched", &ItemHolder::OnItemTouched);
    d.Method("TouchedBy", &ItemHolder::TouchedBy);
}
