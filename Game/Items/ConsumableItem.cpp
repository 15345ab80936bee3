/*
 * Heals a character and takes the used units off the item's stack. Use applies the potency once,
 * queues the result as floating text, then lowers the count through Item's stack rule and answers
 * from what is left. The count text replaces Item's version, which is empty for an item that does
 * not stack.
 */
#include "Game/Items/ConsumableItem.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/WrappingInt.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> ConsumableItem::get_CountText()
{
    return brenic::Strings::FromUtf8(std::to_string(count).c_str());
}

bool ConsumableItem::Use(Ref<Character> character, int32_t amount)
{
    // The text shows what Heal returned, rounded to a whole number, rather than the potency; a
    // result that rounds to 0 shows nothing.
    const int32_t healed = PE::Mathf::RoundToInt(character->Heal(potency));
    // A character without floating text shows nothing.
    if (healed > 0 && Exists(character->statusText))
        character->statusText->Enqueue(brenic::Strings::FromUtf8(("+" + std::to_string(healed)).c_str()), 0);
    SetCountIfStackable(WrappingSubtract(count, amount));
    // A stack of 3 used with amount 1 keeps 2 and gives true; a stack of 1 drops to 0 and gives
    // false.
    return count > 0;
}
} // namespace Marrowtide

using Marrowtide::ConsumableItem;
PLIMO_DESCRIBE(ConsumableItem, kMarrowtideImage, "", "ConsumableItem")
{
    d.Field("potency", &ConsumableItem::potency, brenic::kFieldPublic);
    d.Method("get_CountText", &ConsumableItem::get_CountText);
    d.Method("Use", &ConsumableItem::Use);
}
