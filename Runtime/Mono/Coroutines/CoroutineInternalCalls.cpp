#include "Runtime/Mono/Coroutines/CoroutineInternalCalls.h"

#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"

// The managed class, as the internal call's exact type names it; its record sits where RecordOf reads.
namespace PlimoEngine
{
class Coroutine;
}

namespace
{
// Runs at the main thread's finaliser drain, so it never races the record's changes on that thread.
void ReleaseCoroutine(PlimoEngine::Coroutine* coroutine)
{
    Coroutines::ReleaseFromManaged(Coroutines::RecordOf(reinterpret_cast<ScriptingObjectPtr>(coroutine)));
}
} // namespace

void RegisterCoroutineInternalCalls()
{
    ScriptingAddInternalCall("PlimoEngine.Coroutine::ReleaseCoroutine", &ReleaseCoroutine);
}
