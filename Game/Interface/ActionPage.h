#pragma once

#include "Game/Interface/UiElement.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// One button page of the action panel: button i stands for hit zone i; the frame shows and hides with
// the buttons.

namespace Marrowtide
{
class UiButton;

class ActionPage : public System::Object
{
    PLIMO_CLASS(ActionPage, System::Object)
public:
    using ChosenHandler = System::Action<brenic::Ref<System::Object>, int32_t>;
    using ButtonList = System::Collections::Generic::List<brenic::Ref<UiButton>>;

    void add_ButtonChosen(brenic::Ref<ChosenHandler> handler);
    void remove_ButtonChosen(brenic::Ref<ChosenHandler> handler);
    void HookButtons();
    int32_t GetButtonCount() { return buttons ? buttons->get_Count() : 0; }
    void SetVisible(bool visible);
    // Shows the first count buttons (and the frame) or hides them all; the rest stay hidden.
    void SetVisible(bool visible, int32_t count);

    brenic::Ref<ChosenHandler> ButtonChosen;
    brenic::Ref<ButtonList> buttons;
    brenic::Ref<UiElement> frame;

private:
    void OnButtonClicked(brenic::Ref<System::Object> button);
};
} // namespace Marrowtide
