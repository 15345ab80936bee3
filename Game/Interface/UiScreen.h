#pragma once

#include "Game/Interface/UiPanel.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

// A panel that tells listeners when its owner opens and closes it; opened by a navigator (or, when
// another owner opened it, by the navigator it names) it turns that navigator to the page of its own
// object's name.

namespace Marrowtide
{
class UiPageNavigator;

class UiScreen : public UiPanel
{
    PLIMO_CLASS(UiScreen, UiPanel)
public:
    using ScreenHandler = System::Action<brenic::Ref<UiScreen>>;

    void add_Closed(brenic::Ref<ScreenHandler> handler);
    void remove_Closed(brenic::Ref<ScreenHandler> handler);
    void add_Opened(brenic::Ref<ScreenHandler> handler);
    void remove_Opened(brenic::Ref<ScreenHandler> handler);

    // Screens that animate or clean up override these and call them.
    virtual void NotifyOpened();
    virtual void NotifyClosed();

    // A screen's own show and close: through its navigator when it has one, whose open and close hooks
    // turn the root's layer and raise the event once; without one (or when the navigator has no page of
    // the screen's name) only the event.
    void ShowThroughNavigator();
    void CloseThroughNavigator();

    // Subclasses that override these call them, so that the events still come.
    void OnOpened() override { NotifyOpened(); }
    void OnClosed() override { NotifyClosed(); }

    brenic::Ref<ScreenHandler> Closed;
    brenic::Ref<ScreenHandler> Opened;
    brenic::Ref<UiPageNavigator> navigator;

private:
    brenic::Ref<UiPageNavigator> OwningNavigator();
};
} // namespace Marrowtide
