#include "Game/Items/Item.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void Item::Ctor()
{
    count = 1;
}

bool Item::IsSameKind(brenic::Ref<Item> other)
{
    return brenic::Strings::Equals(get_gameObject()->get_name(), other->get_gameObject()->get_name());
}
} // namespace Marrowtide

using Marrowtide::Item;
PLIMO_DESCRIBE(Item, kMarrowtideImage, "", "Item")
{
    d.Field("count", &Item::count, brenic::kFieldPublic)
        .Field("stackable", &Item::stackable, brenic::kFieldPublic);
    d.Method("IsSameKind", &Item::IsSameKind);
}
