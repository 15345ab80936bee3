/*
 * Keeps a list of items and an opened flag, and moves both between memory and the player
 * preferences under keys made from the save slot and containerId. Load feeds the stored items
 * through Add, which merges or replaces by kind; Save decides whether writing is needed and
 * WriteContents turns each item into a text. Items can be destroyed elsewhere while still listed,
 * so the code purges or tests entries before using them. Add, Remove and DropGone do not raise
 * Changed; that takes a separate call to RaiseChanged.
 */
#include "Game/Items/StorageContainer.h"

#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
Ref<System::String> ContainerKey(const char* format, Ref<System::String> id)
{
    // The slot is read on each call, so the keys follow a change of slot. Slot 2 and identifier
    // "barn" give "Save2.Container.barn.Items" for the items.
    int32_t slot = SaveData::get_SaveIndex();
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &slot));
    (*args)[1] = Ref<System::Object>(id);
    return brenic::FormatComposite(brenic::Strings::FromUtf8(format), args);
}
} // namespace

void StorageContainer::Ctor()
{
    // The other methods use the list without a null test, so it has to exist from construction on.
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

void StorageContainer::add_Opened(Ref<ContainerHandler> handler)
{
    AddHandler(Opened, handler);
}

void StorageContainer::remove_Opened(Ref<ContainerHandler> handler)
{
    RemoveHandler(Opened, handler);
}

Ref<System::String> StorageContainer::get_ItemsKey()
{
    // Containers with the same containerId share one entry within a slot, so identifiers must be
    // unique across the game.
    return ContainerKey("Save{0}.Container.{1}.Items", containerId);
}

Ref<System::String> StorageContainer::get_OpenedKey()
{
    return ContainerKey("Save{0}.Container.{1}.Opened", containerId);
}

bool StorageContainer::IsOpened()
{
    // A container with no stored flag reads as 0, which means not opened.
    return PE::PlayerPrefs::GetInt(get_OpenedKey(), 0) > 0;
}

void StorageContainer::SetOpened(int32_t value)
{
    PE::PlayerPrefs::SetInt(get_OpenedKey(), value);
}

Ref<ItemCatalogue> StorageContainer::get_Catalogue()
{
    // The instance is looked up on first use and again if the remembered one has since been
    // destroyed. The result can still be null, so callers test it.
    if (!Exists(catalogue))
        catalogue = ItemCatalogue::get_Instance();
    return catalogue;
}

Ref<SaveData> StorageContainer::get_SaveData()
{
    if (!Exists(saveData))
        saveData = SaveData::get_Instance();
    return saveData;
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
    Ref<Item> item = items->get_Item(index);
    // A destroyed item can still be a non-null reference; it is handed out as a plain null.
    return Exists(item) ? item : nullptr;
}

void StorageContainer::DropGone()
{
    // Going backwards keeps the indices still to be visited valid, since RemoveAt shifts only the
    // entries behind the removed one.
    for (int32_t i = items->get_Count() - 1; i >= 0; --i)
        if (!Exists(items->get_Item(i)))
            items->RemoveAt(i);
}

bool StorageContainer::Remove(Ref<Item> item)
{
    const int32_t at = items->IndexOf(item);
    if (at < 0)
        return false;
    // Only the list entry goes; the item is not destroyed and keeps its parent and position.
    items->RemoveAt(at);
    return true;
}

void StorageContainer::Add(Ref<Item> item)
{
    if (!Exists(item))
        return;
    // The loop below calls methods on every entry, so destroyed ones have to be gone first.
    DropGone();
    bool placed = false;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> entry = items->get_Item(i);
        // The item itself is passed over, as it must not be merged into or discarded in favour of
        // itself.
        if (entry == item || !entry->IsSameKind(item))
            continue;
        if (item->important)
        {
            // With A1, B, A2 held and an important A3 of the same kind as A1 and A2 coming in, A1
            // is discarded and its place goes to A3, B is passed over, and A2 is discarded and
            // removed, which leaves A3, B.
            entry->Discard();
            if (placed)
            {
                // Stepping back makes the loop look next at the entry that moved into the freed
                // place.
                items->RemoveAt(i--);
                continue;
            }
            items->set_Item(i, item);
            placed = true;
            continue;
        }
        // Merge answers what did not fit, and that remainder is offered to the next stack of the
        // kind. When nothing is left there is nothing to place, so the method ends.
        item = entry->Merge(item);
        if (!Exists(item))
            return;
    }
    // This also runs for an important item already put in the list, which is why the test of
    // placed comes after it. As a child of the container, the item moves along with it.
    item->set_Position(get_Position());
    item->set_Parent(get_CachedTransform());
    if (placed)
        return;
    item->set_Parent(get_CachedTransform());
    items->Add(item);
}

