/*
 * Ties a screen to the navigator page that bears its object's name and raises Opened and Closed
 * for listeners. Showing runs through the navigator, which opens the panel, whose OnOpened hook
 * leads to NotifyOpened; closing runs through Back, OnClosed and NotifyClosed. Where that route
 * does not change the open state, the notify method is called directly.
 */
#include "Game/Interface/UiScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiScreen::add_Closed(Ref<ScreenHandler> handler)
{
    AddHandler(Closed, handler);
}

void UiScreen::remove_Closed(Ref<ScreenHandler> handler)
{
    RemoveHandler(Closed, handler);
}

void UiScreen::add_Opened(Ref<ScreenHandler> handler)
{
    AddHandler(Opened, handler);
}

void UiScreen::remove_Opened(Ref<ScreenHandler> handler)
{
    RemoveHandler(Opened, handler);
}

void UiScreen::NotifyOpened()
{
    Ref<UiPageNavigator> byOwner = brenic::As<UiPageNavigator>(owner);
    Ref<UiPageNavigator> target = PE::Object::op_Implicit(byOwner) ? byOwner : navigator;
    // If the navigator is just opening this screen's page, that page is already current and the
    // call has no effect. With a stack as owner, this call turns the named navigator to it.
    if (PE::Object::op_Implicit(target))
        target->ShowPageNamed(get_gameObject()->get_name());
    RaiseEvent(Opened, Ref<UiScreen>(this));
}

void UiScreen::NotifyClosed()
{
    RaiseEvent(Closed, Ref<UiScreen>(this));
}

Ref<UiPageNavigator> UiScreen::OwningNavigator()
{
    // A navigator stays the owner of panels it closes, so a closed screen still finds the one that
    // last opened it.
    Ref<UiPageNavigator> byOwner = brenic::As<UiPageNavigator>(owner);
    return PE::Object::op_Implicit(byOwner) ? byOwner : navigator;
}

void UiScreen::ShowThroughNavigator()
{
    Ref<UiPageNavigator> target = OwningNavigator();
    if (PE::Object::op_Implicit(target) && !IsOpen())
    {
        target->ShowPageNamed(get_gameObject()->get_name());
        // Being open now means OnOpened has already raised the event; going on would tell
        // listeners twice.
        if (IsOpen())
            return;
    }
    NotifyOpened();
}

void UiScreen::CloseThroughNavigator()
{
    Ref<UiPageNavigator> target = OwningNavigator();
    if (PE::Object::op_Implicit(target) && IsOpen())
    {
        target->Back();
        // Back may turn to a page that also lists this panel; it then stays open and only the
        // event is raised.
        if (!IsOpen())
            return;
    }
    NotifyClosed();
}
} // namespace Marrowtide

using Marrowtide::UiScreen;
PLIMO_DESCRIBE(UiScreen, kMarrowtideImage, "", "UiScreen")
{
    d.Field("Closed", &UiScreen::Closed)
        .Field("Opened", &UiScreen::Opened)
        .Field("navigator", &UiScreen::navigator, brenic::kFieldPublic);
    d.Method("add_Closed", &UiScreen::add_Closed);
    d.Method("remove_Closed", &UiScreen::remove_Closed);
    d.Method("add_Opened", &UiScreen::add_Opened);
    d.Method("remove_Opened", &UiScreen::remove_Opened);
    d.Method("NotifyOpened", &UiScreen::NotifyOpened);
    d.Method("NotifyClosed", &UiScreen::NotifyClosed);
    d.Method("ShowThroughNavigator", &UiScreen::ShowThroughNavigator);
    d.Method("CloseThroughNavigator", &UiScreen::CloseThroughNavigator);
}
