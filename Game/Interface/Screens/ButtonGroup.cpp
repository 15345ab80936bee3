/*
 * Turns clicks on a list of buttons into one event that carries the clicked button's index. The
 * list has to be filled before Bind, which attaches OnButtonClicked to each button; listeners then
 * hear of clicks through the selected event. SetActive shows or hides the buttons together with an
 * optional companion.
 */
#include "Game/Interface/Screens/ButtonGroup.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButton.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ButtonGroup::Ctor()
{
    buttons = brenic::New<ButtonList>();
}

void ButtonGroup::add_Selected(Ref<SelectHandler> handler)
{
    AddHandler(selected, handler);
}

void ButtonGroup::remove_Selected(Ref<SelectHandler> handler)
{
    RemoveHandler(selected, handler);
}

// Meant to run once per list: buttons added later are not wired, and a second call adds another
// handler to each.
void ButtonGroup::Bind()
{
    // The method is found by name and its single parameter, so both must agree with its
    // registration below.
    const brenic::MethodRecord* clicked = brenic::FindMethod(brenic::ClassOf<ButtonGroup>(), "OnButtonClicked", 1);
    for (int32_t i = 0; i < buttons->get_Count(); ++i)
        buttons->get_Item(i)->add_Clicked(
            brenic::NewDelegate<UiButton::ButtonHandler>(Ref<System::Object>(this), clicked));
}

void ButtonGroup::OnButtonClicked(Ref<System::Object> button)
{
    // The index is the place in the list, so the third button reports 2; a sender that is not in
    // the list gives -1.
    RaiseEvent(selected, Ref<ButtonGroup>(this), buttons->IndexOf(brenic::As<UiButton>(button)));
}

void ButtonGroup::SetActive(bool active)
{
    for (int32_t i = 0; i < buttons->get_Count(); ++i)
        buttons->get_Item(i)->get_gameObject()->SetActive(active);
    // The companion may be left unset, whereas the list entries are used without a check and must
    // be present.
    if (PE::Object::op_Implicit(companion))
        companion->get_gameObject()->SetActive(active);
}
} // namespace Marrowtide

using Marrowtide::ButtonGroup;
PLIMO_DESCRIBE(ButtonGroup, kMarrowtideImage, "", "ButtonGroup")
{
    d.Field("selected", &ButtonGroup::selected)
        .Field("buttons", &ButtonGroup::buttons, brenic::kFieldPublic)
        .Field("companion", &ButtonGroup::companion, brenic::kFieldPublic);
    d.Method("add_Selected", &ButtonGroup::add_Selected);
    d.Method("remove_Selected", &ButtonGroup::remove_Selected);
    d.Method("Bind", &ButtonGroup::Bind);
    d.Method("OnButtonClicked", &ButtonGroup::OnButtonClicked);
    d.Method("SetActive", &ButtonGroup::SetActive);
    d.Method("get_Count", &ButtonGroup::get_Count);
}
