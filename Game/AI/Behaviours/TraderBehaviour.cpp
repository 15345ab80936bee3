/*
 * Announces a trade and carries it out in two independent steps. GetExchangeInfo reports the
 * configured items and count, while Exchange works on the list it is handed and on what the trader
 * holds, without reading those settings.
 */
#include "Game/AI/Behaviours/TraderBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/Inventory.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
ExchangeInfo TraderBehaviour::GetExchangeInfo()
{
    return ExchangeInfo::New(requireItem, requireCount, offerItem, 1);
}

Ref<Item> TraderBehaviour::Exchange(Ref<ItemList> items)
{
    if (items)
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Ref<Item> given = items->get_Item(i); Exists(given))
                given->Discard();
    Ref<Character> self = get_Character();
    Ref<Inventory::ItemList> held = self->GetItems();
    // Tested before the draw, because an empty inventory has no valid index to pick.
    if (!held || held->get_Count() == 0)
        return nullptr;
    // Counts on Range leaving out its upper bound: three held items give index 0, 1 or 2.
    Ref<Item> given = held->get_Item(PE::Random::Range(0, held->get_Count()));
    self->RemoveItem(given);
    return given;
}

int32_t TraderBehaviour::DialogueCue()
{
    // The base class plays this in OnDialogueOpened, once the player is within reach.
    return BehaviourSteps::kNoticedCue;
}
} // namespace Marrowtide

using Marrowtide::TraderBehaviour;
PLIMO_DESCRIBE(TraderBehaviour, kMarrowtideImage, "", "TraderBehaviour")
{
    d.Field("requireItem", &TraderBehaviour::requireItem, brenic::kFieldPublic)
        .Field("requireCount", &TraderBehaviour::requireCount, brenic::kFieldPublic)
        .Field("offerItem", &TraderBehaviour::offerItem, brenic::kFieldPublic);
}
