#pragma once

#include "Game/Interface/UiButton.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

// Start-up wiring shared by the screens: one described handler of the screen per button click. A button
// the screen was built without is left out, so a dialog may go without its close button.

namespace Marrowtide
{
template <typename S>
void WireClick(brenic::Ref<UiButton> button, brenic::Ref<S> screen, const char* handler)
{
    if (!PlimoEngine::Object::op_Implicit(button))
        return;
    button->add_Clicked(brenic::NewDelegate<UiButton::ButtonHandler>(
        brenic::Ref<System::Object>(screen), brenic::FindMethod(brenic::ClassOf<S>(), handler, 1)));
}

template <typename S, typename B>
void WireClicks(brenic::Ref<brenic::Array<brenic::Ref<B>>> buttons, brenic::Ref<S> screen, const char* handler)
{
    if (!buttons)
        return;
    for (int32_t i = 0; i < buttons->GetLength(); ++i)
        WireClick(brenic::Ref<UiButton>((*buttons)[i]), screen, handler);
}

// The position of the clicked button in the list; -1 when it is not there.
template <typename B>
int32_t IndexOfButton(brenic::Ref<brenic::Array<brenic::Ref<B>>> buttons, brenic::Ref<System::Object> button)
{
    if (buttons)
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
            if ((*buttons)[i].GetObject() == button.GetObject())
                return i;
    return -1;
}
} // namespace Marrowtide
