/*
 * Derives which look to show from three flags: shown, pressed and selected. Each setter stores its
 * flag and then recomputes the looks it affects, so the calls may come in any order and hiding
 * does not forget a press or a selection.
 */
#include "Game/Interface/UiButtonVisual.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiElement.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void StateVisual::RefreshPressLooks()
{
    normalLook->SetShown(shown && !pressed && !selected);
    // Selection wins over a press: with all three flags set, both looks here stay hidden and only
    // the selected look shows.
    pressedLook->SetShown(shown && pressed && !selected);
}

void StateVisual::SetPressed(bool value)
{
    // The selected look needs no refresh, as its condition does not include this flag.
    pressed = value;
    RefreshPressLooks();
}

void StateVisual::SetSelected(bool value)
{
    selected = value;
    RefreshPressLooks();
    selectedLook->SetShown(shown && selected);
}

void StateVisual::SetShown(bool value)
{
    // The extra parts are optional as a whole and follow shown alone, whatever the press or
    // selection.
    if (extraParts)
        for (int32_t i = 0; i < extraParts->GetLength(); ++i)
            (*extraParts)[i]->SetShown(value);
    shown = value;
    RefreshPressLooks();
    selectedLook->SetShown(shown && selected);
}
} // namespace Marrowtide

using Marrowtide::StateVisual;
using Marrowtide::UiButtonVisual;
PLIMO_DESCRIBE(UiButtonVisual, kMarrowtideImage, "", "UiButtonVisual")
{
    d.Method("SetPressed", &UiButtonVisual::SetPressed);
    d.Method("SetSelected", &UiButtonVisual::SetSelected);
    d.Method("SetShown", &UiButtonVisual::SetShown);
    d.Method("SetDisabled", &UiButtonVisual::SetDisabled);
    d.Method("SetHighlighted", &UiButtonVisual::SetHighlighted);
    d.Method("SetChosen", &UiButtonVisual::SetChosen);
}

PLIMO_DESCRIBE(StateVisual, kMarrowtideImage, "", "StateVisual")
{
    d.Field("normalLook", &StateVisual::normalLook, brenic::kFieldPublic)
        .Field("pressedLook", &StateVisual::pressedLook, brenic::kFieldPublic)
        .Field("selectedLook", &StateVisual::selectedLook, brenic::kFieldPublic)
        .Field("extraParts", &StateVisual::extraParts, brenic::kFieldPublic)
        .Field("pressed", &StateVisual::pressed)
        .Field("shown", &StateVisual::shown)
        .Field("selected", &StateVisual::selected);
}
