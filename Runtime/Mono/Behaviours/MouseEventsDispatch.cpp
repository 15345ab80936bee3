#include "Runtime/Mono/Behaviours/MouseEventsDispatch.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

void DispatchMouseEventsToScripts()
{
    ManagedCall call(GetCoreScriptingClasses().doSendMouseEvents);
    if (call.GetMethod().method == nullptr)
        return;
    call.AddInt(1);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception); // the call logs what it raised
}
