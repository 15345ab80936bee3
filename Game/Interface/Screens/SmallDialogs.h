/*
 * Declares three independent dialogs that share a pattern: button references filled in from
 * outside, delegate fields for the answers, and private handlers between the two. Handlers should
 * be added before the dialog is used, since a click is not remembered for later listeners.
 */
#pragma once

#include "Game/Interface/UiScreen.h"

// The small dialogs: a confirmation with close and accept, a yes/no question and a message with one
// button. Each only reports; its listener decides what follows.

namespace Marrowtide
{
class UiButton;

// Only accepting has an event of its own here; closing goes through the inherited NotifyClosed.
class ConfirmDialog : public UiScreen
{
    PLIMO_CLASS(ConfirmDialog, UiScreen)
public:
    void add_Accepted(brenic::Ref<ScreenHandler> handler);
    void remove_Accepted(brenic::Ref<ScreenHandler> handler);

    brenic::Ref<ScreenHandler> Accepted;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> acceptButton;

private:
    void Start();
    void OnClose(brenic::Ref<System::Object> button);
    void OnAccept(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<ConfirmDialog>;
};

// Has no close button, so yes and no are the two answers it can report.
class YesNoDialog : public UiScreen
{
    PLIMO_CLASS(YesNoDialog, UiScreen)
public:
    void add_Yes(brenic::Ref<ScreenHandler> handler);
    void remove_Yes(brenic::Ref<ScreenHandler> handler);
    void add_No(brenic::Ref<ScreenHandler> handler);
    void remove_No(brenic::Ref<ScreenHandler> handler);

    brenic::Ref<ScreenHandler> Yes;
    brenic::Ref<ScreenHandler> No;
    brenic::Ref<UiButton> yesButton;
    brenic::Ref<UiButton> noButton;

private:
    void Start();
    void OnYes(brenic::Ref<System::Object> button);
    void OnNo(brenic::Ref<System::Object> button);

    friend struct brenic::Describe<YesNoDialog>;
};

// For texts that need no decision, only an acknowledgement.
class MessageDialog : public UiScreen
{
    PLIMO_CLASS(MessageDialog, UiScreen)
public:
    void add_Dismissed(brenic::Ref<ScreenHandler> handler);
    void remove_Dismissed(brenic::Ref<ScreenHandler> handler);

    brenic::Ref<ScreenHandler> Dismissed;
    brenic::Ref<UiButton> button;

private:
    void Start();
    // The parameter is called clicked because the name button would hide the field.
    void OnButton(brenic::Ref<System::Object> clicked);

    friend struct brenic::Describe<MessageDialog>;
};
} // namespace Marrowtide
