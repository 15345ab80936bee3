/*
 * Swaps goods between two characters through their own remove and add calls, and looks up the name
 * to show for the partner.
 */
#include "Game/Player/TradeDeal.h"

#include "Game/Characters/Character.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Items/Item.h"

using brenic::Ref;

namespace Marrowtide
{
void TradeItems(Ref<Character> own, Ref<Character> partner, Ref<System::Collections::Generic::List<Ref<Item>>> given,
                Ref<System::Collections::Generic::List<Ref<Item>>> received)
{
    // The count is read afresh each round, so a list that RemoveItem itself shrinks would have
    // entries skipped.
    for (int32_t i = 0; i < given->get_Count(); ++i)
        own->RemoveItem(given->get_Item(i));
    for (int32_t i = 0; i < received->get_Count(); ++i)
        partner->RemoveItem(received->get_Item(i));
    for (int32_t i = 0; i < given->get_Count(); ++i)
        partner->AddItem(given->get_Item(i));
    for (int32_t i = 0; i < received->get_Count(); ++i)
        own->AddItem(received->get_Item(i));
}

Ref<System::String> DisplayNameOf(Ref<Character> partner)
{
    Ref<UnitBounds> bounds = partner->GetComponent<UnitBounds>();
    // Only a null name falls back to the object's name.
    return Exists(bounds) && bounds->get_DisplayName() ? bounds->get_DisplayName() : partner->get_name();
}
} // namespace Marrowtide
