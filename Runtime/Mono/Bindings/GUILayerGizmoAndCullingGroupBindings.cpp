#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/RenderLoops/GUI/GUILayer.h"

// PlimoEngine.GUILayer (hit test), PlimoEngine.Gizmos (the player draws no gizmos: every call returns at
// once) and PlimoEngine.CullingGroup (release of its native group).

namespace PlimoBindings
{
ScriptingObjectPtr GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, Vector3f* position)
{
    return Scripting::GetOrCreateScriptingWrapper(
        Scripting::RequireInstance<GUILayer>(self).HitTest(*position));
}
PLIMO_REGISTER_BINDING(GUILayer, INTERNAL_CALL_HitTest, GUILayer_INTERNAL_CALL_HitTest)

void Gizmos_INTERNAL_CALL_DrawLine(Vector3f*, Vector3f*)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_CALL_DrawLine, Gizmos_INTERNAL_CALL_DrawLine)

void Gizmos_INTERNAL_CALL_DrawWireSphere(Vector3f*, float)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_CALL_DrawWireSphere, Gizmos_INTERNAL_CALL_DrawWireSphere)

void Gizmos_INTERNAL_CALL_DrawSphere(Vector3f*, float)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_CALL_DrawSphere, Gizmos_INTERNAL_CALL_DrawSphere)

void Gizmos_INTERNAL_CALL_DrawWireCube(Vector3f*, Vector3f*)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_CALL_DrawWireCube, Gizmos_INTERNAL_CALL_DrawWireCube)

void Gizmos_INTERNAL_CALL_DrawCube(Vector3f*, Vector3f*)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_CALL_DrawCube, Gizmos_INTERNAL_CALL_DrawCube)

void Gizmos_INTERNAL_set_color(ColorRGBA*)
{
}
PLIMO_REGISTER_BINDING(Gizmos, INTERNAL_set_color, Gizmos_INTERNAL_set_color)

// The group's native pointer is the managed object's first field; it is cleared once the group is freed,
// so a second disposal finds nothing to free.
void CullingGroup_Dispose(ScriptingObjectPtr self)
{
    CullingGroup* group = static_cast<CullingGroup*>(Scripting::GetNativeRecord(self));
    if (group == nullptr)
        return;
    group->Teardown();
    PLIMO_DELETE(group, kMemCulling);
    Scripting::SetNativeRecord(self, nullptr);
}
PLIMO_REGISTER_BINDING(CullingGroup, Dispose, CullingGroup_Dispose)

void CullingGroup_FinalizerFailure(ScriptingObjectPtr self)
{
    LogReport(
        kLogModeError, 0, "%s",
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This "
        "will likely result in a crash.");
    CullingGroup_Dispose(self);
}
PLIMO_REGISTER_BINDING(CullingGroup, FinalizerFailure, CullingGroup_FinalizerFailure)
} // namespace PlimoBindings
