#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/ClassLibrary/Action.h"

#include <cstdint>

// A number between a minus and a plus button; the owner keeps the value and answers each step. A
// button at its end is marked selected, which also stops it taking touches.

namespace Marrowtide
{
class TextLabel;
class UiButton;

class UiStepper : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiStepper, PlimoEngine::MonoBehaviour)
public:
    using StepHandler = System::Action<brenic::Ref<UiStepper>, int32_t>;

    void Ctor();
    void add_Stepped(brenic::Ref<StepHandler> handler);
    void remove_Stepped(brenic::Ref<StepHandler> handler);

    void SetValue(int32_t value, bool changed, bool atMinimum, bool atMaximum);
    void SetValueText(int32_t value);

    brenic::Ref<StepHandler> Stepped;
    brenic::Ref<TextLabel> valueLabel;
    brenic::Ref<UiButton> plusButton;
    brenic::Ref<UiButton> minusButton;
    PlimoEngine::Color normalColor;
    PlimoEngine::Color changedColor;

private:
    void Start();
    void OnPlusClicked(brenic::Ref<System::Object> button);
    void OnMinusClicked(brenic::Ref<System::Object> button);
};
} // namespace Marrowtide
