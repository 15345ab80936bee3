#include "Game/Interface/Screens/InventorySlot.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiIconVisuals.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<UiItemSlotVisual> InventorySlot::get_Content()
{
    return brenic::CastClass<UiItemSlotVisual>(visual);
}

void InventorySlot::ShowItem(Ref<Item> item, bool marked)
{
    Ref<UiItemSlotVisual> content = get_Content();
    content->SetName(item->shortName);
    content->SetIcon(brenic::As<PE::Texture>(item->icon));
    content->SetCountText(item->get_CountText());
    content->SetMarked(marked);
}

void InventorySlot::SetEmpty(bool empty)
{
    set_Selected(empty);
    // A slot whose item went keeps none of its name, count or icon, and takes touches no more; its
    // background keeps the unchosen colour, so that it reads as empty rather than as the choice.
    if (Ref<UiItemSlotVisual> content = get_Content(); empty && PE::Object::op_Implicit(content))
    {
        content->SetName(brenic::Strings::Empty());
        content->SetIcon(nullptr);
        content->SetCountText(brenic::Strings::Empty());
        content->SetChosen(false);
    }
}

void InventorySlot::SetChosen(bool chosen)
{
    if (PE::Object::op_Implicit(visual))
        visual->SetChosen(chosen);
}
} // namespace Marrowtide

using Marrowtide::InventorySlot;
PLIMO_DESCRIBE(InventorySlot, kMarrowtideImage, "", "InventorySlot")
{
    d.Method("ShowItem", &InventorySlot::ShowItem);
    d.Method("SetEmpty", &InventorySlot::SetEmpty);
    d.Method("SetChosen", &InventorySlot::SetChosen);
}
