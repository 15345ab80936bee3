/*
 * Draws the spot's wire sphere in a colour set right here, not taken from GetGizmoColor, so
 * changing that query leaves the drawn sphere magenta.
 */
#include "Game/World/BlueSpotMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void BlueSpotMarker::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::New(1.0f, 0.0f, 1.0f, 1.0f));
    PE::Gizmos::DrawWireSphere(get_Position(), gizmoRadius);
}
} // namespace Marrowtide

using Marrowtide::BlueSpotMarker;
PLIMO_DESCRIBE(BlueSpotMarker, kMarrowtideImage, "", "BlueSpotMarker")
{
    d.Method("OnDrawGizmos", &BlueSpotMarker::OnDrawGizmos);
}
