#include "Runtime/Mono/Services/NavMeshScriptCallbacks.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"

namespace Scripting
{
void CallNavMeshPreUpdate()
{
    // The record looks the method up once, on first use.
    ScriptingMethodPtr method = GetNavigationScriptingClasses().internalCallOnNavMeshPreUpdate;
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    ManagedCall call(method);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace Scripting
