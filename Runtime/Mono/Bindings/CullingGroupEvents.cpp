#include "Runtime/Mono/Bindings/CullingGroupEvents.h"

#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

void SendCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    // Without a scripting manager no script listens, and the class record is not filled for nothing.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ManagedCall call(GetCoreScriptingClasses().cullingGroupSendEvents);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddObject(static_cast<ScriptingObjectPtr>(group.GetManagedObject().GetTarget()));
    call.AddIntPtr(reinterpret_cast<intptr_t>(events));
    call.AddInt(count);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception); // the call logs what it raised
}
