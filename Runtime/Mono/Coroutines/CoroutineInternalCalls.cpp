#include "Runtime/Mono/Coroutines/CoroutineInternalCalls.h"

#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"

namespace
{
// Runs at the main thread's finaliser drain, so it never races the record's changes on that thread.
void ReleaseCoroutine(ScriptingObjectPtr coroutine)
{
    Coroutines::ReleaseFromManaged(Coroutines::RecordOf(coroutine));
}
} // namespace

void RegisterCoroutineInternalCalls()
{
    ScriptingAddInternalCall("PlimoEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutine);
}
