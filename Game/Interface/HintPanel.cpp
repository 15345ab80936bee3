/*
 * Shows and hides a hint by driving a toast and a pointer, either of which may be absent, and
 * remembers which call came last.
 */
#include "Game/Interface/HintPanel.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Interface/TextToast.h"
#include "Game/Interface/UiElement.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void HintPanel::Show(Ref<System::String> text, bool withPointer)
{
    // Records what was asked for, not what is visible: with a null or empty text the toast hides
    // itself, yet shown stays true and the pointer still follows withPointer.
    shown = true;
    if (Exists(toast))
        toast->SetText(text ? text : brenic::Strings::Empty());
    if (Exists(pointer))
        pointer->SetShown(withPointer);
}

void HintPanel::Hide()
{
    shown = false;
    // The toast hides itself for an empty text.
    if (Exists(toast))
        toast->SetText(brenic::Strings::Empty());
    // The pointer is separate from the toast and needs its own call to disappear.
    if (Exists(pointer))
        pointer->SetShown(false);
}
} // namespace Marrowtide

using Marrowtide::HintPanel;
PLIMO_DESCRIBE(HintPanel, kMarrowtideImage, "", "HintPanel")
{
    d.Field("toast", &HintPanel::toast, brenic::kFieldPublic)
        .Field("pointer", &HintPanel::pointer, brenic::kFieldPublic)
        .Field("shown", &HintPanel::shown);
    d.Method("Show", &HintPanel::Show);
    d.Method("Hide", &HintPanel::Hide);
    d.Method("get_IsShown", &HintPanel::get_IsShown);
}
