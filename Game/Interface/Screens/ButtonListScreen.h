#pragma once

#include "Game/Interface/UiScreen.h"

#include <cstdint>

// A list of entry buttons with a close and an action button; the header shows the list's mode.

namespace Marrowtide
{
class UiButton;
class UiFrameSet;

class ButtonListScreen : public UiScreen
{
    PLIMO_CLASS(ButtonListScreen, UiScreen)
public:
    using EntryHandler = System::Action<brenic::Ref<ButtonListScreen>, int32_t>;

    void add_EntryChosen(brenic::Ref<EntryHandler> handler);
    void remove_EntryChosen(brenic::Ref<EntryHandler> handler);
    void add_ActionPressed(brenic::Ref<ScreenHandler> handler);
    void remove_ActionPressed(brenic::Ref<ScreenHandler> handler);
    void SetMode(int32_t mode);

    brenic::Ref<EntryHandler> EntryChosen;
    brenic::Ref<ScreenHandler> ActionPressed;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> actionButton;
    brenic::Ref<brenic::Array<brenic::Ref<UiButton>>> entryButtons;
    brenic::Ref<UiFrameSet> header;

private:
    void Start();
    void OnClose(brenic::Ref<System::Object> button);
    void OnAction(brenic::Ref<System::Object> button);
    void OnEntry(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<ButtonListScreen>;
};
} // namespace Marrowtide
