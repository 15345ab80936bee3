/*
 * Picks which of three visuals an icon shows from its shown state, a hidden flag and two marks.
 * Each setter stores its flag and then runs Refresh, which works out all three visuals afresh.
 */
#include "Game/Interface/UiStateIcon.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// An icon may lack any of its visuals; a missing one is skipped.
void ShowVisual(Ref<UiElement> visual, bool shown)
{
    if (PE::Object::op_Implicit(visual))
        visual->SetShown(shown);
}
} // namespace

void UiStateIcon::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    Refresh(shown);
}

// Hides the visuals without touching the element's own shown state, so clearing the flag brings
// the right one back.
void UiStateIcon::SetHidden(bool value)
{
    hidden = value;
    Refresh(IsShown());
}

void UiStateIcon::SetMarkA(bool value)
{
    markA = value;
    Refresh(IsShown());
}

void UiStateIcon::SetMarkB(bool value)
{
    markB = value;
    Refresh(IsShown());
}

// The three conditions exclude each other. With both marks set, only markBVisual shows; clearing
// markB then reveals markAVisual.
void UiStateIcon::Refresh(bool shown)
{
    const bool visible = shown && !hidden;
    ShowVisual(normalVisual, visible && !markB && !markA);
    ShowVisual(markAVisual, visible && !markB && markA);
    ShowVisual(markBVisual, visible && markB);
}
} // namespace Marrowtide

using Marrowtide::UiStateIcon;
PLIMO_DESCRIBE(UiStateIcon, kMarrowtideImage, "", "UiStateIcon")
{
    d.Field("normalVisual", &UiStateIcon::normalVisual, brenic::kFieldPublic)
        .Field("markAVisual", &UiStateIcon::markAVisual, brenic::kFieldPublic)
        .Field("markBVisual", &UiStateIcon::markBVisual, brenic::kFieldPublic)
        .Field("hidden", &UiStateIcon::hidden, brenic::kFieldPublic)
        .Field("markA", &UiStateIcon::markA, brenic::kFieldPublic)
        .Field("markB", &UiStateIcon::markB, brenic::kFieldPublic);
}
