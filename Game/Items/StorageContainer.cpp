#include "Game/Items/StorageContainer.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void StorageContainer::Ctor()
{
    items = brenic::New<ItemList>();
    Interactable::Ctor();
}

void StorageContainer::add_Changed(Ref<ContainerHandler> handler)
{
    AddHandler(Changed, handler);
}

void StorageContainer::remove_Changed(Ref<ContainerHandler> handler)
{
    RemoveHandler(Changed, handler);
}

PE::Vector3 StorageContainer::get_InteractionPoint()
{
    return PE::Vector3::op_Addition(get_Position(),
                                    PE::Vector3::op_Multiply(PE::Vector3::get_up(), interactHeight));
}

Ref<Item> StorageContainer::GetAt(int32_t index)
{
    if (index >= items->get_Count())
        return nullptr;
    return items->get_Item(index);
}

bool StorageContainer::Remove(Ref<Item> item)
{
    const int32_t at = items->IndexOf(item);
    if (at < 0)
        return false;
    items->RemoveAt(at);
    return true;
}

void StorageContainer::Add(Ref<Item> item)
{
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> entry = items->get_Item(i);
        if (!entry->IsSameKind(item))
            continue;
        if (item->important)
        {
            entry->Discard();
            continue;
        }
        item = entry->Merge(item);
        if (!Exists(item))
            return;
    }
    item->set_Position(get_Position());
    item->set_Parent(get_CachedTransform());
    items->Add(item);
}

void StorageContainer::RaiseChanged()
{
    RaiseEvent(Changed, Ref<StorageContainer>(this));
}
} // namespace Marrowtide

using Marrowtide::StorageContainer;
PLIMO_DESCRIBE(StorageContainer, kMarrowtideImage, "", "StorageContainer")
{
    d.Field("containerId", &StorageContainer::containerId, brenic::kFieldPublic)
        .Field("Changed", &StorageContainer::Changed)
        .Field("interactHeight", &StorageContainer::interactHeight, brenic::kFieldPublic)
        .Field("items", &StorageContainer::items, brenic::kFieldPublic);
    d.Method("add_Changed", &StorageContainer::add_Changed);
    d.Method("remove_Changed", &StorageContainer::remove_Changed);
    d.Method("get_InteractionPoint", &StorageContainer::get_InteractionPoint);
    d.Method("get_Count", &StorageContainer::get_Count);
    d.Method("GetAt", &StorageContainer::GetAt);
    d.Method("Remove", &StorageContainer::Remove);
    d.Method("Add", &StorageContainer::Add);
    d.Method("RaiseChanged", &StorageContainer::RaiseChanged);
}
