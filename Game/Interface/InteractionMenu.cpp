/*
 * Builds interaction menus from prefabs, filters their options for the acting unit and handles the
 * return to a parent menu. A menu gets its actor and target either from the parent through
 * InitFrom or directly from the caller, and one of these has to happen before the options are
 * asked for, since availability depends on them. Labels and indexed lookups both go through
 * GetAvailableOptions, so they count only the options on offer.
 */
#include "Game/Interface/InteractionMenu.h"

#include "Game/AI/Unit.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/InteractionOption.h"
#include "Game/Interface/LocalizedTable.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<System::String> InteractionMenu::get_Title()
{
    if (titleOverride)
        return titleOverride;
    // Without an override the table must be set, as it is used unchecked. Passing null to SetTitle
    // brings this text back.
    return textTable->Get(sectionKey, entryKey);
}

Ref<InteractionMenu> InteractionMenu::Create(Ref<InteractionMenu> prefab, Ref<InteractionMenu> parent)
{
    Ref<InteractionMenu> menu = CastCopy<InteractionMenu>(PE::Object::Instantiate(Ref<PE::Object>(prefab)));
    menu->get_transform()->set_parent(parent->get_transform());
    // InitFrom is virtual, so a subclass's own set-up runs here, with the menu already under its
    // parent's transform.
    menu->InitFrom(parent);
    return menu;
}

Ref<InteractionMenu> InteractionMenu::Create(Ref<InteractionMenu> prefab, Ref<Unit> actor_,
                                             Ref<System::Object> target_)
{
    Ref<InteractionMenu> menu = CastCopy<InteractionMenu>(PE::Object::Instantiate(Ref<PE::Object>(prefab)));
    // This route sets the two fields directly and does not call InitFrom, so a subclass's override
    // of it does not run.
    menu->actor = actor_;
    menu->target = target_;
    return menu;
}

void InteractionMenu::InitFrom(Ref<InteractionMenu> menu)
{
    parentMenu = menu;
    // Actor and target are copied once; a later change in the parent does not reach this menu.
    actor = menu->actor;
    target = menu->target;
}

void InteractionMenu::Close()
{
    // With a live parent only Reopen is called, and this menu's own object is not destroyed here.
    if (Exists(parentMenu))
        parentMenu->Reopen();
    else
        PE::Object::Destroy(get_gameObject());
}

Ref<InteractionMenu::OptionList> InteractionMenu::GetAvailableOptions()
{
    // Each call builds a new list in the order of the options, empty when there are none, so
    // callers may change it without touching the menu.
    Ref<OptionList> available = brenic::New<OptionList>();
    if (options)
        for (int32_t i = 0; i < options->get_Count(); ++i)
            if (Ref<InteractionOption> option = options->get_Item(i); option->IsAvailable(actor))
                available->Add(option);
    return available;
}

Ref<brenic::Array<Ref<System::String>>> InteractionMenu::GetOptionLabels()
{
    Ref<OptionList> available = GetAvailableOptions();
    Ref<brenic::Array<Ref<System::String>>> labels =
        brenic::NewArrayOf<Ref<System::String>>(available->get_Count());
    for (int32_t i = 0; i < available->get_Count(); ++i)
        (*labels)[i] = available->get_Item(i)->get_Label();
    return labels;
}

Ref<InteractionOption> InteractionMenu::GetAvailableOption(int32_t index)
{
    // The index counts available options only: if the second of three is unavailable, index 1
    // gives the third. Availability is worked out again here, so an index taken from
    // GetOptionLabels fits only while no option's answer has changed.
    return GetAvailableOptions()->get_Item(index);
}
} // namespace Marrowtide

using Marrowtide::ChildMenu;
using Marrowtide::InteractionMenu;
PLIMO_DESCRIBE(InteractionMenu, kMarrowtideImage, "", "InteractionMenu")
{
    d.Field("textTable", &InteractionMenu::textTable, brenic::kFieldPublic)
        .Field("sectionKey", &InteractionMenu::sectionKey, brenic::kFieldPublic)
        .Field("entryKey", &InteractionMenu::entryKey, brenic::kFieldPublic)
        .Field("options", &InteractionMenu::options, brenic::kFieldPublic)
        .Field("titleOverride", &InteractionMenu::titleOverride)
        .Field("actor", &InteractionMenu::actor)
        .Field("target", &InteractionMenu::target)
        .Field("parentMenu", &InteractionMenu::parentMenu);
    d.Method("get_Title", &InteractionMenu::get_Title);
    d.Method("SetTitle", &InteractionMenu::SetTitle);
    d.Method("InitFrom", &InteractionMenu::InitFrom);
    d.Method("Reopen", &InteractionMenu::Reopen);
    d.Method("Close", &InteractionMenu::Close);
    d.Method("GetAvailableOptions", &InteractionMenu::GetAvailableOptions);
    d.Method("GetOptionLabels", &InteractionMenu::GetOptionLabels);
    d.Method("GetAvailableOption", &InteractionMenu::GetAvailableOption);
}
PLIMO_DESCRIBE(ChildMenu, kMarrowtideImage, "", "ChildMenu")
{
    d.Method("OpenFrom", &ChildMenu::OpenFrom);
}
