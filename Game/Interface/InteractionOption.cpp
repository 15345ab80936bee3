/*
 * Looks up option labels and decides which options a unit may take. The item and part options read
 * the target through their owner menu and are unavailable when it is not an IInteractionTarget.
 * InteractionMenu asks IsAvailable while building its list; the methods that then act on the
 * choice do not repeat that check.
 */
#include "Game/Interface/InteractionOption.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Character.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/IInteractionTarget.h"
#include "Game/Interface/InteractionMenu.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Items/Inventory.h"
#include "Game/Player/PlayerUnit.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
brenic::Ref<InteractionMenu> InteractionOption::get_SubMenu()
{
    return nullptr;
}

namespace
{
// The menu's target as a target of interactions; null for anything else.
Ref<IInteractionTarget> MenuTarget(Ref<InteractionMenu> owner)
{
    // The owner is used unchecked, so an option that calls this needs its menu set even to answer
    // that it is unavailable.
    return brenic::As<IInteractionTarget>(owner->get_Target());
}

Ref<Character> ActingCharacter(Ref<Unit> actor)
{
    // A cast that does not fit gives null and falls through to the next kind of unit. A unit of
    // neither kind has no character, which makes an item option unavailable.
    if (Ref<PlayerUnit> leader = brenic::As<PlayerUnit>(actor); Exists(leader))
        return leader->get_Character();
    if (Ref<NpcUnit> member = brenic::As<NpcUnit>(actor); Exists(member))
        return member->character;
    return nullptr;
}
} // namespace

Ref<System::String> InteractionOption::get_Label()
{
    return textTable->Get(sectionKey, entryKey);
}

bool ItemGatedOption::IsAvailable(Ref<Unit> actor)
{
    Ref<IInteractionTarget> target = MenuTarget(owner);
    // The target is asked first, so the inventory is not searched when item options are barred or
    // the target is of another kind.
    if (!target || !target->get_ItemOptionsAllowed())
        return false;
    Ref<Character> character = ActingCharacter(actor);
    return Exists(character) && character->get_Inventory()->ContainsMatching(requiredItem);
}

Ref<InteractionOption> ItemGatedOption::PerformA(Ref<Unit> actor, Ref<System::Object> target)
{
    // The target passed in goes to the sub-action, while IsAvailable looks at the owner menu's
    // target. The sub-action itself is returned, and whatever its own Perform returns is dropped.
    actionA->Perform(actor, target);
    return actionA;
}

Ref<InteractionOption> ItemGatedOption::PerformB(Ref<Unit> actor, Ref<System::Object> target)
{
    actionB->Perform(actor, target);
    return actionB;
}

bool TargetPartOption::IsAvailable(Ref<Unit>)
{
    Ref<IInteractionTarget> target = MenuTarget(owner);
    // The acting unit plays no part; only the presence of the attached part counts.
    return target && Exists(target->get_AttachedObject());
}

void TargetPartOption::SetPartActive(bool value)
{
    // Nothing in this chain is checked, so call it only while IsAvailable holds. It switches the
    // part's whole game object, and with it the other components there.
    MenuTarget(owner)->get_AttachedObject()->get_gameObject()->SetActive(value);
}
} // namespace Marrowtide

using Marrowtide::InteractionOption;
using Marrowtide::ItemGatedOption;
using Marrowtide::TargetPartOption;
PLIMO_DESCRIBE(InteractionOption, kMarrowtideImage, "", "InteractionOption")
{
    d.Field("textTable", &InteractionOption::textTable, brenic::kFieldPublic)
        .Field("sectionKey", &InteractionOption::sectionKey, brenic::kFieldPublic)
        .Field("entryKey", &InteractionOption::entryKey, brenic::kFieldPublic);
    d.Method("get_Label", &InteractionOption::get_Label);
    d.Method("IsAvailable", &InteractionOption::IsAvailable);
}
PLIMO_DESCRIBE(ItemGatedOption, kMarrowtideImage, "", "ItemGatedOption")
{
    d.Field("owner", &ItemGatedOption::owner, brenic::kFieldPublic)
        .Field("requiredItem", &ItemGatedOption::requiredItem, brenic::kFieldPublic)
        .Field("actionA", &ItemGatedOption::actionA, brenic::kFieldPublic)
        .Field("actionB", &ItemGatedOption::actionB, brenic::kFieldPublic);
    d.Method("get_RequiredItem", &ItemGatedOption::get_RequiredItem);
    d.Method("PerformA", &ItemGatedOption::PerformA);
    d.Method("PerformB", &ItemGatedOption::PerformB);
}
PLIMO_DESCRIBE(TargetPartOption, kMarrowtideImage, "", "TargetPartOption")
{
    d.Field("owner", &TargetPartOption::owner, brenic::kFieldPublic);
    d.Method("SetPartActive", &TargetPartOption::SetPartActive);
}
