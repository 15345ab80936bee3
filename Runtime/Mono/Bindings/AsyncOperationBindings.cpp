#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

// PlimoEngine.AsyncOperation: the state of a native operation that the managed object holds one
// reference of.

namespace
{
AsyncOperation& OperationOf(ScriptingObjectPtr self)
{
    return Scripting::RequireNativeRecord<AsyncOperation>(self);
}
} // namespace

namespace PlimoBindings
{
// The loading thread holds references too: the release is atomic, and the record is cleared first so
// that a second destroy finds nothing to drop.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = static_cast<AsyncOperation*>(Scripting::GetNativeRecord(self));
    if (operation == nullptr)
        return;
    Scripting::SetNativeRecord(self, nullptr);
    operation->Release();
}
PLIMO_REGISTER_BINDING(AsyncOperation, InternalDestroy, AsyncOperation_InternalDestroy)

bool AsyncOperation_get_isDone(ScriptingObjectPtr self)
{
    return OperationOf(self).IsDone();
}
PLIMO_REGISTER_BINDING(AsyncOperation, get_isDone, AsyncOperation_get_isDone)

float AsyncOperation_get_progress(ScriptingObjectPtr self)
{
    return OperationOf(self).GetProgress();
}
PLIMO_REGISTER_BINDING(AsyncOperation, get_progress, AsyncOperation_get_progress)

int32_t AsyncOperation_get_priority(ScriptingObjectPtr self)
{
    return OperationOf(self).GetPriority();
}
PLIMO_REGISTER_BINDING(AsyncOperation, get_priority, AsyncOperation_get_priority)

// The negative value is reported before the instance is resolved, so a null object logs and then raises.
void AsyncOperation_set_priority(ScriptingObjectPtr self, int32_t priority)
{
    if (priority < 0)
    {
        LogReport(kLogModeError, 0, "Priority can't be set to negative value");
        priority = 0;
    }
    OperationOf(self).SetPriority(priority);
}
PLIMO_REGISTER_BINDING(AsyncOperation, set_priority, AsyncOperation_set_priority)

bool AsyncOperation_get_allowSceneActivation(ScriptingObjectPtr self)
{
    return OperationOf(self).GetAllowSceneActivation();
}
PLIMO_REGISTER_BINDING(AsyncOperation, get_allowSceneActivation, AsyncOperation_get_allowSceneActivation)

void AsyncOperation_set_allowSceneActivation(ScriptingObjectPtr self, bool allow)
{
    OperationOf(self).SetAllowSceneActivation(allow);
}
PLIMO_REGISTER_BINDING(AsyncOperation, set_allowSceneActivation, AsyncOperation_set_allowSceneActivation)
} // namespace PlimoBindings
