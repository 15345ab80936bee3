/*
 * Hands a frame's cameras to the managed render pipeline in one call, doing nothing when the
 * scripting manager or the managed method is absent. Native objects are passed as their scripting
 * objects, found by instance ID.
 */
#include "Runtime/Mono/Bindings/RenderPipelineCall.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

bool IsScriptingRuntimeAvailable()
{
    return GetScriptingManagerPtr() != nullptr;
}

void CallRenderPipeline(Object* pipelineAsset, Camera* const* cameras, size_t count, ScriptableRenderContext& context)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ManagedCall call(GetCoreScriptingClasses().doRenderLoopInternal);
    if (call.GetMethod().method == nullptr)
        return;
    // Arguments are added in the order of the managed parameters: asset, cameras, context.
    call.AddObject(pipelineAsset != nullptr ? Scripting::InstanceIDToScriptingObject(pipelineAsset->GetInstanceID())
                                            : nullptr);
    // A null camera keeps its slot as a null element, so positions in the managed array match the
    // native one.
    ScriptingArrayPtr array = ScriptingArrayNew(GetCoreScriptingClasses().camera, sizeof(void*), int32_t(count));
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetElement(array, int32_t(i),
                                 cameras[i] != nullptr ? Scripting::InstanceIDToScriptingObject(cameras[i]->GetInstanceID())
                                                       : nullptr);
    call.AddArray(array);
    // The managed context is one field: the native context's address.
    void* nativeContext = &context;
    // The call is given the address of a local, which stays in scope until Invoke has run.
    call.AddStruct(&nativeContext);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception); // the call logs what it raised
}
