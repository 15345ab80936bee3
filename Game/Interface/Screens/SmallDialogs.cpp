/*
 * Connects the buttons of three small dialogs to their events. In each, Start ties a button to a
 * private handler by name, and that handler either raises the dialog's event or, for the close
 * button of ConfirmDialog, calls NotifyClosed. The dialogs keep no answer of their own: the event
 * that fires is the answer. The add and remove methods edit the delegate fields which RaiseEvent
 * later calls.
 */
#include "Game/Interface/Screens/SmallDialogs.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/UiPageNavigator.h"

using brenic::Ref;

namespace Marrowtide
{
void ConfirmDialog::add_Accepted(Ref<ScreenHandler> handler)
{
    AddHandler(Accepted, handler);
}

void ConfirmDialog::remove_Accepted(Ref<ScreenHandler> handler)
{
    RemoveHandler(Accepted, handler);
}

// The reference is made with the dialog's own type because WireClick looks the handler up in that
// class. A missing button is skipped, so the dialog also works with only one of the two.
void ConfirmDialog::Start()
{
    WireClick(closeButton, Ref<ConfirmDialog>(this), "OnClose");
    WireClick(acceptButton, Ref<ConfirmDialog>(this), "OnAccept");
}

// Accepted is not raised here, so a listener to that event alone hears nothing when the player
// closes the dialog.
void ConfirmDialog::OnClose(Ref<System::Object>)
{
    NotifyClosed();
}

// Leaves the dialog open; the listener receives it as a UiScreen and can close it.
void ConfirmDialog::OnAccept(Ref<System::Object>)
{
    RaiseEvent(Accepted, Ref<UiScreen>(this));
}

void YesNoDialog::add_Yes(Ref<ScreenHandler> handler)
{
    AddHandler(Yes, handler);
}

void YesNoDialog::remove_Yes(Ref<ScreenHandler> handler)
{
    RemoveHandler(Yes, handler);
}

void YesNoDialog::add_No(Ref<ScreenHandler> handler)
{
    AddHandler(No, handler);
}

void YesNoDialog::remove_No(Ref<ScreenHandler> handler)
{
    RemoveHandler(No, handler);
}

// Both buttons lead to events and neither closes the dialog, unlike the close button of
// ConfirmDialog.
void YesNoDialog::Start()
{
    WireClick(yesButton, Ref<YesNoDialog>(this), "OnYes");
    WireClick(noButton, Ref<YesNoDialog>(this), "OnNo");
}

void YesNoDialog::OnYes(Ref<System::Object>)
{
    // The dialog is passed as its base type because ScreenHandler is shared by the different
    // screens.
    RaiseEvent(Yes, Ref<UiScreen>(this));
}

void YesNoDialog::OnNo(Ref<System::Object>)
{
    RaiseEvent(No, Ref<UiScreen>(this));
}

void MessageDialog::add_Dismissed(Ref<ScreenHandler> handler)
{
    AddHandler(Dismissed, handler);
}

void MessageDialog::remove_Dismissed(Ref<ScreenHandler> handler)
{
    RemoveHandler(Dismissed, handler);
}

void MessageDialog::Start()
{
    WireClick(button, Ref<MessageDialog>(this), "OnButton");
}

// Even with a single button the dialog does not close itself; Dismissed tells the listener that
// the message was acknowledged.
void MessageDialog::OnButton(Ref<System::Object>)
{
    RaiseEvent(Dismissed, Ref<UiScreen>(this));
}
} // namespace Marrowtide

using Marrowtide::ConfirmDialog;
using Marrowtide::MessageDialog;
using Marrowtide::YesNoDialog;
// The strings OnClose and OnAccept must stay equal to those given to WireClick in Start, which
// finds the methods by them.
PLIMO_DESCRIBE(ConfirmDialog, kMarrowtideImage, "", "ConfirmDialog")
{
    d.Field("Accepted", &ConfirmDialog::Accepted)
        .Field("closeButton", &ConfirmDialog::closeButton, brenic::kFieldPublic)
        .Field("acceptButton", &ConfirmDialog::acceptButton, brenic::kFieldPublic);
    d.Method("add_Accepted", &ConfirmDialog::add_Accepted);
    d.Method("remove_Accepted", &ConfirmDialog::remove_Accepted);
    d.Method("Start", &ConfirmDialog::Start);
    d.Method("OnClose", &ConfirmDialog::OnClose);
    d.Method("OnAccept", &ConfirmDialog::OnAccept);
}

// OnYes and OnNo are looked up here by name when Start runs.
PLIMO_DESCRIBE(YesNoDialog, kMarrowtideImage, "", "YesNoDialog")
{
    d.Field("Yes", &YesNoDialog::Yes)
        .Field("No", &YesNoDialog::No)
        .Field("yesButton", &YesNoDialog::yesButton, brenic::kFieldPublic)
        .Field("noButton", &YesNoDialog::noButton, brenic::kFieldPublic);
    d.Method("add_Yes", &YesNoDialog::add_Yes);
    d.Method("remove_Yes", &YesNoDialog::remove_Yes);
    d.Method("add_No", &YesNoDialog::add_No);
    d.Method("remove_No", &YesNoDialog::remove_No);
    d.Method("Start", &YesNoDialog::Start);
    d.Method("OnYes", &YesNoDialog::OnYes);
    d.Method("OnNo", &YesNoDialog::OnNo);
}

// OnButton is the name that Start looks up for the dialog's one button.
PLIMO_DESCRIBE(MessageDialog, kMarrowtideImage, "", "MessageDialog")
{
    d.Field("Dismissed", &MessageDialog::Dismissed).Field("button", &MessageDialog::button, brenic::kFieldPublic);
    d.Method("add_Dismissed", &MessageDialog::add_Dismissed);
    d.Method("remove_Dismissed", &MessageDialog::remove_Dismissed);
    d.Method("Start", &MessageDialog::Start);
    d.Method("OnButton", &MessageDialog::OnButton);
}
