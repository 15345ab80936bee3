/*
 * Stores a spawner's unit in the player preferences and brings it back. SaveUnit writes pose and
 * items under keys built by UnitKey, SpawnStocked spawns a character and gives it either those
 * items or a fresh loadout, and ForgetUnit deletes the same three keys. The caller's catalogue
 * reference is filled on first need and reused while that catalogue exists.
 */
#include "Game/World/UnitSaves.h"

#include "Game/Characters/Character.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Progress/ProgressKeys.h"
#include "Game/World/SpawnService.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> UnitKey(const char* part, Ref<System::String> id)
{
    // For the part Items the template reads Save{0}.Unit.{1}.Items, its placeholders left to
    // SlotKeyFor.
    return SlotKeyFor(("Save{0}.Unit.{1}." + std::string(part)).c_str(), id);
}

bool TakeSavedItems(Ref<Character> unit, Ref<ItemCatalogue>& catalogue, Ref<System::String> key)
{
    // Only the key's presence counts, so a save that lists nothing still clears out the known
    // items and keeps SpawnStocked from adding a loadout.
    if (!PE::PlayerPrefs::HasKey(key))
        return false;
    if (!Exists(catalogue))
        catalogue = ItemCatalogue::get_Instance();
    // Those to go are picked first: a removal's handlers may change the unit's list.
    Ref<Inventory::ItemList> own = unit->GetItems(), known = brenic::New<Inventory::ItemList>();
    // Without a catalogue nothing is picked for removal, and the unit keeps all it was given.
    for (int32_t i = 0; Exists(catalogue) && i < own->get_Count(); ++i)
        if (Ref<Item> item = own->get_Item(i); Exists(item) && Exists(catalogue->FindByName(item->get_name())))
            known->Add(item);
    for (int32_t i = 0; i < known->get_Count(); ++i)
    {
        // The item alone: its object may hold the unit's other items too, as the warden's does.
        unit->RemoveItem(known->get_Item(i));
        PE::Object::Destroy(known->get_Item(i));
    }
    Ref<ItemCatalogue::ItemList> saved = ItemCatalogue::ReadItems(key);
    for (int32_t i = 0; i < saved->get_Count(); ++i)
        unit->AddItem(saved->get_Item(i));
    return true;
}

Ref<Character> SpawnStocked(Ref<SpawnService> service, Ref<ItemCatalogue>& catalogue,
                               Ref<System::String> id, int32_t level, PE::Vector3 position,
                               PE::Quaternion rotation)
{
    Ref<Character> spawned = service->Spawn<Character>(id, position, rotation);
    if (!Exists(spawned))
        return nullptr;
    if (!TakeSavedItems(spawned, catalogue, UnitKey("Items", id)))
    {
        if (!Exists(catalogue))
            catalogue = ItemCatalogue::get_Instance();
        Ref<ItemCatalogue::ItemList> loadout = catalogue->PickLoadout(level);
        for (int32_t i = 0; i < loadout->get_Count(); ++i)
            spawned->AddItem(Item::CreateCopy(loadout->get_Item(i), position, rotation));
    }
    // SaveUnit keeps no level, so a restored unit needs its levels again just as a new one does.
    spawned->ApplyLevels(level);
    return spawned;
}

// The spawner tests only for the Position key before it reads both halves of the pose, so position
// and rotation are written and deleted together.
void SaveUnit(Ref<System::String> id, Ref<Character> unit)
{
    PrefsArrays::SetVector3(UnitKey("Position", id), unit->get_Position());
    PrefsArrays::SetQuaternion(UnitKey("Rotation", id), unit->get_Rotation());
    ItemCatalogue::WriteItems(UnitKey("Items", id), unit->GetItems());
}

// Done and Timer stay, as they hold the spawner's state rather than the unit's.
void ForgetUnit(Ref<System::String> id)
{
    PE::PlayerPrefs::DeleteKey(UnitKey("Items", id));
    PE::PlayerPrefs::DeleteKey(UnitKey("Position", id));
    PE::PlayerPrefs::DeleteKey(UnitKey("Rotation", id));
}

void DrawRangeSpheres(PE::Vector3 center, float nearRange, float farRange)
{
    PE::Gizmos::set_color(PE::Color::get_cyan());
    PE::Gizmos::DrawWireSphere(center, nearRange);
    PE::Gizmos::set_color(PE::Color::get_blue());
    PE::Gizmos::DrawWireSphere(center, farRange);
}
} // namespace Marrowtide
