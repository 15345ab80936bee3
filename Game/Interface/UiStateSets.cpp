/*
 * Shows one element out of an array according to a state number. Both sets remember the state in
 * index and the visibility in shown, so a state chosen while hidden appears at the next
 * SetShown(true). The three-state set adds a marker, which its label variant treats as text.
 */
#include "Game/Interface/UiStateSets.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Walks the whole array, so the previous element is switched off in the same pass. A state outside
// the array, such as 5 of 4, matches no slot and leaves them all hidden.
void ShowState(Ref<UiElementArray> states, bool shown, int32_t state)
{
    for (int32_t k = 0; k < states->GetLength(); ++k)
        ShowPart((*states)[k], shown && k == state);
}
} // namespace

// One slot for each state number from 0 to 3.
void UiIndicatorSet::Ctor()
{
    states = brenic::NewArrayOf<Ref<UiElement>>(4);
}

void UiIndicatorSet::SetShown(bool value)
{
    shown = value;
    // Going through SetState restores the remembered state rather than showing the whole array.
    if (value)
        SetState(index);
    else
        ShowParts(states, false);
}

void UiIndicatorSet::SetState(int32_t state)
{
    index = state;
    ShowState(states, shown, state);
}

void UiTriStateVisual::Ctor()
{
    states = brenic::NewArrayOf<Ref<UiElement>>(3);
}

void UiTriStateVisual::SetShown(bool value)
{
    shown = value;
    if (value)
        SetState(index);
    else
    {
        ShowParts(states, false);
        ShowPart(marker, false);
    }
}

void UiTriStateVisual::SetState(int32_t state)
{
    index = state;
    ShowState(states, shown, state);
    // With hideMarkerInState2 set, the marker shows in states 0 and 1 and goes away in state 2;
    // without it, the marker follows shown alone.
    ShowPart(marker, shown && (!hideMarkerInState2 || state != 2));
}

void UiTriStateLabelVisual::SetText(Ref<System::String> text)
{
    // The cast gives null when the marker is not a label, and the text is then dropped without
    // effect.
    if (Ref<TextLabel> label = brenic::As<TextLabel>(marker); UiPartExists(label))
        label->set_Text(text);
}

Ref<System::String> UiTriStateLabelVisual::GetText()
{
    Ref<TextLabel> label = brenic::As<TextLabel>(marker);
    return UiPartExists(label) ? label->get_Text() : brenic::Strings::Empty();
}
} // namespace Marrowtide

using namespace Marrowtide;
PLIMO_DESCRIBE(UiIndicatorSet, kMarrowtideImage, "", "UiIndicatorSet")
{
    d.Field("states", &UiIndicatorSet::states, brenic::kFieldPublic)
        .Field("index", &UiIndicatorSet::index, brenic::kFieldPublic)
        .Field("shown", &UiIndicatorSet::shown);
    d.Method("SetState", &UiIndicatorSet::SetState);
}

PLIMO_DESCRIBE(UiTriStateVisual, kMarrowtideImage, "", "UiTriStateVisual")
{
    d.Field("marker", &UiTriStateVisual::marker, brenic::kFieldPublic)
        .Field("hideMarkerInState2", &UiTriStateVisual::hideMarkerInState2, brenic::kFieldPublic)
        .Field("states", &UiTriStateVisual::states, brenic::kFieldPublic)
        .Field("index", &UiTriStateVisual::index, brenic::kFieldPublic)
        .Field("shown", &UiTriStateVisual::shown);
    d.Method("SetState", &UiTriStateVisual::SetState);
}

PLIMO_DESCRIBE(UiTriStateLabelVisual, kMarrowtideImage, "", "UiTriStateLabelVisual")
{
    d.Method("SetText", &UiTriStateLabelVisual::SetText);
    d.Method("GetText", &UiTriStateLabelVisual::GetText);
}
