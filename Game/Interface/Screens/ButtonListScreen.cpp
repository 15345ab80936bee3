#include "Game/Interface/Screens/ButtonListScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiPageNavigator.h"

using brenic::Ref;

namespace Marrowtide
{
void ButtonListScreen::add_EntryChosen(Ref<EntryHandler> handler)
{
    AddHandler(EntryChosen, handler);
}

void ButtonListScreen::remove_EntryChosen(Ref<EntryHandler> handler)
{
    RemoveHandler(EntryChosen, handler);
}

void ButtonListScreen::add_ActionPressed(Ref<ScreenHandler> handler)
{
    AddHandler(ActionPressed, handler);
}

void ButtonListScreen::remove_ActionPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(ActionPressed, handler);
}

void ButtonListScreen::Start()
{
    Ref<ButtonListScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(actionButton, self, "OnAction");
    WireClicks(entryButtons, self, "OnEntry");
}

void ButtonListScreen::SetMode(int32_t mode)
{
    header->SetFrame(mode);
}

void ButtonListScreen::OnClose(Ref<System::Object>)
{
    NotifyClosed();
}

void ButtonListScreen::OnAction(Ref<System::Object>)
{
    RaiseEvent(ActionPressed, Ref<UiScreen>(this));
}

void ButtonListScreen::OnEntry(Ref<System::Object> button)
{
    RaiseEvent(EntryChosen, Ref<ButtonListScreen>(this), IndexOfButton(entryButtons, button));
}
} // namespace Marrowtide

using Marrowtide::ButtonListScreen;
PLIMO_DESCRIBE(ButtonListScreen, kMarrowtideImage, "", "ButtonListScreen")
{
    d.Field("EntryChosen", &ButtonListScreen::EntryChosen)
        .Field("ActionPressed", &ButtonListScreen::ActionPressed)
        .Field("closeButton", &ButtonListScreen::closeButton, brenic::kFieldPublic)
        .Field("actionButton", &ButtonListScreen::actionButton, brenic::kFieldPublic)
        .Field("entryButtons", &ButtonListScreen::entryButtons, brenic::kFieldPublic)
        .Field("header", &ButtonListScreen::header, brenic::kFieldPublic);
    d.Method("add_EntryChosen", &ButtonListScreen::add_EntryChosen);
    d.Method("remove_EntryChosen", &ButtonListScreen::remove_EntryChosen);
    d.Method("add_ActionPressed", &ButtonListScreen::add_ActionPressed);
    d.Method("remove_ActionPressed", &ButtonListScreen::remove_ActionPressed);
    d.Method("SetMode", &ButtonListScreen::SetMode);
    d.Method("Start", &ButtonListScreen::Start);
    d.Method("OnClose", &ButtonListScreen::OnClose);
    d.Method("OnAction", &ButtonListScreen::OnAction);
    d.Method("OnEntry", &ButtonListScreen::OnEntry);
}