void StorageContainer::RaiseChanged()
{
    RaiseEvent(Changed, Ref<StorageContainer>(this));
}

bool StorageContainer::Save()
{
    // Purging before the count test makes a list of nothing but destroyed items count as empty.
    DropGone();
    if (!IsOpened() && items->get_Count() == 0)
        return false;
    return WriteContents();
}

bool StorageContainer::WriteContents()
{
    // Needed here as well because SimpleOpenable calls this method without going through Save. The
    // array is sized after the purge, so each of its places gets a text.
    DropGone();
    Ref<brenic::Array<Ref<System::String>>> texts =
        brenic::NewArrayOf<Ref<System::String>>(items->get_Count());
    for (int32_t i = 0; i < items->get_Count(); ++i)
        texts->Data()[i] = items->get_Item(i)->get_SaveText();
    return PrefsArrays::SetStringArray(get_ItemsKey(), texts);
}

void StorageContainer::Load()
{
    get_Catalogue();
    Ref<ItemList> loaded = ItemCatalogue::ReadItems(get_ItemsKey());
    // The list is not emptied first, so loaded items join those already inside, and equal kinds
    // may merge on the way in.
    for (int32_t i = 0; i < loaded->get_Count(); ++i)
        Add(loaded->get_Item(i));
}

void StorageContainer::ShowOpen(bool open)
{
    if (Exists(look))
        look->SetState(open);
}

void StorageContainer::AnnounceOpened()
{
    if (Exists(openSound))
        openSound->Play();
    // A container that speaks, such as a creaking cupboard, also says its opened cue.
    if (Ref<CharacterSoundSet> voice = GetComponent<CharacterSoundSet>(); Exists(voice))
        voice->Play(CharacterSoundSet::kOpened);
    // Listeners run last. The Open methods of LootChest and SimpleOpenable have set the flag by
    // then, so a handler that asks IsOpened gets true.
    RaiseEvent(Opened, Ref<StorageContainer>(this));
}
} // namespace Marrowtide

using Marrowtide::StorageContainer;
PLIMO_DESCRIBE(StorageContainer, kMarrowtideImage, "", "StorageContainer")
{
    d.Field("containerId", &StorageContainer::containerId, brenic::kFieldPublic)
        .Field("Changed", &StorageContainer::Changed)
        .Field("Opened", &StorageContainer::Opened)
        .Field("catalogue", &StorageContainer::catalogue)
        .Field("saveData", &StorageContainer::saveData)
        .Field("interactHeight", &StorageContainer::interactHeight, brenic::kFieldPublic)
        .Field("items", &StorageContainer::items, brenic::kFieldPublic)
        .Field("openSound", &StorageContainer::openSound, brenic::kFieldPublic)
        .Field("look", &StorageContainer::look, brenic::kFieldPublic)
        .Field("watchedByZone", &StorageContainer::watchedByZone);
    d.Method("add_Changed", &StorageContainer::add_Changed);
    d.Method("remove_Changed", &StorageContainer::remove_Changed);
    d.Method("add_Opened", &StorageContainer::add_Opened);
    d.Method("remove_Opened", &StorageContainer::remove_Opened);
    d.Method("get_ItemsKey", &StorageContainer::get_ItemsKey);
    d.Method("get_OpenedKey", &StorageContainer::get_OpenedKey);
    d.Method("IsOpened", &StorageContainer::IsOpened);
    d.Method("SetOpened", &StorageContainer::SetOpened);
    d.Method("get_Catalogue", &StorageContainer::get_Catalogue);
    d.Method("get_SaveData", &StorageContainer::get_SaveData);
    d.Method("get_InteractionPoint", &StorageContainer::get_InteractionPoint);
    d.Method("get_Count", &StorageContainer::get_Count);
    d.Method("GetAt", &StorageContainer::GetAt);
    d.Method("Remove", &StorageContainer::Remove);
    d.Method("DropGone", &StorageContainer::DropGone);
    d.Method("Add", &StorageContainer::Add);
    d.Method("RaiseChanged", &StorageContainer::RaiseChanged);
    d.Method("Save", &StorageContainer::Save);
    d.Method("WriteContents", &StorageContainer::WriteContents);
    d.Method("Load", &StorageContainer::Load);
    d.Method("get_WatchedByZone", &StorageContainer::get_WatchedByZone);
    d.Method("set_WatchedByZone", &StorageContainer::set_WatchedByZone);
}
