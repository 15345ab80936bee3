/*
 * Passes texts and colours straight to two labels and keeps no copy, so the labels themselves hold
 * the state; both must be assigned before a call that touches them.
 */
#include "Game/Interface/LabelPair.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void LabelPair::SetFirstText(Ref<System::String> text)
{
    first->set_Text(text);
}

// Leaves the colour alone, so a mark set earlier by SetSecondTextAndColor stays on the new text.
void LabelPair::SetSecondText(Ref<System::String> text)
{
    second->set_Text(text);
}

// Overwrites a colour given to the second label alone.
void LabelPair::SetColor(PE::Color color)
{
    first->set_Color(color);
    second->set_Color(color);
}

void LabelPair::SetSecondTextAndColor(Ref<System::String> text, PE::Color color)
{
    second->set_Text(text);
    second->set_Color(color);
}
} // namespace Marrowtide

using Marrowtide::LabelPair;
PLIMO_DESCRIBE(LabelPair, kMarrowtideImage, "", "LabelPair")
{
    d.Field("first", &LabelPair::first, brenic::kFieldPublic).Field("second", &LabelPair::second, brenic::kFieldPublic);
    d.Method("SetFirstText", &LabelPair::SetFirstText);
    d.Method("SetSecondText", &LabelPair::SetSecondText);
    d.Method("SetColor", &LabelPair::SetColor);
    d.Method("SetSecondTextAndColor", &LabelPair::SetSecondTextAndColor);
}
