/*
 * Draws the marker in the editor as a wire sphere at its position, with gizmoRadius as the size.
 */
#include "Game/World/GizmoMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void GizmoMarker::OnDrawGizmos()
{
    // The colour comes from a virtual call, so a subclass recolours its marker by overriding
    // GetGizmoColor alone. It must be set before the sphere is drawn.
    PlimoEngine::Gizmos::set_color(GetGizmoColor());
    PlimoEngine::Gizmos::DrawWireSphere(get_Position(), gizmoRadius);
}
} // namespace Marrowtide

using Marrowtide::GizmoMarker;
PLIMO_DESCRIBE(GizmoMarker, kMarrowtideImage, "", "GizmoMarker")
{
    d.Field("gizmoRadius", &GizmoMarker::gizmoRadius, brenic::kFieldPublic)
        .Field("useCount", &GizmoMarker::useCount, brenic::kFieldPublic);
    d.Method("ResetCounter", &GizmoMarker::ResetCounter);
    d.Method("GetGizmoColor", &GizmoMarker::GetGizmoColor);
    d.Method("OnDrawGizmos", &GizmoMarker::OnDrawGizmos);
}
