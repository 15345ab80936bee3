/*
 * Writes numbers into text labels for a few small components, one of which shows another element
 * instead. Floats are rounded to integers before they become text. The components share no state,
 * and the fields they use must be assigned before a call, since they are not checked.
 */
#include "Game/Interface/ValueReadouts.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiElement.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void ValuePairReadout::SetValues(int32_t a, int32_t b)
{
    firstLabel->set_Text(IntegerText(a));
    secondLabel->set_Text(IntegerText(b));
}

void ValueReadout::SetValue(float x)
{
    // A half goes to the even neighbour: 2.5 shows as 2 and 3.5 as 4.
    label->set_Text(IntegerText(PE::Mathf::RoundToInt(x)));
}

void ForwardReadout::Show()
{
    target->Show();
}

void PercentReadout::SetFraction(float x)
{
    // The fraction is scaled before rounding, so 0.256 shows as 26%. It is not clamped: 1.5 shows
    // as 150%.
    label->set_Text(FormatPercent(PE::Mathf::RoundToInt(x * 100.0f)));
    // Measured only after the new text is set, or the follower would be placed by the width of the
    // previous number.
    const float width = label->get_MeshText()->MeasureWidth();
    // Left is the negative x direction, so a width of 3 with an offset of (0.5, 0, 0) puts the
    // follower at x = -2.5 in its parent's space.
    follower->set_localPosition(
        PE::Vector3::op_Addition(PE::Vector3::op_Multiply(PE::Vector3::get_left(), width), followerOffset));
}
} // namespace Marrowtide

using Marrowtide::ForwardReadout;
using Marrowtide::PercentReadout;
using Marrowtide::ValuePairReadout;
using Marrowtide::ValueReadout;
PLIMO_DESCRIBE(ValuePairReadout, kMarrowtideImage, "", "ValuePairReadout")
{
    d.Field("firstLabel", &ValuePairReadout::firstLabel, brenic::kFieldPublic)
        .Field("secondLabel", &ValuePairReadout::secondLabel, brenic::kFieldPublic);
    d.Method("SetValues", &ValuePairReadout::SetValues);
}
PLIMO_DESCRIBE(ValueReadout, kMarrowtideImage, "", "ValueReadout")
{
    d.Field("label", &ValueReadout::label, brenic::kFieldPublic);
    d.Method("SetValue", &ValueReadout::SetValue);
}
PLIMO_DESCRIBE(ForwardReadout, kMarrowtideImage, "", "ForwardReadout")
{
    d.Field("target", &ForwardReadout::target, brenic::kFieldPublic);
    d.Method("Show", &ForwardReadout::Show);
}
PLIMO_DESCRIBE(PercentReadout, kMarrowtideImage, "", "PercentReadout")
{
    d.Field("label", &PercentReadout::label, brenic::kFieldPublic)
        .Field("follower", &PercentReadout::follower, brenic::kFieldPublic)
        .Field("followerOffset", &PercentReadout::followerOffset, brenic::kFieldPublic);
    d.Method("SetFraction", &PercentReadout::SetFraction);
}
