/*
 * Fills two labels, opens the screen and reports opening and closing through the inherited
 * notifications. Start connects the button to OnClose, which ends in the same Close that other
 * code may call, so both ways of closing share one guard.
 */
#include "Game/Interface/LessonPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void LessonPanel::Start()
{
    // The handler is given by name and must match the name registered for OnClose below.
    WireClick(closeButton, Ref<LessonPanel>(this), "OnClose");
}

void LessonPanel::Show(Ref<System::String> title, Ref<System::String> text)
{
    if (Exists(titleLabel))
        titleLabel->set_Text(title);
    if (Exists(textLabel))
        textLabel->set_Text(text);
    // The texts are in place before the panel opens. Showing an open panel replaces them and
    // notifies again.
    SetOpen(true);
    NotifyOpened();
}

void LessonPanel::Close()
{
    // A second close, or one before any show, tells nobody.
    if (!IsOpen())
        return;
    // Closed before the notice goes out, so a listener that calls Close again stops at the check
    // above.
    SetOpen(false);
    NotifyClosed();
}

void LessonPanel::OnClose(Ref<System::Object>)
{
    Close();
}
} // namespace Marrowtide

using Marrowtide::LessonPanel;
PLIMO_DESCRIBE(LessonPanel, kMarrowtideImage, "", "LessonPanel")
{
    d.Field("titleLabel", &LessonPanel::titleLabel, brenic::kFieldPublic)
        .Field("textLabel", &LessonPanel::textLabel, brenic::kFieldPublic)
        .Field("closeButton", &LessonPanel::closeButton, brenic::kFieldPublic);
    d.Method("Start", &LessonPanel::Start);
    d.Method("Show", &LessonPanel::Show);
    d.Method("Close", &LessonPanel::Close);
    d.Method("OnClose", &LessonPanel::OnClose);
}
