/*
 * Spreads a show or hide call down the transform tree, and fills a statistics row's labels from
 * plain values. The container visits only its direct children; deeper levels are reached when a
 * child overrides SetShown to pass the call on, as a nested container does.
 */
#include "Game/Interface/UiContainer.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiVisualParts.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void UiContainer::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    Ref<PE::Transform> own = get_CachedTransform();
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<UiElement> child = own->GetChild(i)->get_gameObject()->GetComponent<UiElement>();
        // A child object without a UiElement is skipped, and so are the elements beneath it.
        if (PE::Object::op_Implicit(child))
            child->SetShown(shown);
    }
}

int32_t UiStatRow::GetOrder()
{
    // The row has no order of its own, so orderSource must be set before anyone asks for it.
    return orderSource->GetOrder();
}

void UiStatRow::SetValues(Ref<System::String> name, int32_t value, int32_t extra, float fraction)
{
    nameLabel->set_Text(name);
    valueLabel->set_Text(IntegerText(value));
    // The fraction is scaled before rounding: 0.125 becomes 12.5 and shows as 12, while 0.375
    // becomes 37.5 and shows as 38.
    percentLabel->set_Text(FormatPercent(PE::Mathf::RoundToInt(fraction * 100.0f)));
    extraLabel->set_Text(IntegerText(extra));
}
} // namespace Marrowtide

using Marrowtide::UiContainer;
using Marrowtide::UiStatRow;
PLIMO_DESCRIBE(UiContainer, kMarrowtideImage, "", "UiContainer")
{
    d.Method("SetShown", &UiContainer::SetShown);
    d.Method("IsShown", &UiContainer::IsShown);
}

PLIMO_DESCRIBE(UiStatRow, kMarrowtideImage, "", "UiStatRow")
{
    d.Field("nameLabel", &UiStatRow::nameLabel, brenic::kFieldPublic)
        .Field("valueLabel", &UiStatRow::valueLabel, brenic::kFieldPublic)
        .Field("percentLabel", &UiStatRow::percentLabel, brenic::kFieldPublic)
        .Field("extraLabel", &UiStatRow::extraLabel, brenic::kFieldPublic)
        .Field("orderSource", &UiStatRow::orderSource, brenic::kFieldPublic);
    d.Method("GetOrder", &UiStatRow::GetOrder);
    d.Method("SetValues", &UiStatRow::SetValues);
}
