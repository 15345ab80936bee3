/*
 * Runs or discards an operation's completion callback and frees the operation with its last
 * reference. Clearing the callback pointer at the end of Invoke and Discard makes later calls do
 * nothing until Set is used again.
 */
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

void CompletionCallback::Set(Callback function, Object* targetObject, void* data, Cleanup cleanupFunction)
{
    callback = function;
    // Keeping the ID rather than the pointer lets Invoke notice a target that has since been
    // destroyed.
    target = targetObject != nullptr ? targetObject->GetInstanceID() : 0;
    userData = data;
    cleanup = cleanupFunction;
}

void CompletionCallback::Invoke()
{
    if (callback == nullptr)
        return;
    Object* object = Object::IDToPointer(target);
    if (object != nullptr)
        callback(object, userData);
    if (cleanup != nullptr)
        cleanup(userData);
    callback = nullptr;
}

void CompletionCallback::Discard()
{
    if (callback == nullptr)
        return;
    if (cleanup != nullptr)
        cleanup(userData);
    callback = nullptr;
}

void AsyncOperation::Release()
{
    // A full barrier: everything other holders wrote is visible to the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // Copied out because the member dies with the object, before its memory is freed.
    const MemLabelIdentifier label = m_Label;
    PLIMO_DELETE(this, label);
}

void AsyncOperation::SetPriorityFromScript(AsyncOperation& operation, int priority)
{
    if (priority < 0)
    {
        LogReport(kLogModeWarning, 0, "Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}
