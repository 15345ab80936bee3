/*
 * Turns clicks on a list of buttons into one event carrying the clicked button's list index, and
 * shows or hides the buttons with their frame. HookButtons subscribes OnButtonClicked to the
 * buttons, and that handler raises ButtonChosen. Empty entries are skipped but keep their place,
 * so indices follow the list.
 */
#include "Game/Interface/ActionPage.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiButton.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ActionPage::add_ButtonChosen(Ref<ChosenHandler> handler)
{
    AddHandler(ButtonChosen, handler);
}

void ActionPage::remove_ButtonChosen(Ref<ChosenHandler> handler)
{
    RemoveHandler(ButtonChosen, handler);
}

void ActionPage::HookButtons()
{
    if (!buttons)
        return;
    // One delegate serves all the buttons, since the click passes its sender and the index is
    // looked up from that.
    Ref<UiButton::ButtonHandler> handler = brenic::NewDelegate<UiButton::ButtonHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ActionPage>(), "OnButtonClicked", 1));
    for (int32_t i = 0; i < buttons->get_Count(); ++i)
        if (Ref<UiButton> button = buttons->get_Item(i); PE::Object::op_Implicit(button))
            button->add_Clicked(handler);
}

void ActionPage::OnButtonClicked(Ref<System::Object> button)
{
    if (!ButtonChosen || !buttons)
        return;
    ButtonChosen->Invoke(Ref<System::Object>(this), buttons->IndexOf(brenic::As<UiButton>(button)));
}

void ActionPage::SetVisible(bool visible)
{
    SetVisible(visible, GetButtonCount());
}

// With four buttons and a count of 2, showing leaves 0 and 1 visible and hides 2 and 3. The frame
// ignores the count, so 0 shows it alone.
void ActionPage::SetVisible(bool visible, int32_t count)
{
    if (buttons)
        for (int32_t i = 0; i < buttons->get_Count(); ++i)
            if (Ref<UiButton> button = buttons->get_Item(i); PE::Object::op_Implicit(button))
                button->SetShown(visible && i < count);
    if (PE::Object::op_Implicit(frame))
        frame->SetShown(visible);
}
} // namespace Marrowtide

using Marrowtide::ActionPage;
PLIMO_DESCRIBE(ActionPage, kMarrowtideImage, "", "ActionPage")
{
    d.Serializable();
    d.Field("ButtonChosen", &ActionPage::ButtonChosen)
        .Field("buttons", &ActionPage::buttons, brenic::kFieldPublic)
        .Field("frame", &ActionPage::frame, brenic::kFieldPublic);
    // HookButtons finds this method by name and its one argument, so a rename must change both
    // strings.
    d.Method("OnButtonClicked", &ActionPage::OnButtonClicked);
}
