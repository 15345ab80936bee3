#pragma once

#include "Game/Characters/Interactable.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A world object holding items, such as a chest or a dropped bag, that characters walk to. So far its
// contents and their change event; keeping them in the save slot joins it with saved progress.

namespace Marrowtide
{
class StorageContainer : public Interactable
{
    PLIMO_CLASS(StorageContainer, Interactable)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using ContainerHandler = System::Action<brenic::Ref<StorageContainer>>;

    void Ctor();
    void add_Changed(brenic::Ref<ContainerHandler> handler);
    void remove_Changed(brenic::Ref<ContainerHandler> handler);

    // The own position, raised by interactHeight.
    PlimoEngine::Vector3 get_InteractionPoint() override;
    int32_t get_Count() { return items->get_Count(); }
    // Null past the end; a negative index raises ArgumentOutOfRangeException.
    brenic::Ref<Item> GetAt(int32_t index);
    bool Remove(brenic::Ref<Item> item);
    // Merged into the held stacks of its kind first; what is left is placed in the container. An
    // important item discards the held stacks of its kind instead of merging.
    virtual void Add(brenic::Ref<Item> item);
    void RaiseChanged();

    brenic::Ref<System::String> containerId;

private:
    brenic::Ref<ContainerHandler> Changed;

public:
    float interactHeight;
    brenic::Ref<ItemList> items;

    friend struct brenic::Describe<StorageContainer>;
};
} // namespace Marrowtide
