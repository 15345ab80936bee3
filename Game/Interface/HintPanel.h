#pragma once

#include "Game/Core/GameBehaviour.h"

// A hint line on the HUD, with a pointer beside it when the hint is about something on the screen.

namespace Marrowtide
{
class TextToast;
class UiElement;

class HintPanel : public GameBehaviour
{
    PLIMO_CLASS(HintPanel, GameBehaviour)
public:
    void Show(brenic::Ref<System::String> text, bool withPointer);
    void Hide();
    bool get_IsShown() { return shown; }

    brenic::Ref<TextToast> toast;
    brenic::Ref<UiElement> pointer;

private:
    bool shown;

    friend struct brenic::Describe<HintPanel>;
};
} // namespace Marrowtide
