/*
 * Forwards three camera callbacks to managed code through one helper, which returns quietly when
 * scripting is not running or the managed method is absent.
 */
#include "Runtime/Mono/Bindings/CameraEvents.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

namespace
{
// The member pointer selects which cached method to call, so the senders differ in that argument
// alone.
void Raise(ScriptingMethodPtr CoreScriptingClasses::*event, Camera& camera)
{
    // Without a scripting manager no script listens.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ManagedCall call(GetCoreScriptingClasses().*event);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddObject(Scripting::GetOrCreateScriptingWrapper(&camera));
    // Receives a handler's exception; it is not passed on to the caller.
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception); // the call logs what it raised
}
} // namespace

void SendCameraPreCull(Camera& camera)
{
    Raise(&CoreScriptingClasses::fireOnPreCull, camera);
}

void SendCameraPreRender(Camera& camera)
{
    Raise(&CoreScriptingClasses::fireOnPreRender, camera);
}

void SendCameraPostRender(Camera& camera)
{
    Raise(&CoreScriptingClasses::fireOnPostRender, camera);
}
