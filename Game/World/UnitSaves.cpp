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
    return SlotKeyFor(("Save{0}.Unit.{1}." + std::string(part)).c_str(), id);
}

Ref<Character> SpawnStocked(Ref<SpawnService> service, Ref<ItemCatalogue>& catalogue,
                               Ref<System::String> id, int32_t level, PE::Vector3 position,
                               PE::Quaternion rotation)
{
    Ref<Character> spawned = service->Spawn<Character>(id, position, rotation);
    if (!Exists(spawned))
        return nullptr;
    Ref<System::String> itemsKey = UnitKey("Items", id);
    if (PE::PlayerPrefs::HasKey(itemsKey))
    {
        // What the unit carried when saved takes the place of what its prefab gives it, of every kind the
        // save can name; what the catalogue does not know (a weapon of its own) stays with it.
        if (!Exists(catalogue))
            catalogue = ItemCatalogue::get_Instance();
        Ref<Inventory::ItemList> own = spawned->GetItems();
        for (int32_t i = own->get_Count() - 1; Exists(catalogue) && i >= 0; --i)
            if (Ref<Item> item = own->get_Item(i); Exists(catalogue->FindByName(item->get_name())))
            {
                spawned->RemoveItem(item);
                PE::Object::Destroy(item->get_gameObject());
            }
        Ref<ItemCatalogue::ItemList> saved = ItemCatalogue::ReadItems(itemsKey);
        for (int32_t i = 0; i < saved->get_Count(); ++i)
            spawned->AddItem(saved->get_Item(i));
    }
    else
    {
        if (!Exists(catalogue))
            catalogue = ItemCatalogue::get_Instance();
        Ref<ItemCatalogue::ItemList> loadout = catalogue->PickLoadout(level);
        for (int32_t i = 0; i < loadout->get_Count(); ++i)
            spawned->AddItem(Item::CreateCopy(loadout->get_Item(i), position, rotation));
    }
    spawned->ApplyLevels(level);
    return spawned;
}

void SaveUnit(Ref<System::String> id, Ref<Character> unit)
{
    PrefsArrays::SetVector3(UnitKey("Position", id), unit->get_Position());
    PrefsArrays::SetQuaternion(UnitKey("Rotation", id), unit->get_Rotation());
    ItemCatalogue::WriteItems(UnitKey("Items", id), unit->GetItems());
}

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
