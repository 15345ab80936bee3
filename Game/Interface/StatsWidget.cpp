/*
 * Shows a text and a number on two labels and keeps their visibility in step with the element
 * itself.
 */
#include "Game/Interface/StatsWidget.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualParts.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void StatsWidget::SetStats(Ref<System::String> text, int32_t number)
{
    textLabel->set_Text(text);
    // SetStats uses both labels without a check, so they must be assigned before it is called.
    numberLabel->set_Text(IntegerText(number));
}

// Passes the state on to the base element and then to both labels, so none of the three is left
// behind.
void StatsWidget::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    ShowPart(textLabel, shown);
    ShowPart(numberLabel, shown);
}
} // namespace Marrowtide

using Marrowtide::StatsWidget;
PLIMO_DESCRIBE(StatsWidget, kMarrowtideImage, "", "StatsWidget")
{
    d.Field("textLabel", &StatsWidget::textLabel, brenic::kFieldPublic)
        .Field("numberLabel", &StatsWidget::numberLabel, brenic::kFieldPublic)
        .Field("height", &StatsWidget::height, brenic::kFieldPublic);
    d.Method("SetStats", &StatsWidget::SetStats);
}
