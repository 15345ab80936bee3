#pragma once

#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>

// A row of buttons reported as one: a click raises Selected with the button's position in the row, -1
// for a button that has left it. A companion component shows and hides with the row.

namespace PlimoEngine
{
class Component;
}

namespace Marrowtide
{
class UiButton;

class ButtonGroup : public System::Object
{
    PLIMO_CLASS(ButtonGroup, System::Object)
public:
    using SelectHandler = System::Action<brenic::Ref<ButtonGroup>, int32_t>;
    using ButtonList = System::Collections::Generic::List<brenic::Ref<UiButton>>;

    void Ctor();
    void add_Selected(brenic::Ref<SelectHandler> handler);
    void remove_Selected(brenic::Ref<SelectHandler> handler);
    void Bind();
    void OnButtonClicked(brenic::Ref<System::Object> button);
    void SetActive(bool active);
    int32_t get_Count() { return buttons->get_Count(); }

    brenic::Ref<SelectHandler> selected;
    brenic::Ref<ButtonList> buttons;
    brenic::Ref<PlimoEngine::Component> companion;
};
} // namespace Marrowtide
