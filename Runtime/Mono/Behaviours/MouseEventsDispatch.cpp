#include "Runtime/Mono/Behaviours/MouseEventsDispatch.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

void DispatchMouseEventsToScripts()
{
    // Without a scripting manager no script listens, and the class record is not filled for nothing.
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ManagedCall call(GetCoreScriptingClasses().doSendMouseEvents);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddInt(1);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception); // the call logs what it raised
}
