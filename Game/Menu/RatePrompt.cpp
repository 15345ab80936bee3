/*
 * Asks the player once whether to rate the game. TryShow checks the stored flag and the threshold,
 * hooks both answers of the scene's dialog and opens it. Either answer ends in Answer, which
 * stores the flag, unhooks the dialog, closes it and raises Done. A caller that got true from
 * TryShow waits for Done; after false no dialog was opened.
 */
#include "Game/Menu/RatePrompt.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/SmallDialogs.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Menu/StoreLinks.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Makes a new delegate at every call, so the removal in Answer relies on delegates being equal
// when target and method are. The method is looked up by name and its one argument.
Ref<UiScreen::ScreenHandler> PromptAnswer(Ref<RatePrompt> prompt, const char* method)
{
    return brenic::NewDelegate<UiScreen::ScreenHandler>(
        Ref<System::Object>(prompt), brenic::FindMethod(brenic::ClassOf<RatePrompt>(), method, 1));
}
} // namespace

void RatePrompt::add_Done(Ref<PromptHandler> handler)
{
    AddHandler(Done, handler);
}

void RatePrompt::remove_Done(Ref<PromptHandler> handler)
{
    RemoveHandler(Done, handler);
}

bool RatePrompt::TryShow(float progress)
{
    // A key that was never stored reads as 0, not asked. Reaching the threshold exactly is enough:
    // at 0.5, progress 0.5 asks and 0.49 does not.
    if (PlayerPrefs::GetInt(brenic::Strings::FromUtf8(kAskedKey), 0) > 0 || progress < threshold)
        return false;
    dialog = PE::Object::FindObjectOfType<YesNoDialog>();
    // A scene without the dialog (a damaged bundle) cannot ask: not shown, and still unanswered.
    if (!PE::Object::op_Implicit(dialog))
        return false;
    Ref<RatePrompt> self(this);
    dialog->add_Yes(PromptAnswer(self, "OnAccept"));
    dialog->add_No(PromptAnswer(self, "OnDecline"));
    dialog->NotifyOpened();
    return true;
}

// Lets TryShow ask again, though the threshold still applies.
void RatePrompt::ResetAsked()
{
    PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kAskedKey), 0);
}

void RatePrompt::OnAccept(Ref<UiScreen>)
{
    Answer(true);
}

void RatePrompt::OnDecline(Ref<UiScreen>)
{
    Answer(false);
}

void RatePrompt::Answer(bool accepted)
{
    // Stored before the store link opens, so the answer is already set when the player is sent out
    // of the game.
    PlayerPrefs::SetInt(brenic::Strings::FromUtf8(kAskedKey), 1);
    if (accepted)
        StoreLinks::OpenLinkA();
    Ref<RatePrompt> self(this);
    dialog->remove_Yes(PromptAnswer(self, "OnAccept"));
    dialog->remove_No(PromptAnswer(self, "OnDecline"));
    dialog->NotifyClosed();
    // Raised last, so a listener that opens its own screen finds the dialog closed and unhooked.
    RaiseEvent(Done, self);
}
} // namespace Marrowtide

using Marrowtide::RatePrompt;
PLIMO_DESCRIBE(RatePrompt, kMarrowtideImage, "", "RatePrompt")
{
    d.Field("Done", &RatePrompt::Done)
        .Field("threshold", &RatePrompt::threshold, brenic::kFieldPublic)
        .Field("dialog", &RatePrompt::dialog);
    d.Method("add_Done", &RatePrompt::add_Done);
    d.Method("remove_Done", &RatePrompt::remove_Done);
    d.Method("TryShow", &RatePrompt::TryShow);
    d.Method("ResetAsked", &RatePrompt::ResetAsked);
    d.Method("OnAccept", &RatePrompt::OnAccept);
    d.Method("OnDecline", &RatePrompt::OnDecline);
}
