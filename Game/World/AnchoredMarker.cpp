/*
 * Moves one marker between targets; the target's point is read once per ShowAt, so the marker does
 * not follow a target that moves afterwards.
 */
#include "Game/World/AnchoredMarker.h"

#include "Game/Characters/Interactable.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void AnchoredMarker::ShowAt(Ref<Interactable> target)
{
    // Placed before it is activated, so it does not appear at its former spot first.
    set_Position(target->get_InteractionPoint());
    set_Active(true);
}
} // namespace Marrowtide

using Marrowtide::AnchoredMarker;
PLIMO_DESCRIBE(AnchoredMarker, kMarrowtideImage, "", "AnchoredMarker")
{
    d.Method("Hide", &AnchoredMarker::Hide);
    d.Method("ShowAt", &AnchoredMarker::ShowAt);
}
