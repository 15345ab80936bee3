/*
 * Shows a blocker's cover value as a percentage label: the first Show spawns the label from the
 * prefab, later ones move and reactivate it, and Hide switches it off but keeps it for the next
 * Show.
 */
#include "Game/Interface/PercentPopup.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/UiVisualParts.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// The blocker must not be null, as its position is read straight away.
void PercentPopup::Show(Ref<CoverZone> blocker)
{
    const PE::Vector3 p = PE::Vector3::op_Addition(blocker->get_Position(), PE::Vector3::get_up());
    // A label that no longer exists fails this test as well and is replaced by a new one.
    if (!PE::Object::op_Implicit(label))
        label = FloatingLabel::Spawn(labelPrefab, p);
    else
    {
        label->set_Active(true);
        label->set_Position(p);
    }
    // The cover value is a fraction, so 0.25 becomes 25 before formatting.
    label->SetText(FormatPercent(PE::Mathf::RoundToInt(blocker->get_CoverValue() * 100.0f)));
}

void PercentPopup::Hide()
{
    // Hide may come before the first Show or twice in a row; both leave things as they are.
    if (PE::Object::op_Implicit(label) && label->get_Active())
        label->set_Active(false);
}
} // namespace Marrowtide

using Marrowtide::PercentPopup;
PLIMO_DESCRIBE(PercentPopup, kMarrowtideImage, "", "PercentPopup")
{
    d.Field("labelPrefab", &PercentPopup::labelPrefab, brenic::kFieldPublic)
        .Field("label", &PercentPopup::label);
}
