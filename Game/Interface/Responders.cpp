/*
 * Opens a speech panel for a listener, and for ItemResponder also tells whether that listener
 * carries the item asked for. The test and the answer are separate calls, so whoever drives the
 * talk decides what a failed test means.
 */
#include "Game/Interface/Responders.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
bool ItemResponder::IsSatisfied(Ref<Character> listener)
{
    // With no listener or no required item the condition counts as unmet, not as met by default.
    if (!Exists(listener) || !Exists(requiredItem))
        return false;
    Ref<Inventory::ItemList> items = listener->GetItems();
    if (!items)
        return false;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        Ref<Item> item = items->get_Item(i);
        // Kinds are compared, not identities, so another item of the same kind will do; entries
        // that do not exist are passed over.
        if (Exists(item) && item->IsSameKind(requiredItem))
            return true;
    }
    return false;
}

// Does not check IsSatisfied itself, so a caller that wants the condition must ask first. Without
// a panel nothing happens.
void ItemResponder::Respond(Ref<Character> listener)
{
    if (Exists(panel))
        panel->Show(listener);
}

// Has no condition to meet; a missing panel is skipped here too.
void PanelResponder::Respond(Ref<Character> listener)
{
    if (Exists(panel))
        panel->Show(listener);
}
} // namespace Marrowtide

using Marrowtide::ItemResponder;
using Marrowtide::PanelResponder;
using Marrowtide::ValueHolder;
PLIMO_DESCRIBE(ItemResponder, kMarrowtideImage, "", "ItemResponder")
{
    d.Field("requiredItem", &ItemResponder::requiredItem, brenic::kFieldPublic)
        .Field("panel", &ItemResponder::panel, brenic::kFieldPublic);
    d.Method("IsSatisfied", &ItemResponder::IsSatisfied);
    d.Method("RequiredItem", &ItemResponder::RequiredItem);
    d.Method("Respond", &ItemResponder::Respond);
}
PLIMO_DESCRIBE(PanelResponder, kMarrowtideImage, "", "PanelResponder")
{
    d.Field("panel", &PanelResponder::panel, brenic::kFieldPublic);
    d.Method("Respond", &PanelResponder::Respond);
}
PLIMO_DESCRIBE(ValueHolder, kMarrowtideImage, "", "ValueHolder")
{
    d.Field("value", &ValueHolder::value, brenic::kFieldPublic);
    d.Method("get_Value", &ValueHolder::get_Value);
}
