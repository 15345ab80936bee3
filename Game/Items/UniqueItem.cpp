/*
 * Remembers in the player preferences which items were taken, and passes touches and uses on to
 * the holder an item lies in. The taken functions accept any Item and build the key from its name,
 * so they need no UniqueItem. The holder is looked up through the parent on each call, so an item
 * moved to another parent reports to the new one.
 */
#include "Game/Items/UniqueItem.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/ProgressKeys.h"
#include "Game/World/ItemHolder.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> UniqueItem::GetTakenKey(Ref<Item> item)
{
    // The name is the identity: items of equal name share a flag, and renaming one loses its
    // stored state.
    return SlotKeyFor("Save{0}.UniqueTaken.{1}", item->get_name());
}

void UniqueItem::SetTaken(Ref<Item> item, int32_t value)
{
    PE::PlayerPrefs::SetInt(GetTakenKey(item), value);
}

bool UniqueItem::IsTaken(Ref<Item> item)
{
    return PE::PlayerPrefs::GetInt(GetTakenKey(item), 0) > 0;
}

void UniqueItem::MarkTakenAndDestroy(Ref<Item> item)
{
    // The key comes from the item's name, so the flag is written before the object is destroyed.
    PE::PlayerPrefs::SetInt(GetTakenKey(item), 1);
    PE::Object::Destroy(Ref<PE::Object>(item->get_gameObject()));
}

Ref<ItemHolder> UniqueItem::get_Holder()
{
    Ref<PE::Transform> parent = get_Parent();
    // Only the direct parent is asked; a holder further up is not found.
    return Exists(parent) ? parent->GetComponent<ItemHolder>() : nullptr;
}

void UniqueItem::NotifyHolder()
{
    if (Ref<ItemHolder> holder = get_Holder(); Exists(holder))
        holder->OnItemUsed(Ref<Item>(this));
}

void UniqueItem::OnTouched(Ref<System::Object> toucher)
{
    Ref<Character> character = brenic::As<Character>(toucher);
    // Anything that is not a character becomes null in the cast and is ignored, as is a dead
    // character.
    if (!Exists(character) || !character->IsAlive())
        return;
    if (Ref<ItemHolder> holder = get_Holder(); Exists(holder))
        holder->OnItemTouched(Ref<Item>(this), character);
}
} // namespace Marrowtide

using Marrowtide::UniqueItem;
PLIMO_DESCRIBE(UniqueItem, kMarrowtideImage, "", "UniqueItem")
{
    d.Method("GetTakenKey", &UniqueItem::GetTakenKey);
    d.Method("SetTaken", &UniqueItem::SetTaken);
    d.Method("IsTaken", &UniqueItem::IsTaken);
    d.Method("MarkTakenAndDestroy", &UniqueItem::MarkTakenAndDestroy);
    d.Method("get_Holder", &UniqueItem::get_Holder);
    d.Method("NotifyHolder", &UniqueItem::NotifyHolder);
    d.Method("OnTouched", &UniqueItem::OnTouched);
}
