#pragma once

#include "Game/Characters/Interactable.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A world object holding items, such as a chest or a dropped bag, that characters walk to. Its contents
// and its opened flag are kept per save slot in the player preferences; it shows an open or closed look
// and raises Opened when it is opened.

namespace PlimoEngine
{
class AudioSource;
}

namespace Marrowtide
{
class Item;
class ItemCatalogue;
class MeshToggle;
class SaveData;

class StorageContainer : public Interactable
{
    PLIMO_CLASS(StorageContainer, Interactable)
public:
    using ItemList = System::Collections::Generic::List<brenic::Ref<Item>>;
    using ContainerHandler = System::Action<brenic::Ref<StorageContainer>>;

    void Ctor();
    void add_Changed(brenic::Ref<ContainerHandler> handler);
    void remove_Changed(brenic::Ref<ContainerHandler> handler);
    void add_Opened(brenic::Ref<ContainerHandler> handler);
    void remove_Opened(brenic::Ref<ContainerHandler> handler);

    // Both hold the save slot first and the identifier second, so every slot keeps its own copy.
    brenic::Ref<System::String> get_ItemsKey();
    brenic::Ref<System::String> get_OpenedKey();
    bool IsOpened();
    // Stored at once in the preferences of the current slot.
    void SetOpened(int32_t value);
    brenic::Ref<ItemCatalogue> get_Catalogue();
    brenic::Ref<SaveData> get_SaveData();

    // The own position, raised by interactHeight.
    PlimoEngine::Vector3 get_InteractionPoint() override;
    int32_t get_Count() { return items->get_Count(); }
    // Null past the end and for an item destroyed while held; a negative index raises
    // ArgumentOutOfRangeException.
    brenic::Ref<Item> GetAt(int32_t index);
    // Takes out the entries whose items were destroyed while held (merged into a stack elsewhere, used,
    // discarded), so that neither the save nor a screen meets them.
    void DropGone();
    bool Remove(brenic::Ref<Item> item);
    // Merged into the held stacks of its kind first; what is left is placed in the container. An
    // important item discards the held stacks of its kind instead of merging and takes the place of the
    // first of them, so the list never holds it twice.
    virtual void Add(brenic::Ref<Item> item);
    void RaiseChanged();
    // Writes nothing and answers false for a container never opened and empty; otherwise the writer's
    // answer.
    virtual bool Save();
    // Every entry's save text under the items key, whatever the state; the writer's answer.
    bool WriteContents();
    // Adds what the current slot holds under the items key, in saved order.
    virtual void Load();
    // What opening does differs by kind; a plain container has nothing to do.
    virtual void Open() {}
    // The look, when there is one.
    void ShowOpen(bool open);
    // The open sound when there is one, the opened cue of a sound set on the same object, then Opened.
    void AnnounceOpened();
    // Set by the activity zone that raises an alarm when this container is opened.
    bool get_WatchedByZone() { return watchedByZone; }
    void set_WatchedByZone(bool value) { watchedByZone = value; }

    brenic::Ref<System::String> containerId;

private:
    brenic::Ref<ContainerHandler> Changed;
    brenic::Ref<ContainerHandler> Opened;
    brenic::Ref<ItemCatalogue> catalogue;
    brenic::Ref<SaveData> saveData;

public:
    float interactHeight;
    brenic::Ref<ItemList> items;
    brenic::Ref<PlimoEngine::AudioSource> openSound;
    brenic::Ref<MeshToggle> look;

private:
    bool watchedByZone;

    friend struct brenic::Describe<StorageContainer>;
};
} // namespace Marrowtide
