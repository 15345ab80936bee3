#include "Game/World/GizmoMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::GizmoMarker;
PLIMO_DESCRIBE(GizmoMarker, kMarrowtideImage, "", "GizmoMarker")
{
    d.Field("gizmoRadius", &GizmoMarker::gizmoRadius, brenic::kFieldPublic)
        .Field("useCount", &GizmoMarker::useCount, brenic::kFieldPublic);
    d.Method("ResetCounter", &GizmoMarker::ResetCounter);
    d.Method("GetGizmoColor", &GizmoMarker::GetGizmoColor);
}
