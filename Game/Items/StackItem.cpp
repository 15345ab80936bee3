/*
 * Keeps a counted item and its carrier's store in step. OnOwnerChanged finds the store and joins
 * it, set_Count reports each new count to it, and OnRemoved leaves it. Consume goes through
 * set_Count, so the store hears of used pieces too. A carrier without a store is allowed, and the
 * notices are then skipped.
 */
#include "Game/Items/StackItem.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/WrappingInt.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/ItemStore.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;

namespace Marrowtide
{
Ref<System::String> StackItem::get_CountText()
{
    return brenic::Strings::FromUtf8(std::to_string(count).c_str());
}

int32_t StackItem::get_TotalValue()
{
    // Overflow wraps round instead of being undefined: 65536 times 32768 gives -2147483648.
    return WrappingMultiply(unitValue, count);
}

bool StackItem::Consume(int32_t n)
{
    set_Count(WrappingSubtract(count, n));
    // The count is read back after the setter, which may have stored something other than the
    // plain difference.
    return count > 0;
}

void StackItem::set_Count(int32_t value)
{
    // The base stores the value first, so the store sees the new count when it is notified.
    Item::set_Count(value);
    if (Exists(store))
        store->NotifyChanged(Ref<StackItem>(this));
}

void StackItem::OnOwnerChanged(Ref<Character> owner)
{
    store = owner->get_ItemStore();
    if (Exists(store))
        store->Add(Ref<StackItem>(this));
}

void StackItem::OnRemoved()
{
    if (Exists(store))
        store->Remove(Ref<StackItem>(this));
}
} // namespace Marrowtide

using Marrowtide::StackItem;
PLIMO_DESCRIBE(StackItem, kMarrowtideImage, "", "StackItem")
{
    d.Field("stockKind", &StackItem::stockKind, brenic::kFieldPublic)
        .Field("store", &StackItem::store);
    d.Method("get_CountText", &StackItem::get_CountText);
    d.Method("get_TotalValue", &StackItem::get_TotalValue);
    d.Method("Consume", &StackItem::Consume);
    d.Method("set_Count", &StackItem::set_Count);
    d.Method("OnOwnerChanged", &StackItem::OnOwnerChanged);
    d.Method("OnRemoved", &StackItem::OnRemoved);
    d.Method("SetCountRaw", &StackItem::SetCountRaw);
}
