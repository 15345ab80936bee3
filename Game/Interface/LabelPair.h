#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// A caption and its value, side by side; the value changes, the colour marks it.

namespace Marrowtide
{
class TextLabel;

class LabelPair : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(LabelPair, PlimoEngine::MonoBehaviour)
public:
    void SetFirstText(brenic::Ref<System::String> text);
    void SetSecondText(brenic::Ref<System::String> text);
    // Both labels.
    void SetColor(PlimoEngine::Color color);
    // The value and its colour; the caption keeps its own.
    void SetSecondTextAndColor(brenic::Ref<System::String> text, PlimoEngine::Color color);

    brenic::Ref<TextLabel> first;
    brenic::Ref<TextLabel> second;
};
} // namespace Marrowtide
