#include "Game/World/ItemHolder.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Items/Item.h"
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
} // namespace Marrowtide

using Marrowtide::ItemHolder;
PLIMO_DESCRIBE(ItemHolder, kMarrowtideImage, "", "ItemHolder")
{
    d.Field("items", &ItemHolder::items, brenic::kFieldPublic);
    d.Method("Add", &ItemHolder::Add);
    d.Method("get_Items", &ItemHolder::get_Items);
    d.Method("OnItemUsed", &ItemHolder::OnItemUsed);
    d.Method("OnItemTouched", &ItemHolder::OnItemTouched);
}
