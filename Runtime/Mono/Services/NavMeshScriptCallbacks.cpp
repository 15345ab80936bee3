#include "Runtime/Mono/Services/NavMeshScriptCallbacks.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/MonoManager.h"

namespace Scripting
{
void CallNavMeshPreUpdate()
{
    // Without a script manager no script assembly is loaded and nothing is looked up; with one, the
    // record looks the method up once, on first use.
    if (GetMonoManagerPtr() == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    ScriptingMethodPtr method = GetNavigationScriptingClasses().internalCallOnNavMeshPreUpdate;
    if (method == nullptr)
        return;
    ManagedCall call(method);
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace Scripting
