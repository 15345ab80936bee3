/*
 * Turns clicks on a plus and a minus button into Stepped events carrying +1 or -1, and displays
 * the number the owner sends back. The stepper keeps no value of its own: a click changes nothing
 * on screen until a Stepped handler calls SetValue or SetValueText.
 */
#include "Game/Interface/UiStepper.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiVisualParts.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Finds the handler by name and one parameter, so the string must match a method registered in the
// description below.
Ref<UiButton::ButtonHandler> StepperHandler(Ref<UiStepper> self, const char* method)
{
    return brenic::NewDelegate<UiButton::ButtonHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<UiStepper>(), method, 1));
}
} // namespace

// Default colours for an untouched and a changed value; both are public fields and can be
// replaced.
void UiStepper::Ctor()
{
    normalColor = PE::Color::get_white();
    changedColor = PE::Color::get_yellow();
}

void UiStepper::add_Stepped(Ref<StepHandler> handler)
{
    AddHandler(Stepped, handler);
}

void UiStepper::remove_Stepped(Ref<StepHandler> handler)
{
    RemoveHandler(Stepped, handler);
}

// Either button may be absent; the stepper then steps one way only.
void UiStepper::Start()
{
    Ref<UiStepper> self(this);
    if (PE::Object::op_Implicit(plusButton))
        plusButton->add_Clicked(StepperHandler(self, "OnPlusClicked"));
    if (PE::Object::op_Implicit(minusButton))
        minusButton->add_Clicked(StepperHandler(self, "OnMinusClicked"));
}

// Raised without a range check. The owner decides whether the step is taken.
void UiStepper::OnPlusClicked(Ref<System::Object>)
{
    RaiseEvent(Stepped, Ref<UiStepper>(this), int32_t{1});
}

void UiStepper::OnMinusClicked(Ref<System::Object>)
{
    RaiseEvent(Stepped, Ref<UiStepper>(this), int32_t{-1});
}

// Refreshes the label and both buttons together. At the lowest value, atMinimum marks the minus
// button selected; passing false later frees it again. The label is required, unlike the buttons.
void UiStepper::SetValue(int32_t value, bool changed, bool atMinimum, bool atMaximum)
{
    valueLabel->set_Text(IntegerText(value));
    valueLabel->set_Color(changed ? changedColor : normalColor);
    if (PE::Object::op_Implicit(minusButton))
        minusButton->set_Selected(atMinimum);
    if (PE::Object::op_Implicit(plusButton))
        plusButton->set_Selected(atMaximum);
}

// Replaces the number alone, leaving the colour and the buttons' end marks from the last SetValue.
void UiStepper::SetValueText(int32_t value)
{
    valueLabel->set_Text(IntegerText(value));
}
} // namespace Marrowtide

using Marrowtide::UiStepper;
PLIMO_DESCRIBE(UiStepper, kMarrowtideImage, "", "UiStepper")
{
    d.Field("Stepped", &UiStepper::Stepped)
        .Field("valueLabel", &UiStepper::valueLabel, brenic::kFieldPublic)
        .Field("plusButton", &UiStepper::plusButton, brenic::kFieldPublic)
        .Field("minusButton", &UiStepper::minusButton, brenic::kFieldPublic)
        .Field("normalColor", &UiStepper::normalColor, brenic::kFieldPublic)
        .Field("changedColor", &UiStepper::changedColor, brenic::kFieldPublic);
    d.Method("add_Stepped", &UiStepper::add_Stepped);
    d.Method("remove_Stepped", &UiStepper::remove_Stepped);
    d.Method("SetValue", &UiStepper::SetValue);
    d.Method("SetValueText", &UiStepper::SetValueText);
    d.Method("OnPlusClicked", &UiStepper::OnPlusClicked);
    d.Method("OnMinusClicked", &UiStepper::OnMinusClicked);
}
